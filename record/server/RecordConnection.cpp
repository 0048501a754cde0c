/*
 * Opens a SQLite connection to the record under the given name and keeps it only when the file
 * exists, opens, and has this program's schema in user_version; on any failure the named
 * connection is removed again.
 */
#include "record/server/RecordConnection.h"

#include "record/RecordStore.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace RecordConnection {

bool open(const QString &path, const QString &connectionName, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        if (QSqlDatabase::contains(connectionName))
            QSqlDatabase::removeDatabase(connectionName);
        return false;
    };
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("no record at %1 yet").arg(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        // Waits up to five seconds on the program's locks before a statement fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString why = db.lastError().text();
            // Every handle is dropped, here and by the scope's end below, before removeDatabase,
            // which otherwise finds the connection still in use.
            db = QSqlDatabase();
            return fail(QStringLiteral("the record %1 cannot be opened: %2").arg(path, why));
        }
        QSqlQuery query(db);
        const int version =
            query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toInt() : -1;
        if (version == RecordSchema::kVersion)
            return true;
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        if (error)
            *error = QStringLiteral("the record %1 is of schema %2, not %3")
                         .arg(path)
                         .arg(version)
                         .arg(RecordSchema::kVersion);
    }
    QSqlDatabase::removeDatabase(connectionName);
    return false;
}

}  // namespace RecordConnection

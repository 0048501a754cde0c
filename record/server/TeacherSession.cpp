#include "record/server/TeacherSession.h"

#include "record/Learner.h"
#include "record/RecordStore.h"
#include "record/server/History.h"
#include "record/server/RecordConnection.h"
#include "record/server/ServerRoster.h"
#include "record/server/ServerSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <map>

TeacherSession::TeacherSession(QString recordPath, QString conninfo)
    : recordPath_(std::move(recordPath)),
      conninfo_(std::move(conninfo)),
      connectionName_(QStringLiteral("teacher-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

TeacherSession::~TeacherSession()
{
    if (recordOpen_)
        QSqlDatabase::removeDatabase(connectionName_);
}

bool TeacherSession::openRecord(QString *error)
{
    if (!recordOpen_)
        recordOpen_ = RecordConnection::open(recordPath_, connectionName_, error);
    return recordOpen_;
}

bool TeacherSession::signIn(const QString &user, const QByteArray &password, QString *error)
{
    if (!server_.open(conninfo_, password, user)) {
        if (error)
            *error = server_.lastError();
        return false;
    }
    const ServerSchema::Check check = ServerSchema::check(server_);
    const PgConnection::Result teacher =
        server_.execParams(QStringLiteral("SELECT pg_has_role(session_user, $1, 'MEMBER')"),
                           {ServerSchema::teacherRole(server_.database())});
    QString why;
    if (!check.ok)
        why = check.problem;
    else if (!teacher.ok)
        why = teacher.message;
    else if (teacher.value(0, 0) != QStringLiteral("t"))
        why = QStringLiteral("the login %1 is not in the role %2")
                  .arg(user, ServerSchema::teacherRole(server_.database()));
    if (why.isEmpty())
        return true;
    server_.close();
    if (error)
        *error = why;
    return false;
}

bool TeacherSession::bringRoster(int &learners, QString *error)
{
    learners = 0;
    std::vector<Learner> roster;
    if (!server_.isOpen()) {
        if (error)
            *error = QStringLiteral("not signed in");
        return false;
    }
    if (!openRecord(error) || !ServerRoster::fetch(server_, roster, error)
        || !RecordStore::keepRoster(QSqlDatabase::database(connectionName_, false), roster, error))
        return false;
    learners = static_cast<int>(roster.size());
    return true;
}

bool TeacherSession::sync(Synced &synced, QString *error, bool withAnswers, const std::optional<QString> &className)
{
    synced = {};
    if (!server_.isOpen()) {
        if (error)
            *error = QStringLiteral("not signed in");
        return false;
    }
    if (!openRecord(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    std::vector<Learner> roster;
    if (!ServerRoster::fetch(server_, roster, error))
        return false;
    // The roster is kept with the runs, which come first; by the time the
    // answers come the teacher may have read a roster of their own into
    // the record, which the server's of a moment ago must not undo.
    if (!withAnswers && !className && !RecordStore::keepRoster(db, roster, error))
        return false;
    QSqlQuery kept(db);
    kept.prepare(QStringLiteral("SELECT 1 FROM learners WHERE id = ?"));
    for (const Learner &learner : roster) {
        if (className && learner.className != *className)
            continue;
        // A learner the teacher removed here since the runs came is left out.
        kept.addBindValue(learner.id);
        if (!kept.exec()) {
            if (error)
                *error = kept.lastError().text();
            return false;
        }
        const bool here = kept.next();
        kept.finish();
        if (!here)
            continue;
        FetchedHistory history;
        if (!ServerHistory::fetch(server_, learner.id, history, error, nullptr, withAnswers)
            || !RecordStore::replaceFetched(db, learner.id, history, error,
                                            withAnswers ? RecordStore::FetchedPart::RunsAndAnswers
                                                        : RecordStore::FetchedPart::RunsOnly))
            return false;
        ++synced.learners;
        synced.runs += static_cast<int>(history.runs.size());
        synced.answers += static_cast<int>(history.answers.size());
    }
    return true;
}

bool TeacherSession::remove(const QStringList &learnerIds, int &removed, QString *error)
{
    removed = 0;
    for (const QString &id : learnerIds) {
        const PgConnection::Result result =
            server_.execParams(QStringLiteral("SELECT wordmill.remove_learner($1::uuid)"), {id});
        if (!result.ok) {
            if (error)
                *error = result.message;
            return false;
        }
        if (result.value(0, 0) == QStringLiteral("t"))
            ++removed;
    }
    return true;
}

bool TeacherSession::writeRoster(const QString &source, int &written, QString *error)
{
    written = 0;
    if (!openRecord(error))
        return false;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!query.exec(QStringLiteral("SELECT id, roster_id, class_name, grade, number, name, kana, hidden "
                                   "FROM learners WHERE is_default = 0"))) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    std::map<QString, std::vector<Learner>> byClass;
    while (query.next()) {
        Learner learner{query.value(0).toString(), query.value(1).toString(),   query.value(2).toString(),
                        query.value(3).toString(), query.value(4).toInt(),      query.value(5).toString(),
                        query.value(6).toString(), query.value(7).toInt() != 0, false};
        byClass[learner.className].push_back(std::move(learner));
    }
    for (const auto &[className, learners] : byClass) {
        if (!ServerRoster::write(server_, learners, className, source, error))
            return false;
        written += static_cast<int>(learners.size());
    }
    return true;
}

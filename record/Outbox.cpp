/*
 * Moves the record's waiting rows to the server in batches. next reads unsent run starts, run ends
 * and answers into one JSON object with a key per row, and mark or markAll writes the server's
 * answer back onto those rows. A batch must be marked before the next is read, or the same rows
 * come again. waiting counts what is left, and accountName gives the default learner's server
 * name.
 */
#include "record/Outbox.h"

#include <QSysInfo>
#include <QJsonArray>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <pwd.h>
#include <unistd.h>

namespace Outbox {

namespace {

// SQL NULL becomes JSON null, so a run without a score is sent as null rather than 0.
QJsonValue nullable(const QVariant &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value.toLongLong());
}

// Copies the query's error text where asked and returns false, so a caller can return it directly.
bool failed(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

}  // namespace

QString accountName()
{
    // USER is tried first, then the password entry of the effective user; with neither, the name
    // begins at the @.
    QString user = QString::fromLocal8Bit(qgetenv("USER"));
    if (user.isEmpty()) {
        if (const passwd *entry = ::getpwuid(::geteuid()))
            user = QString::fromLocal8Bit(entry->pw_name);
    }
    return user + QLatin1Char('@') + QSysInfo::machineHostName();
}

bool next(QSqlDatabase db, const Limits &limits, const QString &account, Batch &batch, QString *error)
{
    // The batch starts empty on each call, so nothing from an earlier batch carries over.
    batch = Batch();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QSet<QString> learnerIds;

    // The runs whose start waits, oldest first; the ends and answers of
    // these, or of runs whose start has gone, may go with them.
    QJsonArray runs;
    // The id of the last start taken. Starts are read in ascending id, so every waiting start with
    // an id up to this one is in the batch. It stays 0 when no start waits.
    qint64 lastStart = 0;
    query.prepare(QStringLiteral("SELECT id, uuid, learner_id, mode, lesson_key, lesson_title, started_at FROM runs "
                                 "WHERE start_sent = 0 ORDER BY id LIMIT ?"));
    query.addBindValue(limits.starts);
    if (!query.exec())
        return failed(query, error);
    while (query.next()) {
        lastStart = query.value(0).toLongLong();
        learnerIds.insert(query.value(2).toString());
        runs.append(QJsonObject{{"id", query.value(1).toString()},
                                {"learner", query.value(2).toString()},
                                {"mode", query.value(3).toInt()},
                                {"lesson_key", query.value(4).toString()},
                                {"lesson_title", query.value(5).toString()},
                                {"started_at", query.value(6).toLongLong()}});
        batch.rowKeys << QStringLiteral("run:") + query.value(1).toString();
    }

    QJsonArray ends;
    // An end goes only when its run's start is no longer waiting (marked sent or refused) or is in
    // this batch (id up to lastStart). This way the server never sees an end before its start.
    query.prepare(QStringLiteral("SELECT uuid, learner_id, ended_at, asked, right_count, score, outcome FROM runs "
                                 "WHERE end_sent = 0 AND ended_at IS NOT NULL AND (start_sent <> 0 OR id <= ?) "
                                 "ORDER BY id LIMIT ?"));
    query.addBindValue(lastStart);
    query.addBindValue(limits.ends);
    if (!query.exec())
        return failed(query, error);
    while (query.next()) {
        learnerIds.insert(query.value(1).toString());
        ends.append(QJsonObject{{"run", query.value(0).toString()},
                                {"learner", query.value(1).toString()},
                                {"ended_at", query.value(2).toLongLong()},
                                {"asked", query.value(3).toInt()},
                                {"right_count", query.value(4).toInt()},
                                {"score", nullable(query.value(5))},
                                {"outcome", query.value(6).toInt()}});
        batch.rowKeys << QStringLiteral("end:") + query.value(0).toString();
    }

    QJsonArray answers;
    // Answers follow the same rule through their run, and the join leaves out answers whose run
    // row no longer exists.
    query.prepare(QStringLiteral("SELECT a.uuid, r.uuid, a.learner_id, a.lesson_key, a.spelling, a.kind, "
                                 "a.answered_at FROM answers a JOIN runs r ON r.id = a.run_id "
                                 "WHERE a.sent = 0 AND (r.start_sent <> 0 OR r.id <= ?) ORDER BY a.id LIMIT ?"));
    query.addBindValue(lastStart);
    query.addBindValue(limits.answers);
    if (!query.exec())
        return failed(query, error);
    while (query.next()) {
        learnerIds.insert(query.value(2).toString());
        answers.append(QJsonObject{{"id", query.value(0).toString()},
                                   {"run", query.value(1).toString()},
                                   {"learner", query.value(2).toString()},
                                   {"lesson_key", query.value(3).toString()},
                                   {"spelling", query.value(4).toString()},
                                   {"kind", query.value(5).toInt()},
                                   {"answered_at", query.value(6).toLongLong()}});
        batch.rowKeys << QStringLiteral("answer:") + query.value(0).toString();
    }

    QJsonArray learners;
    // Each learner named by any row is looked up once, since the set holds each id a single time.
    for (const QString &id : std::as_const(learnerIds)) {
        query.prepare(QStringLiteral("SELECT roster_id, class_name, grade, number, name, kana, is_default "
                                     "FROM learners WHERE id = ?"));
        query.addBindValue(id);
        if (!query.exec())
            return failed(query, error);
        if (!query.next())
            continue;  // the server refuses the rows of a learner it does not know
        // The default learner is sent under the account's name, with that name also as its
        // account. Other learners carry their roster id only when the roster gave one.
        const bool own = query.value(6).toInt() == 1;
        QJsonObject learner{{"id", id},
                            {"class_name", query.value(1).toString()},
                            {"grade", query.value(2).toString()},
                            {"number", query.value(3).toInt()},
                            {"name", own ? account : query.value(4).toString()},
                            {"kana", query.value(5).toString()}};
        if (own)
            learner.insert(QStringLiteral("account"), account);
        else if (!query.value(0).isNull())
            learner.insert(QStringLiteral("roster_id"), query.value(0).toString());
        learners.append(learner);
    }
    batch.json = QJsonObject{{"learners", learners}, {"runs", runs}, {"ends", ends}, {"answers", answers}};
    return true;
}

bool markAll(QSqlDatabase db, const Batch &batch, Mark mark, QString *error)
{
    QMap<QString, QString> results;
    // Sent maps to "stored" and any other mark to "refused".
    for (const QString &key : batch.rowKeys)
        results.insert(key, mark == Sent ? QStringLiteral("stored") : QStringLiteral("refused"));
    return Outbox::mark(db, batch, results, error);
}

bool mark(QSqlDatabase db, const Batch &batch, const QMap<QString, QString> &results, QString *error)
{
    // Everything runs in one transaction, so a failed update rolls back every mark and leaves the
    // whole batch waiting.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const QString &key : batch.rowKeys) {
        const QString result = results.value(key);
        // A key missing from results reads as empty and so marks its row refused, as does any
        // "refused: …" answer.
        const int value = result == QStringLiteral("stored") || result == QStringLiteral("known") ? Sent : Refused;
        // The key splits at its first colon, so "end:abc" sets end_sent on the run with uuid abc.
        // Any part other than run or end is taken as an answer.
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        const QString part = key.left(colon);
        const QString uuid = key.mid(colon + 1);
        if (part == QStringLiteral("run"))
            query.prepare(QStringLiteral("UPDATE runs SET start_sent = ? WHERE uuid = ?"));
        else if (part == QStringLiteral("end"))
            query.prepare(QStringLiteral("UPDATE runs SET end_sent = ? WHERE uuid = ?"));
        else
            query.prepare(QStringLiteral("UPDATE answers SET sent = ? WHERE uuid = ?"));
        query.addBindValue(value);
        query.addBindValue(uuid);
        if (!query.exec()) {
            failed(query, error);
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

int waiting(QSqlDatabase db, QString *error)
{
    QSqlQuery query(db);
    // Counts waiting starts, ended runs whose end waits, and waiting answers whose run still
    // exists, as the join in next requires. Ends and answers held back behind their start are
    // counted too.
    if (!query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM runs WHERE start_sent = 0)"
                                   " + (SELECT COUNT(*) FROM runs WHERE end_sent = 0 AND ended_at IS NOT NULL)"
                                   " + (SELECT COUNT(*) FROM answers a WHERE a.sent = 0 AND EXISTS (SELECT 1 FROM runs "
                                   "r WHERE r.id = a.run_id))"))
        || !query.next()) {
        failed(query, error);
        return -1;
    }
    return query.value(0).toInt();
}

}  // namespace Outbox

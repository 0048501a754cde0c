#include "record/server/TeacherSession.h"

#include "record/Learner.h"
#include "record/RecordLog.h"
#include "record/RecordStore.h"
#include "record/server/History.h"
#include "record/server/RecordConnection.h"
#include "record/server/ServerRoster.h"
#include "record/server/ServerSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QUuid>
#include <algorithm>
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
    std::vector<Learner> accounts;
    if (!openRecord(error) || !ServerRoster::fetch(server_, roster, error)
        || !ServerRoster::fetchAccounts(server_, accounts, error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!RecordStore::keepRoster(db, roster, error) || !RecordStore::keepAccounts(db, accounts, error))
        return false;
    learners = static_cast<int>(roster.size() + accounts.size());
    return true;
}

namespace {

// A fetch of what is new starts this long before the newest row the record
// has of a learner: a row that reached the server late, from a computer
// that was away, mostly falls within it; one that does not shows in the
// counts, and the learner is read whole.
constexpr qint64 kOverlapMs = 24 * 60 * 60 * 1000;

// Learners read in one statement: a class of runs at once; answers, thirty
// times as many, in parts a whole school's year fits in memory with.
constexpr qsizetype kRunsPart = 50;
constexpr qsizetype kAnswersPart = 5;

std::optional<QDateTime> sinceFor(const RecordStore::OnServer &held, bool withAnswers)
{
    if (held.runs == 0 || !held.lastStart.isValid())
        return std::nullopt;
    QDateTime newest = held.lastStart;
    if (withAnswers) {
        if (held.answers == 0 || !held.lastAnswer.isValid())
            return std::nullopt;
        // An answer comes after its run's start: the earlier of the two
        // brings both.
        newest = std::min(newest, held.lastAnswer);
    }
    return newest.addMSecs(-kOverlapMs);
}

bool holdsAll(const RecordStore::OnServer &held, const ServerHistory::ServerCounts &server, bool withAnswers)
{
    return held.runs == server.runs && held.starts == server.starts
           && (!withAnswers || (held.answers == server.answers && held.answerTimes == server.answerTimes));
}

}  // namespace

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
    // Other computers' default learners have no 組: they come with the
    // whole school and with the learners without one.
    const bool accountsToo = !className || className->isEmpty();
    std::vector<Learner> accounts;
    if (accountsToo && !ServerRoster::fetchAccounts(server_, accounts, error))
        return false;
    // The roster is kept with the runs, which come first; by the time the
    // answers come the teacher may have read a roster of their own into
    // the record, which the server's of a moment ago must not undo.
    if (!withAnswers && !className && !RecordStore::keepRoster(db, roster, error))
        return false;
    if (!withAnswers && accountsToo && !RecordStore::keepAccounts(db, accounts, error))
        return false;
    // This computer's own default learner, sent under its account, is
    // this record's already.
    QSqlQuery kept(db);
    kept.prepare(QStringLiteral("SELECT 1 FROM learners WHERE id = ? AND is_default = 0"));
    QStringList ids;
    roster.insert(roster.end(), accounts.begin(), accounts.end());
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
        if (here)
            ids << learner.id;
    }
    const qsizetype part = withAnswers ? kAnswersPart : kRunsPart;
    for (qsizetype from = 0; from < ids.size(); from += part) {
        if (!bringPart(db, ids.mid(from, part), withAnswers, synced, error))
            return false;
    }
    return true;
}

bool TeacherSession::bringPart(QSqlDatabase db, const QStringList &ids, bool withAnswers, Synced &synced,
                               QString *error)
{
    const RecordStore::FetchedPart kind =
        withAnswers ? RecordStore::FetchedPart::RunsAndAnswers : RecordStore::FetchedPart::RunsOnly;
    std::map<QString, RecordStore::OnServer> held;
    if (!RecordStore::readOnServer(db, ids, withAnswers, held, error))
        return false;
    std::vector<ServerHistory::Wanted> wanted;
    for (const QString &id : ids) {
        const RecordStore::OnServer &learner = held[id];
        wanted.push_back({id, sinceFor(learner, withAnswers), learner.openRuns});
    }
    // Each learner is kept in the record as their rows come, while the
    // server reads the next ones; all of them in one transaction.
    std::map<QString, ServerHistory::ServerCounts> counts;
    QSet<QString> absent;
    const auto bring = [&](const std::vector<ServerHistory::Wanted> &learners) {
        RecordStore::FetchedWriter writer(db, kind);
        if (!writer.begin(error))
            return false;
        QString storeError;
        const bool read = ServerHistory::fetchLearners(
            server_, learners, withAnswers,
            [&](FetchedLearner &&learner) {
                bool gone = false;
                if (!storeError.isEmpty() || !writer.add(learner, &storeError, &gone))
                    return;
                if (gone)
                    absent.insert(learner.learnerId);
                synced.runs += static_cast<int>(learner.history.runs.size());
                synced.answers += static_cast<int>(learner.history.answers.size());
            },
            counts, error);
        if (!read)
            return false;
        if (!storeError.isEmpty()) {
            if (error)
                *error = storeError;
            return false;
        }
        return writer.commit(error);
    };
    if (!bring(wanted))
        return false;
    synced.learners += static_cast<int>(ids.size() - absent.size());
    if (counts.empty())
        return true;

    // Learners read from a time on whose rows here are not the server's
    // are read again whole: a row came later than the overlap reaches
    // back, or went from the server.
    QStringList partly;
    for (const auto &[id, server] : counts) {
        if (!absent.contains(id))
            partly << id;
    }
    if (!RecordStore::readOnServer(db, partly, withAnswers, held, error))
        return false;
    wanted.clear();
    for (const QString &id : std::as_const(partly)) {
        if (!holdsAll(held[id], counts[id], withAnswers))
            wanted.push_back({id, std::nullopt, {}});
    }
    if (wanted.empty())
        return true;
    qCInfo(lcRecord) << wanted.size() << "learners' rows here differ from the server's: read whole again";
    return bring(wanted);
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
                                   "FROM learners WHERE is_default = 0 AND account IS NULL"))) {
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

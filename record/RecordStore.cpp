#include "record/RecordStore.h"

#include "record/RecordLog.h"
#include "core/MenuTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUuid>
#include <QSet>
#include <QVariant>
#include <map>

namespace {

// A transaction on a connection to the record, with a query on it, rolled
// back unless committed; a failure's reason goes to error.
class Transaction {
    QSqlDatabase db_;

public:
    Transaction(QSqlDatabase db, QString *error)
        : db_(std::move(db)),
          query(db_),
          error_(error),
          open_(db_.transaction())
    {
        if (!open_ && error_)
            *error_ = db_.lastError().text();
    }
    ~Transaction()
    {
        if (open_)
            failed({});
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isOpen() const { return open_; }
    // Always false: the reason kept, the transaction rolled back.
    bool failed(const QSqlError &why)
    {
        if (error_ && why.isValid())
            *error_ = why.text();
        query.finish();
        if (open_)
            db_.rollback();
        open_ = false;
        return false;
    }
    bool commit()
    {
        query.finish();
        if (!db_.commit())
            return failed(db_.lastError());
        open_ = false;
        return true;
    }

    QSqlQuery query;

private:
    QString *error_;
    bool open_;
};

// Every step from version n to n + 1, in order.
const char *const kMigrations[] = {
    // 0 → 1: runs and their answers.
    "CREATE TABLE runs("
    " id INTEGER PRIMARY KEY,"
    " mode INTEGER NOT NULL,"
    " lesson_key TEXT NOT NULL,"
    " lesson_title TEXT NOT NULL,"
    " started_at INTEGER NOT NULL,"
    " ended_at INTEGER,"
    " asked INTEGER NOT NULL DEFAULT 0,"
    " right_count INTEGER NOT NULL DEFAULT 0,"
    " score INTEGER,"
    " outcome INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX runs_by_lesson ON runs(lesson_key, mode, started_at);"
    "CREATE TABLE answers("
    " id INTEGER PRIMARY KEY,"
    " run_id INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,"
    " lesson_key TEXT NOT NULL,"
    " spelling TEXT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " answered_at INTEGER NOT NULL);"
    "CREATE INDEX answers_by_word ON answers(lesson_key, spelling);"
    "CREATE INDEX answers_by_run ON answers(run_id);",
    // 1 → 2: own lists are kept under their ids, no longer under their slots'
    // names; what moved where is remembered (the rows move in moveOwnLists).
    "CREATE TABLE key_moves("
    " from_key TEXT PRIMARY KEY,"
    " to_key TEXT NOT NULL,"
    " moved_at INTEGER NOT NULL);",
    // 2 → 3: learners; every run and answer gets a UUID and its learner (the
    // rows are given theirs in giveRowsToDefaultLearner).
    "CREATE TABLE learners("
    " id TEXT PRIMARY KEY,"
    " roster_id TEXT,"
    " class_name TEXT NOT NULL DEFAULT '',"
    " grade TEXT NOT NULL DEFAULT '',"
    " number INTEGER NOT NULL DEFAULT 0,"
    " name TEXT NOT NULL,"
    " kana TEXT NOT NULL DEFAULT '',"
    " hidden INTEGER NOT NULL DEFAULT 0,"
    " is_default INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX learners_one_default ON learners(is_default) WHERE is_default = 1;"
    "CREATE INDEX learners_by_roster_id ON learners(roster_id);"
    "ALTER TABLE runs ADD COLUMN uuid TEXT;"
    "ALTER TABLE runs ADD COLUMN learner_id TEXT REFERENCES learners(id);"
    "ALTER TABLE answers ADD COLUMN uuid TEXT;"
    "ALTER TABLE answers ADD COLUMN learner_id TEXT REFERENCES learners(id);",
    // 3 → 4: what the sender has passed to the school's server: a run's
    // start and its end apart, each answer; 0 waiting, 1 on the server, 2
    // refused by it. Every row kept so far waits. A run names the program
    // that keeps it (its session), so that a run left open by a program
    // that stopped can be told from one still under way. A learner's runs
    // and answers from other computers, fetched from the server, are kept
    // beside this computer's own (fetched = 1), marked as on the server.
    "ALTER TABLE runs ADD COLUMN session TEXT;"
    "ALTER TABLE runs ADD COLUMN fetched INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE answers ADD COLUMN fetched INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX runs_open ON runs(session) WHERE ended_at IS NULL;"
    "ALTER TABLE runs ADD COLUMN start_sent INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE runs ADD COLUMN end_sent INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE answers ADD COLUMN sent INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX runs_unsent ON runs(id) WHERE start_sent = 0 OR (end_sent = 0 AND ended_at IS NOT NULL);"
    "CREATE INDEX answers_unsent ON answers(id) WHERE sent = 0;",
    // 4 → 5: other computers' default learners, brought from the server for
    // the teacher, are kept under their accounts ("user@computer"). Rows are
    // read by learner since 3, never by lesson alone: the lesson indexes
    // only cost every insert (a third of a class's runs fetched at once).
    "ALTER TABLE learners ADD COLUMN account TEXT;"
    "DROP INDEX IF EXISTS runs_by_lesson;"
    "DROP INDEX IF EXISTS answers_by_word;",
};
static_assert(std::size(kMigrations) == RecordSchema::kVersion);

QVariant timeValue(const QDateTime &at)
{
    return at.isValid() ? QVariant(at.toMSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

QDateTime timeFrom(const QVariant &value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

QVariant scoreValue(const std::optional<int> &score)
{
    return score ? QVariant(*score) : QVariant(QMetaType(QMetaType::Int));
}

// Moves every run and answer kept under one key to another, and remembers it.
bool moveKey(QSqlQuery &query, const QString &from, const QString &to)
{
    int moved = 0;
    for (const char *table : {"runs", "answers"}) {
        query.prepare(QStringLiteral("UPDATE %1 SET lesson_key = ? WHERE lesson_key = ?").arg(QLatin1String(table)));
        query.addBindValue(to);
        query.addBindValue(from);
        if (!query.exec())
            return false;
        moved += query.numRowsAffected();
    }
    if (moved == 0)
        return true;
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO key_moves(from_key, to_key, moved_at) VALUES(?, ?, ?)"));
    query.addBindValue(from);
    query.addBindValue(to);
    query.addBindValue(QDateTime::currentMSecsSinceEpoch());
    return query.exec();
}

// The step from schema 1 to 2 for the rows: each own list's runs and answers
// go from its slot's name to its id; then a history split by reading a list
// in again under its title (runs under a key no list has any more, bearing
// the title of exactly one stored list) is joined to that list. Lessons of
// the menu and the weak words are never touched, nor a title two lists share.
bool moveOwnLists(QSqlQuery &query, const std::vector<OwnListKey> &lists)
{
    std::map<QString, QStringList> keysByTitle;
    QSet<QString> current;
    for (const OwnListKey &list : lists) {
        current.insert(list.key);
        keysByTitle[list.title] << list.key;
        if (!list.formerKey.isEmpty() && list.formerKey != list.key && !moveKey(query, list.formerKey, list.key))
            return false;
    }
    if (!query.exec(QStringLiteral("SELECT lesson_key, MIN(lesson_title), MAX(lesson_title) FROM runs "
                                   "GROUP BY lesson_key")))
        return false;
    std::vector<std::pair<QString, QString>> joins;
    while (query.next()) {
        const QString key = query.value(0).toString();
        const QString title = query.value(1).toString();
        if (current.contains(key) || lessonByKey(key) || key == WeakWords::lessonKey()
            || title != query.value(2).toString())
            continue;
        const auto holders = keysByTitle.find(title);
        if (holders != keysByTitle.end() && holders->second.size() == 1)
            joins.emplace_back(key, holders->second.front());
    }
    query.finish();
    for (const auto &[from, to] : joins) {
        if (!moveKey(query, from, to))
            return false;
    }
    return true;
}

// A random (version 4) UUID made by SQLite, one for each row it is used on.
const char kSqlUuid[] =
    "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' ||"
    " substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))";

QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The step from schema 2 to 3 for the rows: the default learner is made,
// and every run and answer so far becomes theirs, each with a fresh UUID.
bool giveRowsToDefaultLearner(QSqlQuery &query)
{
    const QString learner = freshUuid();
    query.prepare(QStringLiteral("INSERT INTO learners(id, name, is_default) VALUES(?, ?, 1)"));
    query.addBindValue(learner);
    query.addBindValue(defaultLearnerName());
    if (!query.exec())
        return false;
    for (const char *table : {"runs", "answers"}) {
        query.prepare(QStringLiteral("UPDATE %1 SET uuid = %2, learner_id = ?")
                          .arg(QLatin1String(table), QLatin1String(kSqlUuid)));
        query.addBindValue(learner);
        if (!query.exec())
            return false;
    }
    return query.exec(QStringLiteral("CREATE UNIQUE INDEX runs_by_uuid ON runs(uuid)"))
           && query.exec(QStringLiteral("CREATE UNIQUE INDEX answers_by_uuid ON answers(uuid)"))
           && query.exec(QStringLiteral("CREATE INDEX runs_by_learner ON runs(learner_id, lesson_key, mode)"))
           && query.exec(
               QStringLiteral("CREATE INDEX answers_by_learner ON answers(learner_id, lesson_key, spelling)"));
}

}  // namespace

QString defaultRecordPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/record.sqlite");
}

RecordStore::RecordStore(const QString &path, const QString &connectionName, StoreOptions options)
    : path_(path),
      name_(connectionName),
      options_(options)
{}

RecordStore::~RecordStore()
{
    disconnect();
}

QSqlDatabase RecordStore::database() const
{
    return QSqlDatabase::database(name_, false);
}

bool RecordStore::isOpen() const
{
    return QSqlDatabase::contains(name_) && database().isOpen();
}

bool RecordStore::connect()
{
    disconnect();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path_);
    QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options_.busyTimeoutMs);
    if (options_.readOnly)
        connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(connectOptions);
    if (!db.open()) {
        lastError_ = db.lastError().text();
        return false;
    }
    return true;
}

void RecordStore::disconnect()
{
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool RecordStore::exec(const QString &sql)
{
    QSqlQuery query(database());
    if (!query.exec(sql)) {
        lastError_ = query.lastError().text();
        return false;
    }
    return true;
}

void RecordStore::setup(const QString &sql, QStringList &failures)
{
    // A setting the file can do without (the journal's syncing, a size cap).
    if (!exec(sql))
        failures << QStringLiteral("did not take %1: %2").arg(sql, lastError_);
}

void RecordStore::readFailed(const char *what, const QSqlQuery &query)
{
    lastError_ = query.lastError().text();
    qCWarning(lcRecord) << "could not read" << what << "from the record" << path_ << ":" << lastError_;
}

bool RecordStore::damaged()
{
    // Pages that do not hold together. The file is never opened beside the
    // connection to look at it: closing any other handle on it would drop the
    // locks this process's connections hold on it, and a second program
    // would then take itself for the last one and remove the journal the
    // first one still writes to.
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next())
        return true;
    return query.value(0).toString() != QStringLiteral("ok");
}

void RecordStore::moveAside()
{
    // The old file is never deleted: it goes beside the new one under a
    // dated name, with its journal files.
    const QFileInfo info(path_);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target;
    for (int n = 0;; ++n) {
        target =
            info.dir().filePath(info.completeBaseName() + QStringLiteral("-damaged-") + stamp
                                + (n ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1Char('.') + info.suffix());
        if (!QFileInfo::exists(target))
            break;
    }
    QFile file(path_);
    if (!file.rename(target))
        qCWarning(lcRecord) << "the damaged record" << path_ << "could not be moved to" << target << ":"
                            << file.errorString();
    for (const char *companion : {"-wal", "-shm"}) {
        QFile from(path_ + QLatin1String(companion));
        if (from.exists() && !from.rename(target + QLatin1String(companion)))
            qCWarning(lcRecord) << "the damaged record's" << from.fileName()
                                << "could not be moved:" << from.errorString();
    }
    movedTo_ = target;
}

RecordStore::Opened RecordStore::open()
{
    if (!options_.readOnly && !QDir().mkpath(QFileInfo(path_).absolutePath())) {
        lastError_ = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path_).absolutePath());
        return Opened::Unwritable;
    }
    const bool existed = QFileInfo::exists(path_);
    bool renewed = false;
    if (!connect())
        return Opened::Unwritable;

    int version = 0;
    {
        QSqlQuery query(database());
        // A file that is not SQLite fails here ("file is not a database").
        const bool read = query.exec(QStringLiteral("PRAGMA user_version")) && query.next();
        if (read)
            version = query.value(0).toInt();
        if (!read && !existed) {
            lastError_ = query.lastError().text();
            disconnect();
            return Opened::Unwritable;
        }
        if (read && version > RecordSchema::kVersion) {
            lastError_ =
                QStringLiteral("written by schema version %1, newer than %2").arg(version).arg(RecordSchema::kVersion);
            disconnect();
            return Opened::Newer;
        }
        if (!read || damaged()) {
            if (options_.readOnly) {
                lastError_ = read ? QStringLiteral("the file is damaged (quick_check)") : query.lastError().text();
                disconnect();
                return Opened::Unwritable;
            }
            disconnect();
            moveAside();
            renewed = true;
            version = 0;
            if (!connect())
                return Opened::Unwritable;
        }
    }

    if (!options_.readOnly) {
        QSqlQuery journal(database());
        // WAL lets the window read while answers are written; where the file
        // system cannot share memory (network home folders), SQLite keeps
        // its ordinary rollback journal.
        // Settings the record can do without: told to the maintainer once the
        // record is open, not when the file turns out unwritable anyway.
        QStringList failures;
        if (journal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && journal.next())
            journalMode_ = journal.value(0).toString().toLower();
        else
            failures << QStringLiteral("kept its journal mode: %1").arg(journal.lastError().text());
        // A statement with rows left open would keep the migration from committing.
        journal.finish();
        setup(QStringLiteral("PRAGMA synchronous=NORMAL"), failures);
        if (options_.maxPageCount)
            setup(QStringLiteral("PRAGMA max_page_count=%1").arg(*options_.maxPageCount), failures);
        if (version < RecordSchema::kVersion) {
            QSqlDatabase db = database();
            if (!migrate(db, version, ownLists_, &lastError_))
                return Opened::Unwritable;
        }
        // Only now: a migration runs with them off.
        setup(QStringLiteral("PRAGMA foreign_keys=ON"), failures);
        for (const QString &failure : failures)
            qCWarning(lcRecord).noquote() << "the record" << path_ << failure;
        takeSession();
        closeLeftRuns();
    }
    {
        QSqlQuery query(database());
        if (query.exec(QStringLiteral("SELECT id FROM learners WHERE is_default = 1")) && query.next())
            defaultLearner_ = query.value(0).toString();
        else
            readFailed("the default learner", query);
    }
    return renewed ? Opened::Renewed : Opened::Ready;
}

QString RecordStore::sessionFolder() const
{
    const QFileInfo info(path_);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".sessions"));
}

void RecordStore::takeSession()
{
    // The lock is held for as long as this store is open; a program that
    // stops leaves its file behind, which the next start finds stale (no
    // process of that number and name on this computer) and takes over.
    session_ = freshUuid();
    if (!QDir().mkpath(sessionFolder())) {
        qCWarning(lcRecord) << "the record's sessions cannot be kept in" << sessionFolder()
                            << "; a run left open by this program if it stops is not closed by its next start";
        return;
    }
    auto lock = std::make_unique<QLockFile>(QDir(sessionFolder()).filePath(session_ + QStringLiteral(".lock")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        qCWarning(lcRecord) << "the record's session" << lock->error() << "cannot be locked in" << sessionFolder()
                            << "; a run left open by this program if it stops is not closed by its next start";
        return;
    }
    sessionLock_ = std::move(lock);
}

int RecordStore::closeLeftRuns()
{
    // The sessions of open runs, and every session file besides, are looked
    // at: one that no running program of this computer holds is stale.
    // Sessions of programs on other computers sharing this home folder are
    // never stale here; their own next start closes their runs.
    QStringList sessions;
    {
        QSqlQuery query(database());
        query.setForwardOnly(true);
        // A fetched run is another computer's to close.
        if (!query.exec(QStringLiteral("SELECT DISTINCT session FROM runs WHERE ended_at IS NULL AND fetched = 0"))) {
            readFailed("the runs left open", query);
            return 0;
        }
        while (query.next())
            sessions << query.value(0).toString();
    }
    for (const QString &file : QDir(sessionFolder()).entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        const QString session = file.chopped(5);
        if (!sessions.contains(session))
            sessions << session;
    }
    std::vector<std::unique_ptr<QLockFile>> stale;
    QStringList closable;
    for (const QString &session : std::as_const(sessions)) {
        if (session == session_)
            continue;
        // A run kept before runs named their session was left by a program
        // older than this one, which has ended since it found this record
        // of a newer schema.
        if (session.isEmpty()) {
            closable << session;
            continue;
        }
        auto lock = std::make_unique<QLockFile>(QDir(sessionFolder()).filePath(session + QStringLiteral(".lock")));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        closable << session;
        stale.push_back(std::move(lock));
    }
    int closed = 0;
    if (!closable.isEmpty()) {
        QSqlDatabase db = database();
        QSqlQuery query(db);
        // Ended at its last answer (its start without one), its words counted
        // as the keeper counts them.
        const QString close = QStringLiteral(
            "UPDATE runs SET"
            " ended_at = max(started_at, coalesce((SELECT MAX(a.answered_at) FROM answers a WHERE a.run_id = runs.id),"
            " started_at)),"
            " asked = (SELECT COUNT(DISTINCT a.spelling) FROM answers a WHERE a.run_id = runs.id),"
            " right_count = (SELECT COUNT(DISTINCT a.spelling) FROM answers a WHERE a.run_id = runs.id AND a.kind = ?),"
            " score = NULL, outcome = ? "
            "WHERE ended_at IS NULL AND fetched = 0 AND ifnull(session, '') = ?");
        bool ok = db.transaction();
        for (const QString &session : std::as_const(closable)) {
            if (!ok)
                break;
            query.prepare(close);
            query.addBindValue(static_cast<int>(AnswerKind::Right));
            query.addBindValue(static_cast<int>(RunOutcome::Stopped));
            query.addBindValue(session.isNull() ? QStringLiteral("") : session);
            ok = query.exec();
            closed += ok ? query.numRowsAffected() : 0;
        }
        if (ok)
            ok = db.commit();
        if (!ok) {
            lastError_ = query.lastError().isValid() ? query.lastError().text() : db.lastError().text();
            db.rollback();
            closed = 0;
            qCWarning(lcRecord) << "the runs left open in the record" << path_
                                << "by a program that stopped could not be closed:" << lastError_;
        } else if (closed > 0) {
            qCInfo(lcRecord) << "closed" << closed << "run(s) left open in the record" << path_
                             << "by a program that stopped";
        }
    }
    // The stale files go as their locks do; runs that could not be closed
    // still name their session, and the next start tries again.
    return closed;
}

bool RecordStore::migrate(QSqlDatabase &db, int fromVersion, const std::vector<OwnListKey> &ownLists, QString *error)
{
    const auto fail = [&](const QSqlError &why) {
        if (error)
            *error = why.text();
        db.rollback();
        return false;
    };
    {
        // A step may rebuild a table; foreign keys would act on its rows.
        QSqlQuery off(db);
        if (!off.exec(QStringLiteral("PRAGMA foreign_keys=OFF")))
            return fail(off.lastError());
    }
    if (!db.transaction())
        return fail(db.lastError());
    QSqlQuery query(db);
    for (int version = fromVersion; version < RecordSchema::kVersion; ++version) {
        const QStringList statements =
            QString::fromUtf8(kMigrations[version]).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &statement : statements) {
            if (!statement.trimmed().isEmpty() && !query.exec(statement))
                return fail(query.lastError());
        }
        if (version == 1 && !moveOwnLists(query, ownLists))
            return fail(query.lastError());
        if (version == 2 && !giveRowsToDefaultLearner(query))
            return fail(query.lastError());
    }
    // With foreign keys off nothing stops a step from leaving an answer
    // without its run: said, not refused, since such rows may be older than
    // the step and the record stays usable with them.
    if (query.exec(QStringLiteral("PRAGMA foreign_key_check")) && query.next())
        qCWarning(lcRecord) << "the record" << db.databaseName() << "holds rows of" << query.value(0).toString()
                            << "whose parent row is missing";
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(RecordSchema::kVersion)))
        return fail(query.lastError());
    if (!db.commit())
        return fail(db.lastError());
    return true;
}

std::optional<qint64> RecordStore::startRun(const RunRow &run)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO runs(mode, lesson_key, lesson_title, started_at, outcome, uuid, "
                                 "learner_id, session) VALUES(?, ?, ?, ?, 0, ?, ?, ?)"));
    query.addBindValue(run.mode);
    query.addBindValue(run.lessonKey);
    query.addBindValue(run.lessonTitle);
    query.addBindValue(timeValue(run.startedAt));
    query.addBindValue(freshUuid());
    query.addBindValue(learnerOrDefault(run.learnerId));
    query.addBindValue(session_);
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return std::nullopt;
    }
    return query.lastInsertId().toLongLong();
}

bool RecordStore::addAnswer(const AnswerRow &answer)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO answers(run_id, lesson_key, spelling, kind, answered_at, uuid, "
                                 "learner_id) VALUES(?, ?, ?, ?, ?, ?, (SELECT learner_id FROM runs WHERE id = ?))"));
    query.addBindValue(answer.runId);
    query.addBindValue(answer.lessonKey);
    query.addBindValue(answer.spelling);
    query.addBindValue(static_cast<int>(answer.kind));
    query.addBindValue(timeValue(answer.at));
    query.addBindValue(freshUuid());
    query.addBindValue(answer.runId);
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return false;
    }
    return true;
}

bool RecordStore::endRun(const RunRow &run)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("UPDATE runs SET ended_at = ?, asked = ?, right_count = ?, score = ?, outcome = ? "
                                 "WHERE id = ?"));
    query.addBindValue(timeValue(run.endedAt));
    query.addBindValue(run.asked);
    query.addBindValue(run.right);
    query.addBindValue(scoreValue(run.score));
    query.addBindValue(static_cast<int>(run.outcome));
    query.addBindValue(run.id);
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return false;
    }
    return true;
}

QString RecordStore::learnerOrDefault(const QString &learnerId) const
{
    return learnerId.isEmpty() ? defaultLearner_ : learnerId;
}

bool RecordStore::clear(const QString &learnerId)
{
    return clearLearners({learnerOrDefault(learnerId)});
}

namespace {

// "?, ?, ?": one placeholder for each of count values.
QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}

// Runs a statement whose only placeholders are the ids, "%1" standing for their list.
bool execForIds(QSqlQuery &query, const QString &sql, const QStringList &ids)
{
    query.prepare(sql.arg(placeholders(ids.size())));
    for (const QString &id : ids)
        query.addBindValue(id);
    return query.exec();
}

}  // namespace

bool RecordStore::clearLearners(const QStringList &learnerIds)
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const char *table : {"answers", "runs"}) {
        if (!learnerIds.isEmpty()
            && !execForIds(query, QStringLiteral("DELETE FROM %1 WHERE learner_id IN (%2)").arg(QLatin1String(table)),
                           learnerIds)) {
            lastError_ = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        lastError_ = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool RecordStore::removeLearners(const QStringList &learnerIds, int *runs)
{
    QStringList ids = learnerIds;
    ids.removeAll(defaultLearner_);
    ids.removeDuplicates();
    QSqlDatabase db = database();
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    const auto failed = [&](const QSqlQuery &query) {
        lastError_ = query.lastError().text();
        db.rollback();
        return false;
    };
    QSqlQuery query(db);
    int removedRuns = 0;
    // Answers first: the runs and the learners they belong to go after them.
    for (const char *table : {"answers", "runs", "learners"}) {
        if (ids.isEmpty())
            break;
        const QString column =
            QLatin1String(table) == u"learners" ? QStringLiteral("id") : QStringLiteral("learner_id");
        if (!execForIds(query,
                        QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                            .arg(QLatin1String(table), column, QStringLiteral("%1")),
                        ids))
            return failed(query);
        if (QLatin1String(table) == u"runs")
            removedRuns = query.numRowsAffected();
    }
    if (!db.commit()) {
        lastError_ = db.lastError().text();
        db.rollback();
        return false;
    }
    if (runs)
        *runs = removedRuns;
    return true;
}

std::optional<int> RecordStore::countRuns(const QStringList &learnerIds, RunsCounted counted)
{
    if (learnerIds.isEmpty())
        return 0;
    QSqlQuery query(database());
    const QString sql = counted == RunsCounted::KeptHere
                            ? QStringLiteral("SELECT COUNT(*) FROM runs WHERE fetched = 0 AND learner_id IN (%1)")
                            : QStringLiteral("SELECT COUNT(*) FROM runs WHERE learner_id IN (%1)");
    if (!execForIds(query, sql, learnerIds) || !query.next()) {
        readFailed("the number of runs", query);
        return std::nullopt;
    }
    return query.value(0).toInt();
}

bool RecordStore::giveRecords(const QString &fromLearnerId, const QString &toLearnerId, int *runs)
{
    QSqlDatabase db = database();
    {
        QSqlQuery known(db);
        if (!execForIds(known, QStringLiteral("SELECT COUNT(*) FROM learners WHERE id IN (%1)"),
                        {fromLearnerId, toLearnerId})
            || !known.next()) {
            lastError_ = known.lastError().text();
            return false;
        }
        if (fromLearnerId == toLearnerId || known.value(0).toInt() != 2) {
            lastError_ = QStringLiteral("the learners to give records from and to are not two learners kept");
            return false;
        }
    }
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    int moved = 0;
    // Only this computer's own rows change hands: a row fetched from the
    // school's server is the server's word on whose it is, and the next
    // fetch replaces it under the learner the server keeps it for.
    for (const char *table : {"runs", "answers"}) {
        query.prepare(QStringLiteral("UPDATE %1 SET learner_id = ? WHERE learner_id = ? AND fetched = 0")
                          .arg(QLatin1String(table)));
        query.addBindValue(toLearnerId);
        query.addBindValue(fromLearnerId);
        if (!query.exec()) {
            lastError_ = query.lastError().text();
            db.rollback();
            return false;
        }
        if (QLatin1String(table) == u"runs")
            moved = query.numRowsAffected();
    }
    if (!db.commit()) {
        lastError_ = db.lastError().text();
        db.rollback();
        return false;
    }
    if (runs)
        *runs = moved;
    return true;
}

std::vector<RunRow> RecordStore::runs(const QString &learnerId, bool *ok)
{
    std::vector<RunRow> rows;
    if (ok)
        *ok = false;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const bool prepared =
        query.prepare(QStringLiteral("SELECT id, mode, lesson_key, lesson_title, started_at, ended_at, asked, "
                                     "right_count, score, outcome, learner_id FROM runs WHERE learner_id = ? "
                                     "ORDER BY started_at, id"));
    query.addBindValue(learnerOrDefault(learnerId));
    // A failed prepare is reported by its own reason (a missing table, say),
    // not by exec's "parameter count mismatch".
    if (!prepared || !query.exec()) {
        readFailed("runs", query);
        return rows;
    }
    if (ok)
        *ok = true;
    while (query.next()) {
        RunRow row;
        row.id = query.value(0).toLongLong();
        row.mode = query.value(1).toInt();
        row.lessonKey = query.value(2).toString();
        row.lessonTitle = query.value(3).toString();
        row.startedAt = timeFrom(query.value(4));
        row.endedAt = timeFrom(query.value(5));
        row.asked = query.value(6).toInt();
        row.right = query.value(7).toInt();
        if (!query.value(8).isNull())
            row.score = query.value(8).toInt();
        row.outcome = static_cast<RunOutcome>(query.value(9).toInt());
        row.learnerId = query.value(10).toString();
        rows.push_back(row);
    }
    return rows;
}

std::vector<WeakWords::History> RecordStore::histories(const QString &learnerId)
{
    // One pass in the index's order, a word's answers together; a word
    // never answered wrong is dropped as soon as its answers are read.
    std::vector<WeakWords::History> result;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const bool prepared =
        query.prepare(QStringLiteral("SELECT lesson_key, spelling, kind, answered_at FROM answers "
                                     "WHERE learner_id = ? AND kind IN (0, 1) ORDER BY lesson_key, spelling"));
    query.addBindValue(learnerOrDefault(learnerId));
    if (!prepared || !query.exec()) {
        readFailed("answers", query);
        return result;
    }
    bool missed = false;
    const auto finishWord = [&] {
        if (!result.empty() && !missed)
            result.pop_back();
        missed = false;
    };
    while (query.next()) {
        const QString key = query.value(0).toString();
        const QString spelling = query.value(1).toString();
        if (result.empty() || result.back().lessonKey != key || result.back().spelling != spelling) {
            finishWord();
            result.push_back(WeakWords::History{key, spelling, {}});
        }
        const bool right = query.value(2).toInt() == static_cast<int>(AnswerKind::Right);
        missed = missed || !right;
        result.back().answers.push_back(WeakWords::Answer{timeFrom(query.value(3)), right});
    }
    finishWord();
    return result;
}

std::vector<AnswerRow> RecordStore::answers(const QString &learnerId)
{
    std::vector<AnswerRow> rows;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT run_id, lesson_key, spelling, kind, answered_at FROM answers WHERE learner_id = ? ORDER BY id"));
    query.addBindValue(learnerOrDefault(learnerId));
    if (!prepared || !query.exec()) {
        readFailed("answers", query);
        return rows;
    }
    while (query.next())
        rows.push_back(AnswerRow{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                                 static_cast<AnswerKind>(query.value(3).toInt()), timeFrom(query.value(4))});
    return rows;
}

std::vector<Learner> RecordStore::learners()
{
    std::vector<Learner> rows;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, roster_id, class_name, grade, number, name, kana, hidden, is_default, "
                                   "account FROM learners ORDER BY is_default DESC, class_name, number, kana, name"))) {
        readFailed("learners", query);
        return rows;
    }
    while (query.next())
        rows.push_back(Learner{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                               query.value(3).toString(), query.value(4).toInt(), query.value(5).toString(),
                               query.value(6).toString(), query.value(7).toBool(), query.value(8).toBool(),
                               query.value(9).toString()});
    return rows;
}

bool RecordStore::addLearner(Learner &learner)
{
    if (learner.id.isEmpty())
        learner.id = freshUuid();
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO learners(id, roster_id, class_name, grade, number, name, kana, hidden, "
                                 "is_default) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    query.addBindValue(learner.id);
    query.addBindValue(learner.rosterId.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : learner.rosterId);
    // A null text would be bound as NULL; the columns hold '' for none.
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    query.addBindValue(text(learner.className));
    query.addBindValue(text(learner.grade));
    query.addBindValue(learner.number);
    query.addBindValue(text(learner.name));
    query.addBindValue(text(learner.kana));
    query.addBindValue(learner.hidden ? 1 : 0);
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return false;
    }
    return true;
}

bool RecordStore::applyRoster(const RosterPreview &preview)
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    const auto failed = [&](const QSqlQuery &query) {
        lastError_ = query.lastError().text();
        db.rollback();
        return false;
    };
    QSqlQuery query(db);
    for (const RosterPreview::Match &match : preview.matched) {
        query.prepare(QStringLiteral("UPDATE learners SET roster_id = ?, class_name = ?, grade = ?, number = ?, "
                                     "name = ?, kana = ?, hidden = 0 WHERE id = ?"));
        query.addBindValue(match.read.rosterId.isEmpty()
                               ? QVariant(match.kept.rosterId.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                                        : QVariant(match.kept.rosterId))
                               : QVariant(match.read.rosterId));
        query.addBindValue(match.read.className.isNull() ? QStringLiteral("") : match.read.className);
        query.addBindValue(match.read.grade.isNull() ? QStringLiteral("") : match.read.grade);
        query.addBindValue(match.read.number);
        query.addBindValue(match.read.name);
        query.addBindValue(match.read.kana.isNull() ? QStringLiteral("") : match.read.kana);
        query.addBindValue(match.kept.id);
        if (!query.exec())
            return failed(query);
        if (query.numRowsAffected() != 1) {
            db.rollback();
            lastError_ = QStringLiteral("a learner of the preview is no longer in the record");
            return false;
        }
    }
    for (const RosterLearner &read : preview.added) {
        Learner learner{{}, read.rosterId, read.className, read.grade, read.number, read.name, read.kana, false, false};
        if (!addLearner(learner)) {
            db.rollback();
            return false;
        }
    }
    for (const Learner &learner : preview.missing) {
        query.prepare(QStringLiteral("UPDATE learners SET hidden = 1 WHERE id = ? AND is_default = 0"));
        query.addBindValue(learner.id);
        if (!query.exec())
            return failed(query);
    }
    if (!db.commit()) {
        lastError_ = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool RecordStore::replaceFetched(QSqlDatabase db, const QString &learnerId, const FetchedHistory &history,
                                 QString *error, FetchedPart part)
{
    // Copied into the one-learner list the merge takes; a learner's history
    // is small beside the writes that follow.
    std::vector<QString> absent;
    if (!mergeFetched(db, {FetchedLearner{learnerId, history, true}}, error, part, &absent))
        return false;
    if (absent.empty())
        return true;
    if (error)
        *error = QStringLiteral("the learner %1 is not in the record").arg(learnerId);
    return false;
}

bool RecordStore::readOnServer(QSqlDatabase db, const QStringList &learnerIds, bool answersToo,
                               std::map<QString, OnServer> &held, QString *error)
{
    held.clear();
    QSqlQuery runs(db);
    runs.setForwardOnly(true);
    runs.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(started_at), 0), MAX(started_at) FROM runs "
                                "WHERE learner_id = ? AND (fetched = 1 OR start_sent = 1)"));
    QSqlQuery open(db);
    open.setForwardOnly(true);
    open.prepare(QStringLiteral("SELECT uuid FROM runs WHERE learner_id = ? AND fetched = 1 AND ended_at IS NULL"));
    QSqlQuery answers(db);
    answers.setForwardOnly(true);
    answers.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(answered_at), 0), MAX(answered_at) FROM answers "
                                   "WHERE learner_id = ? AND (fetched = 1 OR sent = 1)"));
    const auto failed = [&](const QSqlQuery &query) {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    for (const QString &id : learnerIds) {
        OnServer &learner = held[id];
        runs.addBindValue(id);
        if (!runs.exec() || !runs.next())
            return failed(runs);
        learner.runs = runs.value(0).toLongLong();
        learner.starts = runs.value(1).toLongLong();
        learner.lastStart = timeFrom(runs.value(2));
        runs.finish();
        open.addBindValue(id);
        if (!open.exec())
            return failed(open);
        while (open.next())
            learner.openRuns << open.value(0).toString();
        open.finish();
        if (!answersToo)
            continue;
        answers.addBindValue(id);
        if (!answers.exec() || !answers.next())
            return failed(answers);
        learner.answers = answers.value(0).toLongLong();
        learner.answerTimes = answers.value(1).toLongLong();
        learner.lastAnswer = timeFrom(answers.value(2));
        answers.finish();
    }
    return true;
}

bool RecordStore::mergeFetched(QSqlDatabase db, const std::vector<FetchedLearner> &learners, QString *error,
                               FetchedPart part, std::vector<QString> *absent)
{
    if (absent)
        absent->clear();
    // All of it in one transaction: each page of the indexes is written once
    // however many learners come, which is most of what a class costs.
    FetchedWriter writer(db, part);
    if (!writer.begin(error))
        return false;
    for (const FetchedLearner &learner : learners) {
        bool gone = false;
        if (!writer.add(learner, error, &gone))
            return false;
        if (gone && absent)
            absent->push_back(learner.learnerId);
    }
    return writer.commit(error);
}

RecordStore::FetchedWriter::FetchedWriter(QSqlDatabase db, FetchedPart part)
    : db_(db),
      answersToo_(part == FetchedPart::RunsAndAnswers),
      query_(db),
      here_(db),
      insertRun_(db),
      insertAnswer_(db)
{}

RecordStore::FetchedWriter::~FetchedWriter()
{
    if (open_) {
        query_.finish();
        db_.rollback();
    }
}

bool RecordStore::FetchedWriter::failed(const QSqlError &why, QString *error)
{
    if (error)
        *error = why.text();
    if (open_) {
        query_.finish();
        db_.rollback();
        open_ = false;
    }
    return false;
}

bool RecordStore::FetchedWriter::begin(QString *error)
{
    if (!db_.transaction()) {
        if (error)
            *error = db_.lastError().text();
        return false;
    }
    open_ = true;
    // A learner removed here since the fetch began is left out.
    if (!here_.prepare(QStringLiteral("SELECT 1 FROM learners WHERE id = ?")))
        return failed(here_.lastError(), error);
    // A row this computer keeps itself is the same row: its own copy stays.
    // Fetched rows count as on the server, so the sender never sends them.
    // Rows are never changed on the server, but a run's end comes after its
    // start.
    if (!insertRun_.prepare(QStringLiteral(
            "INSERT INTO runs(mode, lesson_key, lesson_title, started_at, ended_at, asked, right_count, score, "
            "outcome, "
            "uuid, learner_id, start_sent, end_sent, fetched) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 1) "
            "ON CONFLICT(uuid) DO UPDATE SET ended_at = excluded.ended_at, asked = excluded.asked, "
            "right_count = excluded.right_count, score = excluded.score, outcome = excluded.outcome "
            "WHERE runs.fetched = 1 AND runs.outcome != excluded.outcome")))
        return failed(insertRun_.lastError(), error);
    // An answer goes under its run as this record numbers it, fetched or own.
    if (!insertAnswer_.prepare(QStringLiteral(
            "INSERT INTO answers(run_id, lesson_key, spelling, kind, answered_at, uuid, learner_id, sent, fetched) "
            "SELECT id, ?, ?, ?, ?, ?, ?, 1, 1 FROM runs WHERE uuid = ? AND learner_id = ? "
            "ON CONFLICT(uuid) DO NOTHING")))
        return failed(insertAnswer_.lastError(), error);
    return true;
}

bool RecordStore::FetchedWriter::dropGone(const QString &learnerId, const char *table, const QSet<QString> &incoming)
{
    query_.prepare(
        QStringLiteral("SELECT id, uuid FROM %1 WHERE fetched = 1 AND learner_id = ?").arg(QLatin1String(table)));
    query_.addBindValue(learnerId);
    if (!query_.exec())
        return false;
    QVariantList gone;
    while (query_.next()) {
        if (!incoming.contains(query_.value(1).toString()))
            gone << query_.value(0);
    }
    query_.finish();
    for (const QVariant &id : std::as_const(gone)) {
        if (QLatin1String(table) == QLatin1String("runs")) {
            query_.prepare(QStringLiteral("DELETE FROM answers WHERE run_id = ? AND fetched = 1"));
            query_.addBindValue(id);
            if (!query_.exec())
                return false;
        }
        query_.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(table)));
        query_.addBindValue(id);
        if (!query_.exec())
            return false;
    }
    return true;
}

bool RecordStore::FetchedWriter::add(const FetchedLearner &learner, QString *error, bool *absent)
{
    if (absent)
        *absent = false;
    if (!open_) {
        if (error)
            *error = QStringLiteral("the record's transaction is not open");
        return false;
    }
    const QString &learnerId = learner.learnerId;
    const FetchedHistory &history = learner.history;
    here_.addBindValue(learnerId);
    if (!here_.exec())
        return failed(here_.lastError(), error);
    const bool kept = here_.next();
    here_.finish();
    if (!kept) {
        if (absent)
            *absent = true;
        return true;
    }
    // The server's word on a whole history is the whole of it, a teacher's
    // removal included.
    if (learner.whole) {
        QSet<QString> runUuids;
        runUuids.reserve(static_cast<qsizetype>(history.runs.size()));
        for (const FetchedRun &run : history.runs)
            runUuids.insert(run.uuid);
        if (!dropGone(learnerId, "runs", runUuids))
            return failed(query_.lastError(), error);
        if (answersToo_) {
            QSet<QString> answerUuids;
            answerUuids.reserve(static_cast<qsizetype>(history.answers.size()));
            for (const FetchedAnswer &answer : history.answers)
                answerUuids.insert(answer.uuid);
            if (!dropGone(learnerId, "answers", answerUuids))
                return failed(query_.lastError(), error);
        }
    }
    for (const FetchedRun &run : history.runs) {
        insertRun_.addBindValue(run.row.mode);
        insertRun_.addBindValue(run.row.lessonKey);
        insertRun_.addBindValue(run.row.lessonTitle);
        insertRun_.addBindValue(timeValue(run.row.startedAt));
        insertRun_.addBindValue(timeValue(run.row.endedAt));
        insertRun_.addBindValue(run.row.asked);
        insertRun_.addBindValue(run.row.right);
        insertRun_.addBindValue(scoreValue(run.row.score));
        insertRun_.addBindValue(static_cast<int>(run.row.outcome));
        insertRun_.addBindValue(run.uuid);
        insertRun_.addBindValue(learnerId);
        if (!insertRun_.exec())
            return failed(insertRun_.lastError(), error);
    }
    if (!answersToo_)
        return true;
    for (const FetchedAnswer &answer : history.answers) {
        insertAnswer_.addBindValue(answer.row.lessonKey);
        insertAnswer_.addBindValue(answer.row.spelling);
        insertAnswer_.addBindValue(static_cast<int>(answer.row.kind));
        insertAnswer_.addBindValue(timeValue(answer.row.at));
        insertAnswer_.addBindValue(answer.uuid);
        insertAnswer_.addBindValue(learnerId);
        insertAnswer_.addBindValue(answer.runUuid);
        insertAnswer_.addBindValue(learnerId);
        if (!insertAnswer_.exec())
            return failed(insertAnswer_.lastError(), error);
    }
    return true;
}

bool RecordStore::FetchedWriter::commit(QString *error)
{
    if (!open_) {
        if (error)
            *error = QStringLiteral("the record's transaction is not open");
        return false;
    }
    here_.finish();
    insertRun_.finish();
    insertAnswer_.finish();
    if (!db_.commit())
        return failed(db_.lastError(), error);
    open_ = false;
    return true;
}

bool RecordStore::keepAccounts(QSqlDatabase db, const std::vector<Learner> &accounts, QString *error)
{
    Transaction transaction(db, error);
    if (!transaction.isOpen())
        return false;
    QSqlQuery &query = transaction.query;
    QSet<QString> onServer;
    // A learner of this record under the same id (its own default learner,
    // sent under its account) stays what it is.
    query.prepare(
        QStringLiteral("INSERT INTO learners(id, name, account, hidden, is_default) VALUES(?, ?, ?, 0, 0) "
                       "ON CONFLICT(id) DO UPDATE SET name = excluded.name, account = excluded.account, hidden = 0 "
                       "WHERE is_default = 0 AND account IS NOT NULL"));
    for (const Learner &learner : accounts) {
        if (learner.account.isEmpty())
            continue;
        onServer.insert(learner.id);
        query.addBindValue(learner.id);
        query.addBindValue(learner.account);
        query.addBindValue(learner.account);
        if (!query.exec())
            return transaction.failed(query.lastError());
    }
    // One the server no longer has was removed there: what was fetched of
    // them goes too.
    if (!query.exec(QStringLiteral("SELECT id FROM learners WHERE account IS NOT NULL AND is_default = 0")))
        return transaction.failed(query.lastError());
    QStringList gone;
    while (query.next()) {
        if (!onServer.contains(query.value(0).toString()))
            gone << query.value(0).toString();
    }
    query.finish();
    // Rows this computer kept of them itself (none, but for a record
    // copied from elsewhere) keep them, hidden.
    const char *const steps[] = {"DELETE FROM answers WHERE learner_id = ? AND fetched = 1",
                                 "DELETE FROM runs WHERE learner_id = ? AND fetched = 1",
                                 "UPDATE learners SET hidden = 1 WHERE id = ?",
                                 "DELETE FROM learners WHERE id = ? "
                                 "AND NOT EXISTS (SELECT 1 FROM runs WHERE learner_id = learners.id) "
                                 "AND NOT EXISTS (SELECT 1 FROM answers WHERE learner_id = learners.id)"};
    for (const QString &id : std::as_const(gone)) {
        for (const char *step : steps) {
            query.prepare(QString::fromLatin1(step));
            query.addBindValue(id);
            if (!query.exec())
                return transaction.failed(query.lastError());
        }
    }
    return transaction.commit();
}

bool RecordStore::keepRoster(QSqlDatabase db, const std::vector<Learner> &roster, QString *error)
{
    Transaction transaction(db, error);
    if (!transaction.isOpen())
        return false;
    QSqlQuery &query = transaction.query;
    // Every learner is hidden first, then those of the roster shown again;
    // other computers' default learners are no roster's.
    if (!query.exec(QStringLiteral("UPDATE learners SET hidden = 1 WHERE is_default = 0 AND account IS NULL")))
        return transaction.failed(query.lastError());
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    query.prepare(QStringLiteral(
        "INSERT INTO learners(id, roster_id, class_name, grade, number, name, kana, hidden, is_default) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, 0, 0) ON CONFLICT(id) DO UPDATE SET roster_id = excluded.roster_id, "
        "class_name = excluded.class_name, grade = excluded.grade, number = excluded.number, name = excluded.name, "
        "kana = excluded.kana, hidden = 0 WHERE is_default = 0"));
    for (const Learner &learner : roster) {
        query.addBindValue(learner.id);
        query.addBindValue(learner.rosterId.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                      : QVariant(learner.rosterId));
        query.addBindValue(text(learner.className));
        query.addBindValue(text(learner.grade));
        query.addBindValue(learner.number);
        query.addBindValue(text(learner.name));
        query.addBindValue(text(learner.kana));
        if (!query.exec())
            return transaction.failed(query.lastError());
    }
    return transaction.commit();
}

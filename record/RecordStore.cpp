#include "record/RecordStore.h"

#include "record/RecordLog.h"
#include "core/MenuTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimeZone>
#include <QSet>
#include <QVariant>
#include <map>

namespace {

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
    }
    return renewed ? Opened::Renewed : Opened::Ready;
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
    query.prepare(QStringLiteral("INSERT INTO runs(mode, lesson_key, lesson_title, started_at, outcome) "
                                 "VALUES(?, ?, ?, ?, 0)"));
    query.addBindValue(run.mode);
    query.addBindValue(run.lessonKey);
    query.addBindValue(run.lessonTitle);
    query.addBindValue(timeValue(run.startedAt));
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return std::nullopt;
    }
    return query.lastInsertId().toLongLong();
}

bool RecordStore::addAnswer(const AnswerRow &answer)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO answers(run_id, lesson_key, spelling, kind, answered_at) "
                                 "VALUES(?, ?, ?, ?, ?)"));
    query.addBindValue(answer.runId);
    query.addBindValue(answer.lessonKey);
    query.addBindValue(answer.spelling);
    query.addBindValue(static_cast<int>(answer.kind));
    query.addBindValue(timeValue(answer.at));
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

bool RecordStore::clear()
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    if (!exec(QStringLiteral("DELETE FROM answers")) || !exec(QStringLiteral("DELETE FROM runs"))) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        lastError_ = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

std::vector<RunRow> RecordStore::runs(bool *ok)
{
    std::vector<RunRow> rows;
    if (ok)
        *ok = false;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, mode, lesson_key, lesson_title, started_at, ended_at, asked, "
                                   "right_count, score, outcome FROM runs ORDER BY started_at, id"))) {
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
        rows.push_back(row);
    }
    return rows;
}

std::vector<WeakWords::History> RecordStore::histories()
{
    // One pass in the index's order, a word's answers together; a word
    // never answered wrong is dropped as soon as its answers are read.
    std::vector<WeakWords::History> result;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT lesson_key, spelling, kind, answered_at FROM answers "
                                   "WHERE kind IN (0, 1) ORDER BY lesson_key, spelling"))) {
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

std::vector<AnswerRow> RecordStore::answers()
{
    std::vector<AnswerRow> rows;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT run_id, lesson_key, spelling, kind, answered_at FROM answers ORDER BY id"))) {
        readFailed("answers", query);
        return rows;
    }
    while (query.next())
        rows.push_back(AnswerRow{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                                 static_cast<AnswerKind>(query.value(3).toInt()), timeFrom(query.value(4))});
    return rows;
}

#pragma once
// The record's database file: one SQLite file per user account. A store is
// one connection, used on the thread that made it. Opening checks the file
// and brings its schema up to date; a damaged file is moved aside, a file of
// a newer program is left alone.

#include "record/Summary.h"
#include "record/WeakWords.h"
#include "core/LessonCatalogue.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace RecordSchema {
// PRAGMA user_version of a record this program writes.
constexpr int kVersion = 2;
}  // namespace RecordSchema

// How an answer is kept.
enum class AnswerKind { Wrong = 0, Right = 1, Copied = 2, Seen = 3 };

struct AnswerRow {
    qint64 runId = 0;
    QString lessonKey;
    QString spelling;
    AnswerKind kind = AnswerKind::Wrong;
    QDateTime at;
};

struct StoreOptions {
    // Caps the file at this many pages, as a full disk would (tests).
    std::optional<int> maxPageCount;
    // Milliseconds a write waits for another program's write to finish.
    int busyTimeoutMs = 5000;
    // Opens the file only to read (the record window's connection).
    bool readOnly = false;
};

class RecordStore {
public:
    enum class Opened {
        Ready,       // readable and writable, schema current
        Renewed,     // the old file was damaged, moved aside; a fresh record
        Newer,       // written by a newer program: left alone, not used
        Unwritable,  // cannot be created or written (read-only folder, full disk)
    };

    RecordStore(const QString &path, const QString &connectionName, StoreOptions options = {});
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // The own lists stored now, for open(): a record of schema 1 kept them
    // under their slots' names and is moved over to their ids as it is
    // brought up to date.
    void setOwnLists(std::vector<OwnListKey> lists) { ownLists_ = std::move(lists); }
    Opened open();
    bool isOpen() const;
    // Where a damaged file was moved (Renewed).
    QString movedTo() const { return movedTo_; }
    // "wal" or "delete": the journal the file ended up with.
    QString journalMode() const { return journalMode_; }

    // Each write is one short transaction; false when it could not be kept.
    std::optional<qint64> startRun(const RunRow &run);
    bool addAnswer(const AnswerRow &answer);
    bool endRun(const RunRow &run);
    bool clear();

    // ok, when given, is set false where the runs could not be read (the
    // reason in lastError()); an empty record reads as true.
    std::vector<RunRow> runs(bool *ok = nullptr);
    // Right and wrong answers of every word that was ever answered wrong.
    std::vector<WeakWords::History> histories();
    std::vector<AnswerRow> answers();

    QSqlDatabase database() const;
    // Why the last step that failed did (the database's or the folder's own
    // words); the caller that gives up on it logs it.
    QString lastError() const { return lastError_; }

    // Brings a file of any earlier schema version up to kVersion in one
    // transaction, with foreign keys off (they cannot be switched inside
    // one); the caller turns them on afterwards. ownLists: the own lists
    // stored now, whose runs and answers go over to their ids. False, with
    // the reason in error, when it could not.
    static bool migrate(QSqlDatabase &db, int fromVersion, const std::vector<OwnListKey> &ownLists,
                        QString *error = nullptr);

private:
    bool connect();
    void disconnect();
    bool damaged();
    void moveAside();
    bool exec(const QString &sql);
    void setup(const QString &sql, QStringList &failures);
    void readFailed(const char *what, const QSqlQuery &query);

    QString path_;
    QString name_;
    StoreOptions options_;
    QString movedTo_;
    QString journalMode_;
    QString lastError_;
    std::vector<OwnListKey> ownLists_;
};

// The record's file in the user's data folder.
QString defaultRecordPath();

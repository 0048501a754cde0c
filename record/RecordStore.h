#pragma once
// The record's database file: one SQLite file per user account. A store is
// one connection, used on the thread that made it. Opening checks the file
// and brings its schema up to date; a damaged file is moved aside, a file of
// a newer program is left alone.

#include "record/Learner.h"
#include "record/RosterMatch.h"
#include "record/Summary.h"
#include "record/WeakWords.h"
#include "core/LessonCatalogue.h"

#include <QDateTime>
#include <QLockFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace RecordSchema {
// PRAGMA user_version of a record this program writes.
constexpr int kVersion = 5;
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

// A learner's history as the school's server gives it: their runs and
// answers from every computer, each under its UUID.
struct FetchedRun {
    QString uuid;
    RunRow row;  // id and learnerId unused
};
struct FetchedAnswer {
    QString uuid;
    QString runUuid;
    AnswerRow row;  // runId unused
};
struct FetchedHistory {
    std::vector<FetchedRun> runs;
    std::vector<FetchedAnswer> answers;
};
// One learner's history as fetched: the whole of it, or only what came to
// the server since an earlier fetch.
struct FetchedLearner {
    QString learnerId;
    FetchedHistory history;
    bool whole = true;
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
    // A run is kept under its learner (the default learner when it names
    // none), an answer under its run's learner; each gets a UUID.
    std::optional<qint64> startRun(const RunRow &run);
    bool addAnswer(const AnswerRow &answer);
    bool endRun(const RunRow &run);

    // The reads and the clearing are one learner's: learnerId, or the default
    // learner when it is empty. ok, when given, is set false where the runs
    // could not be read (the reason in lastError()); an empty record reads as
    // true.
    bool clear(const QString &learnerId = {});
    std::vector<RunRow> runs(const QString &learnerId = {}, bool *ok = nullptr);
    // Right and wrong answers of every word that was ever answered wrong.
    std::vector<WeakWords::History> histories(const QString &learnerId = {});
    std::vector<AnswerRow> answers(const QString &learnerId = {});

    // The program's session: the runs it starts name it, and a lock file
    // in sessionFolder() says it is under way. Opening closes, with the
    // outcome RunOutcome::Stopped, every run left open by a session no
    // program of this computer holds any longer (a program killed, a power
    // cut), so that its end is kept and sent; a record opened only to read
    // has no session and closes nothing.
    QString session() const { return session_; }
    QString sessionFolder() const;

    // The account's default learner, known once the record is open.
    QString defaultLearnerId() const { return defaultLearner_; }
    // Every learner kept, hidden ones too, the default learner first.
    std::vector<Learner> learners();
    // Adds a learner, given a fresh UUID when it has none; false when it
    // could not be kept.
    bool addLearner(Learner &learner);
    // Applies a roster's preview in one transaction: the matched learners
    // take what the roster says of them (and are shown again), the new ones
    // are added, the missing ones hidden; no run or answer changes hands.
    // False, with nothing changed, when it could not be kept.
    bool applyRoster(const RosterPreview &preview);

    // The teacher's steps on several learners, each in one transaction and
    // false, with nothing changed and the reason in lastError(), when it
    // could not be kept.
    // Deletes the learners with every run and answer of theirs; the default
    // learner is never deleted (their record is cleared instead). runs, when
    // given, is set to how many runs went.
    bool removeLearners(const QStringList &learnerIds, int *runs = nullptr);
    // Deletes every run and answer of the learners; the learners stay.
    bool clearLearners(const QStringList &learnerIds);
    // Which runs countRuns counts: every one kept (what removeLearners and
    // clearLearners delete), or only this computer's own, not those fetched
    // from the school's server (what giveRecords hands over).
    enum class RunsCounted { All, KeptHere };
    // How many runs the learners have; nothing when they could not be counted.
    std::optional<int> countRuns(const QStringList &learnerIds, RunsCounted counted = RunsCounted::All);
    // Every run and answer this computer keeps of one learner becomes
    // another's (the default learner's records given to a roster learner);
    // those fetched from the school's server stay whose the server says they
    // are. runs, when given, is set to how many runs changed hands. False
    // when either learner is not kept.
    bool giveRecords(const QString &fromLearnerId, const QString &toLearnerId, int *runs = nullptr);

    QSqlDatabase database() const;
    // Why the last step that failed did (the database's or the folder's own
    // words); the caller that gives up on it logs it.
    QString lastError() const { return lastError_; }

    // Puts a learner's history fetched from the school's server in place of
    // the one fetched before, in one transaction, on any connection to the
    // record (the sender's): what is no longer on the server goes, what is
    // new comes, a run whose end came since is brought up to date, the
    // rest is left as it is. Kept apart from this computer's own rows
    // (marked fetched), merged with them by UUID (a row kept here already
    // stays as it is), counted as on the server so that it is never sent;
    // the reads above give both. False, nothing changed, with the reason in
    // error, when it could not be kept or the learner is not in the record.
    // With RunsOnly the history holds no answers: the fetched answers of
    // the runs that stay are kept as they are.
    enum class FetchedPart { RunsAndAnswers, RunsOnly };
    static bool replaceFetched(QSqlDatabase db, const QString &learnerId, const FetchedHistory &history,
                               QString *error = nullptr, FetchedPart part = FetchedPart::RunsAndAnswers);
    // Several learners' histories in one transaction, as replaceFetched
    // puts one; a history that is not whole (what is new since an earlier
    // fetch) is only added, nothing of the learner's goes. A learner not in
    // the record is left out and named in absent, the others are kept.
    // What the record holds of a learner that is also on the school's
    // server (fetched from it or sent to it): how many runs and answers,
    // their times summed (milliseconds), the latest run's start and
    // answer's time (the answers only when asked: they are many more),
    // and the fetched runs still without an end. What a fetch of only what
    // is new starts from, and checks itself against: equal counts and sums
    // say the record holds the same rows as the server beyond reasonable
    // doubt.
    struct OnServer {
        qint64 runs = 0;
        qint64 starts = 0;
        qint64 answers = 0;
        qint64 answerTimes = 0;
        QDateTime lastStart;
        QDateTime lastAnswer;
        QStringList openRuns;  // UUIDs
    };
    static bool readOnServer(QSqlDatabase db, const QStringList &learnerIds, bool answersToo,
                             std::map<QString, OnServer> &held, QString *error = nullptr);
    static bool mergeFetched(QSqlDatabase db, const std::vector<FetchedLearner> &learners, QString *error = nullptr,
                             FetchedPart part = FetchedPart::RunsAndAnswers, std::vector<QString> *absent = nullptr);
    // The same a learner at a time, so that what has come is kept while
    // the rest is still on its way: one transaction, rolled back unless
    // committed. After a false, with the reason in error, nothing is kept.
    class FetchedWriter {
    public:
        FetchedWriter(QSqlDatabase db, FetchedPart part);
        ~FetchedWriter();
        FetchedWriter(const FetchedWriter &) = delete;
        FetchedWriter &operator=(const FetchedWriter &) = delete;

        bool begin(QString *error);
        // absent: the learner is not in the record, and was left out.
        bool add(const FetchedLearner &learner, QString *error, bool *absent = nullptr);
        bool commit(QString *error);

    private:
        bool failed(const QSqlError &why, QString *error);
        // What was fetched of the learner before and is not among the
        // UUIDs now goes (a run with its answers).
        bool dropGone(const QString &learnerId, const char *table, const QSet<QString> &incoming);

        QSqlDatabase db_;
        bool answersToo_;
        bool open_ = false;
        QSqlQuery query_;
        QSqlQuery here_;
        QSqlQuery insertRun_;
        QSqlQuery insertAnswer_;
    };

    // Keeps the roster the school's server gave, on any connection to the
    // record (the sender's), in one transaction: its learners under the
    // server's UUIDs take what it says of them and are shown, the others
    // but the default learner are hidden (their runs stay theirs). The
    // learners kept are the roster a start reads while the server is away.
    static bool keepRoster(QSqlDatabase db, const std::vector<Learner> &roster, QString *error = nullptr);
    // Keeps the other computers' default learners the server has (each with
    // its account), in one transaction: they are added or renamed; one the
    // server no longer has goes, with what was fetched of them. This
    // computer's own default learner is left as it is.
    static bool keepAccounts(QSqlDatabase db, const std::vector<Learner> &accounts, QString *error = nullptr);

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
    QString learnerOrDefault(const QString &learnerId) const;
    void takeSession();
    int closeLeftRuns();

    QString path_;
    QString name_;
    StoreOptions options_;
    QString movedTo_;
    QString journalMode_;
    QString lastError_;
    std::vector<OwnListKey> ownLists_;
    QString defaultLearner_;
    QString session_;
    std::unique_ptr<QLockFile> sessionLock_;
};

// The record's file in the user's data folder.
QString defaultRecordPath();

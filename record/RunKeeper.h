#pragma once
// The keeper of the learner's runs: what the screens report (RunLog) goes
// through the writer, off the interface thread, into the record file; it
// keeps the summaries the tooltips read, ranks the weak words, clears the
// record and composes the lesson of weak words from the lessons as the
// catalogue gives them now. It shows nothing: what the learner should be
// told (a damaged file renewed, a newer program's file, a record that cannot
// be written) it reports through notice(), and every failure is logged
// through lcRecord. It is opened after the first window shows; until then
// reports wait in the writer's queue and nothing is lost.

#include "record/RecordStore.h"
#include "record/Summary.h"
#include "record/WeakWords.h"
#include "core/RunLog.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

class LessonCatalogue;
class RecordWriter;

class RunKeeper final : public QObject, public RunLog {
    Q_OBJECT

public:
    enum class Stage {
        Closed,     // not opened yet
        Opening,    // the writer is checking the file
        Recording,  // open: runs are kept
        Off,        // this run keeps nothing (a newer program's file, a folder that cannot be written)
    };
    // What the learner should be told, once each.
    enum class Notice {
        Renewed,     // detail: where the damaged file was moved
        Newer,       // a newer program's file, left alone
        Unwritable,  // detail: why the record cannot be written
    };

    // The catalogue gives the words of recorded lessons and outlives the keeper.
    explicit RunKeeper(const LessonCatalogue &catalogue, const QString &path = defaultRecordPath(),
                       StoreOptions options = {});
    ~RunKeeper() override;

    // Starts opening the file on the writer's thread and returns at once.
    void open();
    Stage stage() const { return stage_; }
    RecordStore::Opened openResult() const { return openResult_; }
    // Waits until every report given so far is written.
    void flush();

    // RunLog
    void runStarted(int modeCode, const LessonState &lesson) override;
    void answered(const QString &spelling, Answer answer) override;
    void runFinished(std::optional<int> score) override;
    void runLeft(Leave how) override;

    // The learner whose runs are kept and read from now on (empty: the
    // default learner, as without a roster). The summaries become theirs
    // once the writer has read them; a run under way stays its learner's.
    void setLearner(const QString &learnerId);
    QString learnerId() const { return learnerId_; }
    // Reads the learner's summaries again, as after their history from other
    // computers was put in the record; the reads that follow give it too.
    void reread();

    QString path() const { return path_; }
    const Summaries &summaries() const { return summaries_; }
    // A lesson button's tooltip line for the mode; empty until the record is open.
    QString toolTip(const QString &lessonKey, int modeCode) const;
    // Why the record cannot be written (the database's or the folder's own
    // words); empty while it can.
    QString writeProblem() const { return writeProblem_; }

    // The meaning a word has in its lesson now. The lookup reads each lesson
    // once, for a table of many words.
    std::optional<QString> meaningOf(const QString &key, const QString &spelling) const;
    WeakWords::MeaningOf meaningLookup() const;

    // The lesson of the weakest words, with the folders of the own lists'
    // recordings its words need. The words' own lessons are remembered, so
    // that the next run of the weak-words lesson counts each answer there.
    struct WeakLesson {
        std::vector<WordEntry> words;
        QStringList soundFolders;
    };
    WeakLesson prepareWeakLesson(const std::vector<WeakWords::Ranked> &ranked);

    // Ranks the weak words (of the learner given, else of the chosen
    // learner) on the writer's thread, off the interface; done is called on
    // the interface thread, unless context is gone by then. False when the
    // record is not open for that.
    bool rankWeakWords(QObject *context, std::function<void(std::vector<WeakWords::Ranked>)> done,
                       const std::optional<QString> &learnerId = std::nullopt);
    // Deletes every run and answer on the writer's thread; done(true) on the
    // interface thread once it is done, done(false) when it failed. False,
    // and done never called, when the record is not open for that.
    bool clearRecord(QObject *context, std::function<void(bool)> done);

    // Runs job(RecordStore &) on the writer's thread with its connection,
    // after every report given before, off the interface; done(result) is
    // called on the interface thread, unless context is gone by then. For
    // reads and writes a window asks for (the teacher's overview, a roster
    // applied). False, and nothing run, when the record is not open for that.
    template <typename Job, typename Done>
    bool onWriter(QObject *context, Job job, Done done)
    {
        using Result = std::invoke_result_t<Job &, RecordStore &>;
        return postJob(context, [job = std::move(job), done = std::move(done)](RecordStore &store) mutable {
            auto result = std::make_shared<Result>(job(store));
            return std::function<void()>([done, result] { done(std::move(*result)); });
        });
    }

    // Reads the chosen learner's summaries again (their record was changed
    // from outside the runs: cleared, given records).
    void reloadSummaries();

    // Reads every learner kept (the default learner and hidden ones too) on
    // the writer's thread; done is called on the interface thread, unless
    // context is gone by then. False, and done never called, when the
    // record is not open for that.
    bool readLearners(QObject *context, std::function<void(std::vector<Learner>)> done);

    // Tells the windows that show learners (the chooser, the learner's menu,
    // the teacher's windows) that the learners kept have changed: a roster
    // read, learners removed.
    void announceLearnersChanged() { emit learnersChanged(); }

signals:
    // The record is open, or known to be off.
    void opened();
    void learnersChanged();
    // Another learner was chosen (empty: the default learner).
    void learnerChanged(const QString &learnerId);
    void notice(RunKeeper::Notice notice, const QString &detail);

private:
    struct OpenRun {
        int token = 0;
        RunRow row;
        bool weak = false;
        QSet<QString> asked;
        QSet<QString> right;
    };

    void openedAs(RecordStore::Opened result, const QString &movedTo, const QString &error, const Summaries &summaries);
    void endRun(RunOutcome outcome, std::optional<int> score);
    // A job that writes; a failure comes back to writeFailed with its reason.
    void postWrite(std::function<bool(RecordStore &)> write);
    // A job whose result comes back as a step to run on the interface thread.
    bool postJob(QObject *context, std::function<std::function<void()>(RecordStore &)> job);
    void readSummaries(const QString &learnerId);
    void writeFailed(const QString &reason);
    bool writing() const { return stage_ == Stage::Opening || stage_ == Stage::Recording; }

    const LessonCatalogue &catalogue_;
    QString path_;
    StoreOptions options_;
    std::unique_ptr<RecordWriter> writer_;
    // Row ids of the runs started, by the token the interface gave them;
    // touched on the writer's thread only.
    std::shared_ptr<std::unordered_map<int, qint64>> runIds_ = std::make_shared<std::unordered_map<int, qint64>>();
    Stage stage_ = Stage::Closed;
    RecordStore::Opened openResult_ = RecordStore::Opened::Ready;
    Summaries summaries_;
    // Runs ended before the record was open, added once its summaries come.
    std::vector<RunRow> endedWhileOpening_;
    // Runs ended while a chosen learner's summaries are read, added once they come.
    bool readingLearner_ = false;
    std::vector<RunRow> endedWhileReading_;
    std::optional<OpenRun> run_;
    int nextToken_ = 1;
    // For a lesson of weak words: the lesson each spelling came from.
    QHash<QString, QString> weakOrigins_;
    QString writeProblem_;
    QString lastLoggedWriteError_;
    QString learnerId_;
};

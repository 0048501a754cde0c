#pragma once
// The learner's record as the program uses it: it keeps what the screens
// report (through the writer, off the interface thread), puts "記録(&R)" on
// the menu bar, and gives the lesson buttons their tooltips. It is opened
// after the first window shows; until it is open there are no tooltips and
// nothing is lost (reports wait in the writer's queue).

#include "record/RecordStore.h"
#include "record/Summary.h"
#include "record/WeakWords.h"
#include "frame/MenuAddition.h"
#include "core/RunLog.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class Alerts;
class RecordWriter;
class RecordWindow;

class Recorder final : public QObject, public RunLog, public MenuAddition {
public:
    enum class Stage {
        Closed,     // not opened yet
        Opening,    // the writer is checking the file
        Recording,  // open: runs are kept
        Off,        // this run keeps nothing (a newer program's file, a folder that cannot be written)
    };

    // appDir holds Data/, where the meanings of recorded words are read.
    Recorder(Alerts &alerts, const QString &appDir, const QString &path = defaultRecordPath(),
             StoreOptions options = {});
    ~Recorder() override;

    // Starts opening the file on the writer's thread and returns at once.
    void open();
    Stage stage() const { return stage_; }
    // Waits until every report given so far is written.
    void flush();
    // Called once the record is open (or known to be off); tests wait on it.
    std::function<void()> onOpened;

    // RunLog
    void runStarted(int modeCode, const LessonState &lesson) override;
    void answered(const QString &spelling, Answer answer) override;
    void runFinished(std::optional<int> score) override;
    void runLeft(Leave how) override;

    // MenuAddition
    void addMenu(QMenuBar &bar, MenuHost &host) override;
    QString lessonToolTip(const QString &lessonKey, int modeCode) const override;

    // What the record window shows and does.
    QString path() const { return path_; }
    // The folder of the program, its Data/ and its modules.
    QString programDir() const { return appDir_; }
    const Summaries &summaries() const { return summaries_; }
    // Where the words of lessons other than the 22 (a teacher's own lists)
    // are read from; the program's assembly sets it.
    using OtherLessons = std::function<std::vector<WordEntry>(const QString &key)>;
    void setOtherLessons(OtherLessons source) { otherLessons_ = std::move(source); }
    // The folder of such a lesson's own recordings ("…/"), empty when it has
    // none: the lesson of weak words plays their words from there.
    using OtherSoundFolders = std::function<QString(const QString &key)>;
    void setOtherSoundFolders(OtherSoundFolders source) { otherSoundFolders_ = std::move(source); }
    // The words of a lesson as it is now; empty when it cannot be read.
    std::vector<WordEntry> lessonWords(const QString &key);
    std::optional<QString> meaningOf(const QString &key, const QString &spelling);
    // Opens the lesson of weak words in the mode chosen on the menu; false,
    // with the learner told why, when nothing was opened.
    bool practiseWeakWords(MenuHost &host, const std::vector<WeakWords::Ranked> &ranked);
    // Ranks the weak words on the writer's thread, off the interface; done
    // is called on the interface thread, unless context is gone by then.
    // False when the record is not open for that.
    bool rankWeakWords(QObject *context, std::function<void(std::vector<WeakWords::Ranked>)> done);
    // Deletes every run and answer; waits until it is done.
    bool clearRecord();
    // Opens the record window over the menu.
    void showWindow(MenuHost &host);
    Alerts &alerts() { return alerts_; }

private:
    struct OpenRun {
        int token = 0;
        RunRow row;
        bool weak = false;
        QSet<QString> asked;
        QSet<QString> right;
    };

    void opened(RecordStore::Opened result, const QString &movedTo, const Summaries &summaries);
    void endRun(RunOutcome outcome, std::optional<int> score);
    void writeFailed();
    void notify(const QString &text);
    void showPendingNotice();
    bool writing() const { return stage_ == Stage::Opening || stage_ == Stage::Recording; }

    Alerts &alerts_;
    QString appDir_;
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
    std::optional<OpenRun> run_;
    int nextToken_ = 1;
    // For a lesson of weak words: the lesson each spelling came from.
    QHash<QString, QString> weakOrigins_;
    bool warnedUnwritable_ = false;
    QString pendingNotice_;
    QPointer<QWidget> menuWindow_;
    std::map<QString, std::vector<WordEntry>> lessonCache_;
    OtherLessons otherLessons_;
    OtherSoundFolders otherSoundFolders_;
};

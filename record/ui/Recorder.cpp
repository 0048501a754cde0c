/*
 * Keeps the learner's record for the screens that report through RunLog. Each report becomes a job
 * posted to the RecordWriter, which runs it against the RecordStore on its own thread, and any
 * result comes back to the interface thread through a queued invokeMethod guarded by a QPointer,
 * so a late reply to a destroyed receiver is dropped. Runs are known on the interface side by a
 * token, and runIds_ maps each token to the store's row id; only the posted jobs touch that map.
 * Summaries for tooltips are updated at once on the interface thread, while notices wait until the
 * menu window is visible.
 */
#include "record/ui/Recorder.h"

#include "record/ui/RecordWindow.h"
#include "record/RecordWriter.h"
#include "frame/Alerts.h"
#include "core/LessonFile.h"
#include "core/LessonState.h"
#include "core/MenuTables.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

namespace {

// writeFailed shows this at most once per Recorder, sharing warnedUnwritable_ with an Unwritable
// open; showWindow repeats it whenever the record is off and its file is missing.
const QString kUnwritableNotice =
    QStringLiteral("学習の記録を保存できません（書き込めない場所か、ディスクがいっぱいです）。\r"
                   "練習はこのまま続けられます。");
const QString kNewerNotice = QStringLiteral("学習の記録は新しい版の Wordmill で作られています。\r"
                                            "記録はそのまま残し、今回は記録しません。");
// %1 is filled with movedTo, the name the store gave the broken file.
const QString kRenewedNotice = QStringLiteral("学習の記録のファイルが壊れていたため、別の名前で残して、\r"
                                              "新しい記録を始めました。\r残したファイル：%1");

// Wrong, and any value the switch does not list, both give AnswerKind::Wrong.
AnswerKind kindOf(RunLog::Answer answer)
{
    switch (answer) {
    case RunLog::Answer::Right: return AnswerKind::Right;
    case RunLog::Answer::Copied: return AnswerKind::Copied;
    case RunLog::Answer::Seen: return AnswerKind::Seen;
    case RunLog::Answer::Wrong: break;
    }
    return AnswerKind::Wrong;
}

// A Leave value the switch does not list gives RunOutcome::Open; Finished is never produced here,
// since runFinished passes it directly.
RunOutcome outcomeOf(RunLog::Leave how)
{
    switch (how) {
    case RunLog::Leave::Return: return RunOutcome::Return;
    case RunLog::Leave::End: return RunOutcome::End;
    case RunLog::Leave::CloseBox: return RunOutcome::CloseBox;
    case RunLog::Leave::Signal: return RunOutcome::Signal;
    }
    return RunOutcome::Open;
}

} // namespace

Recorder::Recorder(Alerts &alerts, const QString &appDir, const QString &path, StoreOptions options)
    : alerts_(alerts), appDir_(appDir), path_(path), options_(options)
{
}

Recorder::~Recorder()
{
    // Every report still queued is written before the program goes.
    writer_.reset();
}

// Only the first call acts: stage_ leaves Closed here, and nothing shown sets it back. The
// summaries are computed inside the job, so the interface thread never scans the runs.
void Recorder::open()
{
    if (stage_ != Stage::Closed)
        return;
    stage_ = Stage::Opening;
    writer_ = std::make_unique<RecordWriter>(path_, options_);
    QPointer<Recorder> self(this);
    writer_->post([self](RecordStore &store) {
        const RecordStore::Opened result = store.open();
        Summaries summaries;
        if (result == RecordStore::Opened::Ready || result == RecordStore::Opened::Renewed)
            summaries = summarise(store.runs());
        const QString movedTo = store.movedTo();
        // The Recorder is the context, so the call is queued onto its thread; the inner check
        // covers a Recorder destroyed in between.
        QMetaObject::invokeMethod(self.data(), [self, result, movedTo, summaries] {
            if (self)
                self->opened(result, movedTo, summaries);
        }, Qt::QueuedConnection);
    });
}

void Recorder::opened(RecordStore::Opened result, const QString &movedTo, const Summaries &summaries)
{
    openResult_ = result;
    switch (result) {
    case RecordStore::Opened::Ready:
    case RecordStore::Opened::Renewed:
        stage_ = Stage::Recording;
        summaries_ = summaries;
        // Runs that ended during Opening were held back rather than summarised; they are added on
        // top of the store's summaries here. The open job was posted before their jobs, so
        // store.runs() cannot already hold them.
        for (const RunRow &run : endedWhileOpening_)
            addToSummaries(summaries_, run);
        if (result == RecordStore::Opened::Renewed)
            notify(kRenewedNotice.arg(movedTo));
        break;
    case RecordStore::Opened::Newer:
        stage_ = Stage::Off;
        notify(kNewerNotice);
        break;
    case RecordStore::Opened::Unwritable:
        stage_ = Stage::Off;
        warnedUnwritable_ = true;
        notify(kUnwritableNotice);
        break;
    }
    // Cleared in every outcome: when the record turns Off, the held runs are simply dropped.
    endedWhileOpening_.clear();
    if (onOpened)
        onOpened();
}

void Recorder::flush()
{
    if (writer_)
        writer_->flush();
}

void Recorder::writeFailed()
{
    if (warnedUnwritable_)
        return;
    warnedUnwritable_ = true;
    notify(kUnwritableNotice);
}

// Only the latest notice is kept, so a second one before the first is shown replaces it. Without a
// menu window yet, addMenu schedules the showing instead.
void Recorder::notify(const QString &text)
{
    // Told on the menu, never in the middle of an exercise.
    pendingNotice_ = text;
    if (menuWindow_)
        QTimer::singleShot(0, this, [this] { showPendingNotice(); });
}

// While the menu window is hidden, the notice stays pending until the next notify or addMenu.
void Recorder::showPendingNotice()
{
    if (pendingNotice_.isEmpty() || !menuWindow_ || !menuWindow_->isVisible())
        return;
    const QString text = pendingNotice_;
    pendingNotice_.clear();
    alerts_.message(text);
}

// A run still open is first ended as a Return, so at most one run is ever open.
void Recorder::runStarted(int modeCode, const LessonState &lesson)
{
    if (run_)
        runLeft(Leave::Return);
    // The program opens the record once the menu is on screen; a run begun
    // before that (only a program driven faster than any hand can click)
    // opens it here, so no run is lost.
    if (stage_ == Stage::Closed)
        open();
    // When the record is Off, run_ stays empty, so answered and endRun do nothing for this run.
    if (!writing())
        return;
    OpenRun run;
    run.token = nextToken_++;
    run.row.mode = modeCode;
    run.row.lessonKey = recordKey(lesson.LessonKey);
    run.row.lessonTitle = lessonDisplayName(run.row.lessonKey, lesson.LessonTitle);
    run.row.startedAt = QDateTime::currentDateTimeUtc();
    run.weak = run.row.lessonKey == WeakWords::lessonKey();
    run_ = run;

    QPointer<Recorder> self(this);
    // runIds_ is captured as the shared pointer, so every job sees the same map. If startRun
    // fails, no id is stored, and the answer and end jobs for that token return quietly.
    writer_->post([self, ids = runIds_, row = run.row, token = run.token](RecordStore &store) {
        if (!store.isOpen())
            return;
        if (const auto id = store.startRun(row))
            (*ids)[token] = *id;
        else
            QMetaObject::invokeMethod(self.data(), [self] { if (self) self->writeFailed(); }, Qt::QueuedConnection);
    });
}

void Recorder::answered(const QString &spelling, Answer answer)
{
    if (!run_)
        return;
    // These are sets, so a word answered twice counts once: "cat" wrong and then right gives asked
    // 1 and right 1.
    run_->asked.insert(spelling);
    if (answer == Answer::Right)
        run_->right.insert(spelling);
    AnswerRow row;
    // A word of the weak-words lesson is kept under the lesson it came
    // from, so practising it counts in its own history.
    row.lessonKey = run_->weak ? weakOrigins_.value(spelling, run_->row.lessonKey) : run_->row.lessonKey;
    row.spelling = spelling;
    row.kind = kindOf(answer);
    row.at = QDateTime::currentDateTimeUtc();
    QPointer<Recorder> self(this);
    // The job is mutable because it sets runId on its own copy of the row.
    writer_->post([self, ids = runIds_, row, token = run_->token](RecordStore &store) mutable {
        const auto id = ids->find(token);
        if (!store.isOpen() || id == ids->end())
            return;
        row.runId = id->second;
        if (!store.addAnswer(row))
            QMetaObject::invokeMethod(self.data(), [self] { if (self) self->writeFailed(); }, Qt::QueuedConnection);
    });
}

void Recorder::runFinished(std::optional<int> score)
{
    endRun(RunOutcome::Finished, score);
}

void Recorder::runLeft(Leave how)
{
    endRun(outcomeOf(how), std::nullopt);
}

// asked and right are derived from the distinct spellings. The summary changes here, before the
// write, so tooltips are current at once.
void Recorder::endRun(RunOutcome outcome, std::optional<int> score)
{
    if (!run_)
        return;
    RunRow row = run_->row;
    row.endedAt = QDateTime::currentDateTimeUtc();
    row.asked = static_cast<int>(run_->asked.size());
    row.right = static_cast<int>(run_->right.size());
    row.score = score;
    row.outcome = outcome;
    const int token = run_->token;
    run_.reset();

    if (stage_ == Stage::Recording)
        addToSummaries(summaries_, row);
    else
        endedWhileOpening_.push_back(row);
    QPointer<Recorder> self(this);
    writer_->post([self, ids = runIds_, row, token](RecordStore &store) mutable {
        const auto id = ids->find(token);
        if (!store.isOpen() || id == ids->end())
            return;
        row.id = id->second;
        // The token is erased because no later job refers to this run.
        ids->erase(id);
        if (!store.endRun(row))
            QMetaObject::invokeMethod(self.data(), [self] { if (self) self->writeFailed(); }, Qt::QueuedConnection);
    });
}

void Recorder::addMenu(QMenuBar &bar, MenuHost &host)
{
    menuWindow_ = host.menuWindow();
    QAction *action = bar.addAction(QStringLiteral("記録(&R)"));
    MenuHost *hostPointer = &host;
    connect(action, &QAction::triggered, this, [this, hostPointer] { showWindow(*hostPointer); });
    if (!pendingNotice_.isEmpty())
        QTimer::singleShot(0, this, [this] { showPendingNotice(); });
}

// The tooltip is empty unless the record is Recording. A lesson and mode with no runs passes
// nullptr to toolTipText.
QString Recorder::lessonToolTip(const QString &lessonKey, int modeCode) const
{
    if (stage_ != Stage::Recording)
        return {};
    const auto it = summaries_.find({recordKey(lessonKey), modeCode});
    return toolTipText(it == summaries_.end() ? nullptr : &it->second, modeCode);
}

// The cache also keeps an empty result for an unreadable file, so a failed read is not retried.
std::vector<WordEntry> Recorder::lessonWords(const QString &key)
{
    // Own lists can be replaced or removed while the program runs, so only
    // the shipped lessons are kept in memory.
    if (!lessonByKey(key))
        return otherLessons_ ? otherLessons_(key) : std::vector<WordEntry>();
    const auto cached = lessonCache_.find(key);
    if (cached != lessonCache_.end())
        return cached->second;
    std::vector<WordEntry> words;
    LessonRead read = readLessonFile(appDir_ + QStringLiteral("/Data/") + key + QStringLiteral(".dat"));
    if (!read.error)
        words = std::move(read.words);
    lessonCache_[key] = words;
    return words;
}

std::optional<QString> Recorder::meaningOf(const QString &key, const QString &spelling)
{
    // Returns the first entry whose spelling matches, and nullopt when none does or the lesson
    // cannot be read.
    for (const WordEntry &word : lessonWords(key)) {
        if (word.Spelling == spelling)
            return word.Meaning;
    }
    return std::nullopt;
}

bool Recorder::practiseWeakWords(MenuHost &host, const std::vector<WeakWords::Ranked> &ranked)
{
    const WeakWords::Composed lesson =
        WeakWords::compose(ranked, [this](const QString &key, const QString &spelling) { return meaningOf(key, spelling); });
    if (lesson.words.empty()) {
        alerts_.message(QStringLiteral("苦手な単語はまだありません。\r間違えた単語があると、ここで練習できます。"));
        return false;
    }
    QHash<QString, QString> origins;
    QStringList soundFolders;  // of the own lists the words come from
    // lesson.origins is indexed in step with lesson.words. A spelling that appears twice keeps the
    // origin inserted last.
    for (std::size_t i = 0; i < lesson.words.size(); ++i) {
        origins.insert(lesson.words[i].Spelling, lesson.origins[i]);
        if (!lessonByKey(lesson.origins[i]) && otherSoundFolders_) {
            const QString folder = otherSoundFolders_(lesson.origins[i]);
            if (!folder.isEmpty() && !soundFolders.contains(folder))
                soundFolders << folder;
        }
    }
    // Replaced before the lesson starts, so that answered() finds each word's origin during this
    // run.
    weakOrigins_ = origins;
    return host.startLesson(WeakWords::lessonKey(), WeakWords::lessonTitle(), lesson.words, soundFolders);
}

bool Recorder::rankWeakWords(QObject *context, std::function<void(std::vector<WeakWords::Ranked>)> done)
{
    if (stage_ != Stage::Recording)
        return false;
    QPointer<QObject> receiver(context);
    // When the store is not open, done is never called, although true was already returned.
    writer_->post([receiver, done = std::move(done)](RecordStore &store) {
        if (!store.isOpen())
            return;
        std::vector<WeakWords::Ranked> ranked = WeakWords::rank(store.histories(), QDateTime::currentDateTimeUtc());
        QMetaObject::invokeMethod(receiver.data(), [receiver, done, ranked = std::move(ranked)] {
            if (receiver)
                done(ranked);
        }, Qt::QueuedConnection);
    });
    return true;
}

bool Recorder::clearRecord()
{
    if (stage_ != Stage::Recording)
        return false;
    auto done = std::make_shared<bool>(false);
    // The shared bool is read only after flush(), which waits for this job. The summaries are
    // cleared only when the store reports success.
    writer_->post([done](RecordStore &store) { *done = store.isOpen() && store.clear(); });
    writer_->flush();
    if (*done)
        summaries_.clear();
    return *done;
}

void Recorder::showWindow(MenuHost &host)
{
    if (stage_ == Stage::Closed || stage_ == Stage::Opening) {
        alerts_.message(QStringLiteral("学習の記録を開いているところです。\r少し待ってから、もう一度どうぞ。"));
        return;
    }
    // Checked before Off, so a newer program's file gets its own message and not the unwritable
    // one.
    if (openResult_ == RecordStore::Opened::Newer) {
        alerts_.message(kNewerNotice);
        return;
    }
    if (stage_ == Stage::Off && !QFileInfo::exists(path_)) {
        alerts_.message(kUnwritableNotice);
        return;
    }
    // Everything written so far shows in the window.
    flush();
    auto *window = new RecordWindow(*this, host, host.menuWindow());
    // QDialog::open shows the window modal to the menu and returns at once; the window deletes
    // itself when it closes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

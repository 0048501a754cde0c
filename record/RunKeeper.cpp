/*
 * Connects the screens' run reports to the record file, which is reached only through jobs queued
 * on the writer's thread. Replies come back to the interface thread as queued calls guarded by
 * QPointer. Each run gets a token on the interface side. Only the writer thread fills runIds_ with
 * the row id that startRun returns. Later answers and the run's end find their row through that
 * token. The in-memory summaries are patched with runs that ended while the file was opening or
 * while a learner's summaries were being read, so those runs are not lost from the tooltips.
 */
#include "record/RunKeeper.h"

#include "record/RecordLog.h"
#include "record/RecordWriter.h"
#include "core/LessonCatalogue.h"
#include "core/LessonState.h"
#include "core/MenuTables.h"

#include <QPointer>
#include <algorithm>
#include <map>

namespace {

AnswerKind kindOf(RunLog::Answer answer)
{
    switch (answer) {
    case RunLog::Answer::Right:
        return AnswerKind::Right;
    case RunLog::Answer::Copied:
        return AnswerKind::Copied;
    case RunLog::Answer::Seen:
        return AnswerKind::Seen;
    case RunLog::Answer::Wrong:
        // Wrong and any value outside the three named ones both map to AnswerKind::Wrong.
        break;
    }
    return AnswerKind::Wrong;
}

RunOutcome outcomeOf(RunLog::Leave how)
{
    switch (how) {
    case RunLog::Leave::Return:
        return RunOutcome::Return;
    case RunLog::Leave::End:
        return RunOutcome::End;
    case RunLog::Leave::CloseBox:
        return RunOutcome::CloseBox;
    case RunLog::Leave::Signal:
        return RunOutcome::Signal;
    }
    // A Leave value outside the four handled gives RunOutcome::Open.
    return RunOutcome::Open;
}

QString reasonOf(const RecordStore &store)
{
    return store.lastError().isEmpty() ? QStringLiteral("unknown error") : store.lastError();
}

}  // namespace

RunKeeper::RunKeeper(const LessonCatalogue &catalogue, const QString &path, StoreOptions options)
    : catalogue_(catalogue),
      path_(path),
      options_(options)
{}

RunKeeper::~RunKeeper()
{
    // Every report still queued is written before the program goes.
    writer_.reset();
}

void RunKeeper::open()
{
    // Only the first call from Closed opens; a later call in any stage does nothing.
    if (stage_ != Stage::Closed)
        return;
    stage_ = Stage::Opening;
    writer_ = std::make_unique<RecordWriter>(path_, options_);
    // The job runs on the writer's thread, and the keeper may be destroyed before its reply
    // arrives, so the reply checks this guard first.
    QPointer<RunKeeper> self(this);
    // A record from before lists had ids is moved over to them as it opens.
    writer_->post([self, lists = catalogue_.ownLists(), learner = learnerId_](RecordStore &store) {
        store.setOwnLists(lists);
        const RecordStore::Opened result = store.open();
        Summaries summaries;
        // The summaries belong to the learner chosen when open() was called; a learner chosen
        // during Opening gets a read queued behind this job.
        if (result == RecordStore::Opened::Ready || result == RecordStore::Opened::Renewed)
            summaries = summarise(store.runs(learner));
        const QString movedTo = store.movedTo();
        const QString error = reasonOf(store);
        QMetaObject::invokeMethod(
            self.data(),
            [self, result, movedTo, error, summaries] {
                if (self)
                    self->openedAs(result, movedTo, error, summaries);
            },
            Qt::QueuedConnection);
    });
}

void RunKeeper::openedAs(RecordStore::Opened result, const QString &movedTo, const QString &error,
                         const Summaries &summaries)
{
    openResult_ = result;
    switch (result) {
    case RecordStore::Opened::Ready:
    case RecordStore::Opened::Renewed:
        stage_ = Stage::Recording;
        summaries_ = summaries;
        // Runs ended during Opening were posted after the open job, so the summaries it read lack
        // them.
        for (const RunRow &run : endedWhileOpening_)
            addToSummaries(summaries_, run);
        if (result == RecordStore::Opened::Renewed) {
            qCWarning(lcRecord) << "the record" << path_ << "was damaged; it was moved to" << movedTo
                                << "and a new record begun";
            emit notice(Notice::Renewed, movedTo);
        }
        break;
    case RecordStore::Opened::Newer:
        stage_ = Stage::Off;
        qCWarning(lcRecord) << "the record" << path_ << "was written by a newer version; nothing is kept this time";
        emit notice(Notice::Newer, QString());
        break;
    case RecordStore::Opened::Unwritable:
        stage_ = Stage::Off;
        writeProblem_ = error;
        qCWarning(lcRecord) << "the record" << path_ << "cannot be written; nothing is kept this time:" << error;
        emit notice(Notice::Unwritable, error);
        break;
    }
    // Cleared on every result, so with Newer or Unwritable the rows are simply dropped.
    endedWhileOpening_.clear();
    emit opened();
}

void RunKeeper::flush()
{
    if (writer_)
        writer_->flush();
}

void RunKeeper::postWrite(std::function<bool(RecordStore &)> write)
{
    QPointer<RunKeeper> self(this);
    writer_->post([self, write = std::move(write)](RecordStore &store) {
        // A job returns true when it wrote or had nothing to write; only false is sent back as a
        // failure.
        if (write(store))
            return;
        const QString reason = reasonOf(store);
        QMetaObject::invokeMethod(
            self.data(),
            [self, reason] {
                if (self)
                    self->writeFailed(reason);
            },
            Qt::QueuedConnection);
    });
}

void RunKeeper::writeFailed(const QString &reason)
{
    // A full disk fails every write after the first; each reason is logged once.
    if (reason != lastLoggedWriteError_) {
        lastLoggedWriteError_ = reason;
        qCWarning(lcRecord) << "a run could not be kept in the record" << path_ << ":" << reason;
    }
    // The notice goes out once: after the first failure, writeProblem_ stays set and later
    // failures are only logged.
    if (!writeProblem_.isEmpty())
        return;
    writeProblem_ = reason;
    emit notice(Notice::Unwritable, reason);
}

void RunKeeper::runStarted(int modeCode, const LessonState &lesson)
{
    // A run still open is ended as Return before the new one starts.
    if (run_)
        runLeft(Leave::Return);
    // The program opens the record once the menu is on screen; a run begun
    // before that (only a program driven faster than any hand can click)
    // opens it here, so no run is lost.
    if (stage_ == Stage::Closed)
        open();
    // After open() the stage is Opening, which still counts as writing; only Off stops here.
    if (!writing())
        return;
    OpenRun run;
    run.token = nextToken_++;
    run.row.mode = modeCode;
    run.row.lessonKey = recordKey(lesson.LessonKey);
    run.row.lessonTitle = lessonDisplayName(run.row.lessonKey, lesson.LessonTitle);
    run.row.startedAt = QDateTime::currentDateTimeUtc();
    run.row.learnerId = learnerId_;
    // Marks a run of the weak-words lesson, so each answer is filed under the lesson its word came
    // from.
    run.weak = run.row.lessonKey == WeakWords::lessonKey();
    run_ = run;

    // When startRun fails, no id is stored, so the run's answers and end find no token and return
    // true without reporting again.
    postWrite([ids = runIds_, row = run.row, token = run.token](RecordStore &store) {
        if (!store.isOpen())
            return true;
        const auto id = store.startRun(row);
        if (id)
            (*ids)[token] = *id;
        return id.has_value();
    });
}

void RunKeeper::answered(const QString &spelling, Answer answer)
{
    if (!run_)
        return;
    // The sets count each spelling once. A word answered wrong and then right gives asked 1 and
    // right 1.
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
    postWrite([ids = runIds_, row, token = run_->token](RecordStore &store) mutable {
        const auto id = ids->find(token);
        if (!store.isOpen() || id == ids->end())
            return true;  // not open, or its run could not be started (told already)
        row.runId = id->second;
        return store.addAnswer(row);
    });
}

void RunKeeper::runFinished(std::optional<int> score)
{
    endRun(RunOutcome::Finished, score);
}

void RunKeeper::runLeft(Leave how)
{
    endRun(outcomeOf(how), std::nullopt);
}

void RunKeeper::endRun(RunOutcome outcome, std::optional<int> score)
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
    // Resetting before posting makes a second end of the same run return at once.
    run_.reset();

    if (stage_ == Stage::Recording) {
        addToSummaries(summaries_, row);
        // The summaries being read for a learner just chosen lack it.
        if (readingLearner_)
            endedWhileReading_.push_back(row);
    } else {
        // Also reached during Opening; openedAs adds these rows once the opening summaries arrive.
        endedWhileOpening_.push_back(row);
    }
    postWrite([ids = runIds_, row, token](RecordStore &store) mutable {
        const auto id = ids->find(token);
        if (!store.isOpen() || id == ids->end())
            return true;
        row.id = id->second;
        // Erasing leaves in runIds_ only runs still under way, which readSummaries leaves out.
        ids->erase(id);
        return store.endRun(row);
    });
}

void RunKeeper::setLearner(const QString &learnerId)
{
    // Choosing the same learner again neither rereads nor signals.
    if (learnerId == learnerId_)
        return;
    learnerId_ = learnerId;
    reloadSummaries();
    emit learnerChanged(learnerId_);
}

void RunKeeper::reread()
{
    reloadSummaries();
}

void RunKeeper::reloadSummaries()
{
    // Before the record opens, opening reads the learner's summaries.
    if (stage_ == Stage::Closed || !writing())
        return;
    // Queued behind any open job, so when its reply arrives openedAs has already set Recording.
    readSummaries(learnerId_);
}

void RunKeeper::readSummaries(const QString &learnerId)
{
    // While this is set, endRun also keeps each ended row for the reply to add.
    readingLearner_ = true;
    endedWhileReading_.clear();
    QPointer<RunKeeper> self(this);
    writer_->post([self, learnerId, ids = runIds_](RecordStore &store) {
        if (!store.isOpen())
            return;
        // A run of this program still under way is added when it ends.
        std::vector<RunRow> runs = store.runs(learnerId);
        // Rows whose id is still in runIds_ are runs under way; endRun's own row adds them, so
        // they are not counted twice.
        std::erase_if(runs, [&ids](const RunRow &run) {
            return std::any_of(ids->begin(), ids->end(), [&run](const auto &open) { return open.second == run.id; });
        });
        Summaries summaries = summarise(runs);
        QMetaObject::invokeMethod(
            self.data(),
            [self, learnerId, summaries = std::move(summaries)] {
                // Another learner may have been chosen meanwhile.
                if (!self || self->learnerId_ != learnerId || self->stage_ != Stage::Recording)
                    return;
                // A stale reply leaves readingLearner_ set, because the newer read posted after it
                // is still pending.
                self->summaries_ = summaries;
                // Runs ended after the read was asked for are not in it.
                for (const RunRow &run : self->endedWhileReading_)
                    addToSummaries(self->summaries_, run);
                self->endedWhileReading_.clear();
                self->readingLearner_ = false;
            },
            Qt::QueuedConnection);
    });
}

QString RunKeeper::toolTip(const QString &lessonKey, int modeCode) const
{
    // Empty during Opening and Off, since summaries_ is filled only on Recording.
    if (stage_ != Stage::Recording)
        return {};
    return lessonToolTipText(summaries_, recordKey(lessonKey), modeCode);
}

std::optional<QString> RunKeeper::meaningOf(const QString &key, const QString &spelling) const
{
    return meaningLookup()(key, spelling);
}

WeakWords::MeaningOf RunKeeper::meaningLookup() const
{
    // The cache is shared by every copy of the returned function. A lesson the catalogue cannot
    // give is cached as empty, so it is asked for once.
    auto lessons = std::make_shared<std::map<QString, std::vector<WordEntry>>>();
    // A raw pointer, since the catalogue outlives the keeper.
    const LessonCatalogue *catalogue = &catalogue_;
    const auto meaningIn = [lessons, catalogue](const QString &key, const QString &spelling) -> std::optional<QString> {
        auto it = lessons->find(key);
        if (it == lessons->end())
            it = lessons->emplace(key, catalogue->words(key).value_or(std::vector<WordEntry>())).first;
        for (const WordEntry &word : it->second) {
            if (word.Spelling == spelling)
                return word.Meaning;
        }
        return std::nullopt;
    };
    return [meaningIn, catalogue](const QString &key, const QString &spelling) -> std::optional<QString> {
        if (std::optional<QString> meaning = meaningIn(key, spelling))
            return meaning;
        // A word recorded in a shipped lesson that no longer holds it has
        // moved to another: its meaning is found there, so the word is still
        // shown and practised.
        if (!lessonByKey(key))
            return std::nullopt;
        const QString holding = catalogue->shippedLessonHolding(spelling);
        // No lesson holding the spelling, or only the same one, means there is nowhere else to
        // look.
        if (holding.isEmpty() || holding == key)
            return std::nullopt;
        return meaningIn(holding, spelling);
    };
}

RunKeeper::WeakLesson RunKeeper::prepareWeakLesson(const std::vector<WeakWords::Ranked> &ranked)
{
    const WeakWords::Composed lesson = WeakWords::compose(ranked, meaningLookup());
    WeakLesson weak;
    weak.words = lesson.words;
    QHash<QString, QString> origins;
    // lesson.words and lesson.origins are read as parallel by index.
    for (std::size_t i = 0; i < lesson.words.size(); ++i) {
        // A spelling listed twice keeps the origin of its last entry, since insert replaces.
        origins.insert(lesson.words[i].Spelling, lesson.origins[i]);
        for (const QString &folder : catalogue_.soundFolders(lesson.origins[i])) {
            // Folders are added once each, in the order first met.
            if (!folder.isEmpty() && !weak.soundFolders.contains(folder))
                weak.soundFolders << folder;
        }
    }
    // An empty lesson leaves the origins of the previous weak lesson in place.
    if (!weak.words.empty())
        weakOrigins_ = origins;
    return weak;
}

bool RunKeeper::postJob(QObject *context, std::function<std::function<void()>(RecordStore &)> job)
{
    // Unlike postWrite, these jobs are taken only once the record is Recording.
    if (stage_ != Stage::Recording)
        return false;
    QPointer<QObject> receiver(context);
    writer_->post([receiver, job = std::move(job)](RecordStore &store) {
        std::function<void()> then = job(store);
        QMetaObject::invokeMethod(
            receiver.data(),
            [receiver, then = std::move(then)] {
                if (receiver)
                    then();
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool RunKeeper::rankWeakWords(QObject *context, std::function<void(std::vector<WeakWords::Ranked>)> done,
                              const std::optional<QString> &learnerId)
{
    return onWriter(
        context,
        [learner = learnerId.value_or(learnerId_)](RecordStore &store) {
            return WeakWords::rank(store.histories(learner), QDateTime::currentDateTimeUtc());
        },
        std::move(done));
}

bool RunKeeper::clearRecord(QObject *context, std::function<void(bool)> done)
{
    if (stage_ != Stage::Recording)
        return false;
    QPointer<RunKeeper> self(this);
    QPointer<QObject> receiver(context);
    writer_->post([self, receiver, done = std::move(done), learner = learnerId_](RecordStore &store) {
        // With the store not open, clear is not tried and the failure reason is the store's last
        // error.
        const bool cleared = store.isOpen() && store.clear(learner);
        const QString reason = cleared ? QString() : reasonOf(store);
        QMetaObject::invokeMethod(
            self.data(),
            [self, receiver, done, cleared, reason] {
                if (!self)
                    return;
                // The summaries are cleared even when the receiver is gone; done is skipped then.
                if (cleared)
                    self->summaries_.clear();
                else
                    qCWarning(lcRecord) << "the record" << self->path_ << "could not be cleared:" << reason;
                if (receiver)
                    done(cleared);
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool RunKeeper::readLearners(QObject *context, std::function<void(std::vector<Learner>)> done)
{
    if (stage_ != Stage::Recording)
        return false;
    QPointer<QObject> receiver(context);
    writer_->post([receiver, done = std::move(done)](RecordStore &store) {
        // Here true was already returned, yet done is never called.
        if (!store.isOpen())
            return;
        std::vector<Learner> learners = store.learners();
        QMetaObject::invokeMethod(
            receiver.data(),
            [receiver, done, learners = std::move(learners)] {
                if (receiver)
                    done(learners);
            },
            Qt::QueuedConnection);
    });
    return true;
}

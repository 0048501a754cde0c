/*
 * Runs the say_word script once per word to write an MP3 into folder_, with at most parallel_
 * processes at a time, and sorts the words into made_ and failed_. start() resets the run and
 * fills the free slots through launchNext(). Each process's finished or failed-to-start handler
 * calls wordEnded(), which records the word, reports progress and starts the next word; the last
 * one emits finished() and then stopped(). cancel() sorts every unrecorded word at once by whether
 * its MP3 exists and emits finished(). It then sends SIGTERM to each process group and starts
 * killTimer_ for SIGKILL. stepGone() collects each ending step and, once none remain, removes
 * leftover .part files and emits stopped().
 */
#include "lists/VoiceMaker.h"

#include "lists/ListsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>
#include <unistd.h>

// parallel is raised to at least 1; with 0, start() would launch nothing and report finished with
// no word recorded.
VoiceMaker::VoiceMaker(QString script, QString folder, int parallel, QObject *parent)
    : QObject(parent),
      script_(std::move(script)),
      folder_(std::move(folder)),
      parallel_(std::max(1, parallel))
{
    killTimer_.setSingleShot(true);
    killTimer_.setInterval(kGraceMs);
    // The timer only runs after cancel() starts it, so the SIGKILL reaches only steps that have
    // not ended on SIGTERM within kGraceMs.
    connect(&killTimer_, &QTimer::timeout, this, [this] { signalSteps(SIGKILL); });
}

VoiceMaker::~VoiceMaker()
{
    if (processes_.empty())
        return;
    // The program or the import is going: nothing is waited for but the
    // killed steps themselves, which end at once.
    signalSteps(SIGKILL);
    for (QProcess *process : std::vector<QProcess *>(processes_)) {
        // Disconnected first, so the finished signal that comes while the process is collected
        // reaches neither wordEnded nor stepGone during destruction.
        process->disconnect(this);
        // Killed, it ends at once; this only collects it.
        process->waitForFinished(1000);
        delete process;
    }
    processes_.clear();
    // queue_ holds every spelling of the run, so removal is attempted for every word;
    // QFile::remove simply fails where no .part file exists.
    for (const QString &spelling : queue_)
        QFile::remove(folder_ + spelling + QStringLiteral(".mp3.part"));
}

// The program's own folder is tried first, then ../tools beside it; the first executable is
// returned as an absolute path, and an empty string means neither exists.
QString VoiceMaker::findScript(const QString &appDir)
{
    for (const QString &candidate :
         {appDir + QStringLiteral("/say_word.sh"), appDir + QStringLiteral("/../tools/say_word.sh")}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

QStringList VoiceMaker::missingPackages()
{
    QStringList missing;
    // Each pair is the executable searched on PATH and the package name reported when it is
    // absent.
    for (const auto &[tool, package] :
         {std::pair{"flite", "flite"}, std::pair{"sox", "sox"}, std::pair{"lame", "lame"}}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(package);
    }
    return missing;
}

void VoiceMaker::start(const QStringList &spellings)
{
    queue_ = spellings;
    nextIndex_ = 0;
    done_ = 0;
    made_.clear();
    failed_.clear();
    cancelled_ = false;
    finishedSent_ = false;
    // A failed mkpath is only logged; the steps still run, and their words end up failed when no
    // MP3 appears.
    if (!QDir().mkpath(folder_))
        qCWarning(lcLists) << "cannot make the folder of the spoken words" << folder_;
    // Without a script every word is failed up front and done_ equals total(), so launchNext()
    // starts nothing and the check below ends the run at once.
    if (script_.isEmpty()) {
        if (!spellings.isEmpty())
            qCWarning(lcLists) << "no say_word.sh beside the program:" << spellings.size() << "word(s) stay silent";
        failed_ = spellings;
        done_ = total();
    }
    // Fills the slots: with 5 spellings and parallel_ 2, two steps start here, and each
    // wordEnded() starts one more until the queue is used up.
    for (int i = 0; i < parallel_; ++i)
        launchNext();
    // Nothing was launched (an empty list or no script), so both signals go out before start()
    // returns.
    if (processes_.empty()) {
        finishOnce();
        emit stopped();
    }
}

void VoiceMaker::launchNext()
{
    if (cancelled_ || script_.isEmpty() || nextIndex_ >= queue_.size())
        return;
    // nextIndex_ advances before the launch, so no word is launched twice, even when its step
    // fails to start.
    const QString spelling = queue_[nextIndex_++];
    auto *process = new QProcess(this);
    // Registered before the process starts, because wordEnded() ignores any process it cannot find
    // in processes_.
    processes_.push_back(process);
    // The step's error output passes through to the program's own, and its standard output is
    // discarded.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // A group of its own, so that stopping the step stops what it started
    // (the synthesizer, the encoder) too.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(process, &QProcess::finished, this, [this, process, spelling](int code, QProcess::ExitStatus status) {
        // Only a normal exit with code 0 counts as success; wordEnded() also requires the MP3 to
        // exist.
        const bool ok = status == QProcess::NormalExit && code == 0;
        wordEnded(process, spelling, ok,
                  status == QProcess::NormalExit ? QStringLiteral("exit status %1").arg(code)
                                                 : QStringLiteral("it crashed"));
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, spelling](QProcess::ProcessError error) {
        // Only FailedToStart is handled here; after a crash, finished is emitted too, and the
        // other handler reports it.
        if (error == QProcess::FailedToStart)
            wordEnded(process, spelling, false, process->errorString());
    });
    // The step gets the spelling and the final MP3 path, e.g. "apple" and folder_ + "apple.mp3".
    process->start(script_, {spelling, folder_ + spelling + QStringLiteral(".mp3")});
}

void VoiceMaker::wordEnded(QProcess *process, const QString &spelling, bool ok, const QString &why)
{
    // The first report removes the process, so any later report for the same process is a no-op.
    const auto found = std::find(processes_.begin(), processes_.end(), process);
    if (found == processes_.end())
        return;  // already counted
    processes_.erase(found);
    process->disconnect(this);
    process->deleteLater();
    ++done_;
    // A zero exit without the MP3 still counts as failed and is logged as "no file written".
    const bool made = ok && QFileInfo::exists(folder_ + spelling + QStringLiteral(".mp3"));
    if (!made)
        qCWarning(lcLists) << "the spoken word" << spelling << "was not made by" << script_ << ':'
                           << (ok ? QStringLiteral("no file written") : why);
    (made ? made_ : failed_) << spelling;
    emit progress(done_, total());
    // The freed slot is refilled before the end check, so the run ends only when nothing runs and
    // the queue is used up.
    launchNext();
    if (processes_.empty() && nextIndex_ >= queue_.size()) {
        finishOnce();
        emit stopped();
    }
}

void VoiceMaker::cancel()
{
    // Does nothing after the run has ended or on a second cancel.
    if (cancelled_ || finishedSent_)
        return;
    cancelled_ = true;
    // A word whose step ended before the signal is complete (the step moves a
    // finished file into place in one go); every other word stays silent.
    for (const QString &spelling : queue_) {
        if (made_.contains(spelling) || failed_.contains(spelling))
            continue;
        (QFileInfo::exists(folder_ + spelling + QStringLiteral(".mp3")) ? made_ : failed_) << spelling;
    }
    // Every word is now in made_ or failed_, so done_ jumps to the total.
    done_ = total();
    // The handlers are swapped for stepGone(), so ending steps no longer count words or launch new
    // ones; cancelled_ also stops launchNext().
    for (QProcess *process : processes_) {
        process->disconnect(this);
        connect(process, &QProcess::finished, this, [this, process] { stepGone(process); });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                stepGone(process);
        });
    }
    // Nothing is running, so there is nothing to wait for, and stopped follows finished at once.
    if (processes_.empty()) {
        finishOnce();
        emit stopped();
        return;
    }
    // The step cleans up after itself on SIGTERM; one that hangs is killed.
    signalSteps(SIGTERM);
    // Fires SIGKILL after kGraceMs (500 ms) unless stepGone() stops it when the last step ends.
    killTimer_.start();
    // finished goes out now; stopped comes later, from stepGone().
    finishOnce();
}

void VoiceMaker::stepGone(QProcess *process)
{
    const auto found = std::find(processes_.begin(), processes_.end(), process);
    if (found == processes_.end())
        return;
    processes_.erase(found);
    process->disconnect(this);
    process->deleteLater();
    // Cleanup waits until the last step is gone.
    if (!processes_.empty())
        return;
    killTimer_.stop();
    // A killed step leaves its temporary file; a step that finished its word
    // as the signal came left a whole one.
    for (const QString &spelling : queue_) {
        QFile::remove(folder_ + spelling + QStringLiteral(".mp3.part"));
        // A word recorded as failed at cancel time whose step finished writing in the meantime is
        // moved to made_.
        if (failed_.contains(spelling) && QFileInfo::exists(folder_ + spelling + QStringLiteral(".mp3"))) {
            failed_.removeAll(spelling);
            made_ << spelling;
        }
    }
    emit stopped();
}

void VoiceMaker::signalSteps(int signal)
{
    for (QProcess *process : processes_) {
        const qint64 pid = process->processId();
        // The process has no id when it is not running, so there is nothing to signal.
        if (pid <= 0)
            continue;
        // The step's group; the step alone should it not have one yet.
        if (::kill(static_cast<pid_t>(-pid), signal) != 0)
            ::kill(static_cast<pid_t>(pid), signal);
    }
}

void VoiceMaker::finishOnce()
{
    // start(), wordEnded() and cancel() all end the run through here, so finished() is emitted at
    // most once per run.
    if (finishedSent_)
        return;
    finishedSent_ = true;
    emit finished();
}

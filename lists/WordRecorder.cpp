/*
 * Runs the say_word script once per word, at most parallel_ at a time, and counts a word as made
 * only on a clean exit with its MP3 present. start() resets the state and fills the slots through
 * launchNext(). Each process's finished or failed-to-start handler calls wordEnded(), which
 * records the word, reports progress and launches the next until finished() is emitted once.
 * cancel() blocks while it terminates each running process and waits for it, killing any that
 * hangs, then sorts the remaining words and emits finished(). runToEnd() wraps start() in a local
 * event loop.
 */
#include "lists/WordRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

WordRecorder::WordRecorder(QString script, QString folder, int parallel, QObject *parent)
    : QObject(parent), script_(std::move(script)), folder_(std::move(folder)), parallel_(std::max(1, parallel))
{
}

WordRecorder::~WordRecorder()
{
    // Stops and waits for running processes; after the run has finished or been cancelled, this
    // does nothing.
    cancel();
}

QString WordRecorder::findScript(const QString &appDir)
{
    for (const QString &candidate : {appDir + QStringLiteral("/say_word.sh"),
                                     appDir + QStringLiteral("/../tools/say_word.sh")}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

QStringList WordRecorder::missingPackages()
{
    QStringList missing;
    for (const auto &[tool, package] : {std::pair{"flite", "flite"}, std::pair{"sox", "sox"}, std::pair{"lame", "lame"}}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(package);
    }
    return missing;
}

void WordRecorder::start(const QStringList &spellings)
{
    queue_ = spellings;
    nextIndex_ = 0;
    done_ = 0;
    made_.clear();
    failed_.clear();
    cancelled_ = false;
    finishedSent_ = false;
    // The mkpath result is not checked; a missing folder shows up as failed words.
    QDir().mkpath(folder_);
    if (script_.isEmpty()) {
        failed_ = spellings;
        done_ = total();
    }
    for (int i = 0; i < parallel_; ++i)
        launchNext();
    // Covers an empty list or no script: finished is emitted before start() returns.
    if (running_ == 0 && !finishedSent_) {
        finishedSent_ = true;
        emit finished();
    }
}

void WordRecorder::launchNext()
{
    if (cancelled_ || script_.isEmpty() || nextIndex_ >= queue_.size())
        return;
    const QString spelling = queue_[nextIndex_++];
    auto *process = new QProcess(this);
    processes_.push_back(process);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process, spelling](int code, QProcess::ExitStatus status) {
        wordEnded(process, spelling, status == QProcess::NormalExit && code == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, spelling](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            wordEnded(process, spelling, false);
    });
    // Counted before start(), matched by the decrement in wordEnded().
    ++running_;
    process->start(script_, {spelling, folder_ + spelling + QStringLiteral(".mp3")});
}

void WordRecorder::wordEnded(QProcess *process, const QString &spelling, bool ok)
{
    const auto found = std::find(processes_.begin(), processes_.end(), process);
    // The first report removes the process, so a second report for it does nothing.
    if (found == processes_.end())
        return;  // already counted
    processes_.erase(found);
    process->disconnect(this);
    process->deleteLater();
    --running_;
    ++done_;
    (ok && QFileInfo::exists(folder_ + spelling + QStringLiteral(".mp3")) ? made_ : failed_) << spelling;
    emit progress(done_, total());
    launchNext();
    // After cancel() the queue may still hold words, so the cancelled_ case also ends the run once
    // nothing runs.
    if (running_ == 0 && (nextIndex_ >= queue_.size() || cancelled_) && !finishedSent_) {
        finishedSent_ = true;
        emit finished();
    }
}

void WordRecorder::cancel()
{
    if (cancelled_ || finishedSent_)
        return;
    cancelled_ = true;
    // Iterates a copy, because processes_ is erased from inside the loop.
    for (QProcess *process : std::vector<QProcess *>(processes_)) {
        // Disconnected first, so wordEnded() does not run for a process that is being stopped.
        process->disconnect(this);
        // The step cleans up after itself on SIGTERM; a step that hangs is killed.
        process->terminate();
        // Blocks the calling thread: up to 3 s per process on SIGTERM, then 1 s after kill, so two
        // hanging steps can take 8 s.
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(1000);
        }
        const auto found = std::find(processes_.begin(), processes_.end(), process);
        if (found != processes_.end())
            processes_.erase(found);
        process->deleteLater();
    }
    running_ = 0;
    // A word whose step ended before it heard the signal is complete (the
    // step moves a finished file into place in one go); every other word not
    // made stays silent, and no temporary file is left behind.
    for (const QString &spelling : queue_) {
        if (made_.contains(spelling) || failed_.contains(spelling))
            continue;
        // Leftover .part files are removed before the word is sorted by whether its finished MP3
        // exists.
        QFile::remove(folder_ + spelling + QStringLiteral(".mp3.part"));
        (QFileInfo::exists(folder_ + spelling + QStringLiteral(".mp3")) ? made_ : failed_) << spelling;
    }
    done_ = total();
    if (!finishedSent_) {
        finishedSent_ = true;
        emit finished();
    }
}

void WordRecorder::runToEnd(const QStringList &spellings)
{
    QEventLoop loop;
    // Connected before start(), because start() can emit finished synchronously; the finishedSent_
    // check below then avoids entering a loop that would never quit.
    connect(this, &WordRecorder::finished, &loop, &QEventLoop::quit);
    start(spellings);
    if (!finishedSent_)
        loop.exec();
}

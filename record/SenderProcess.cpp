/*
 * Runs the sender as a child process and talks to it in lines on its standard input and output.
 * Whenever the sender ends or fails to start, it is started again after the pause Backoff gives,
 * unless stop() asked for the end. stopping_ tells a wanted end from any other, and the again_
 * timer carries every restart back into start().
 */
#include "record/SenderProcess.h"

#include "record/RecordLog.h"

SenderProcess::SenderProcess(const QString &program, const QStringList &arguments, QObject *parent)
    : QObject(parent),
      program_(program),
      arguments_(arguments)
{
    // Its warnings go where the program's go.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Single-shot, so each failure schedules one new attempt.
    again_.setSingleShot(true);
    connect(&again_, &QTimer::timeout, this, &SenderProcess::start);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &SenderProcess::readLines);
    connect(&process_, &QProcess::finished, this, &SenderProcess::ended);
    connect(&process_, &QProcess::started, this, &SenderProcess::started);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start is handled here; a process that ran and ended comes through ended().
        if (error == QProcess::FailedToStart && !stopping_) {
            qCWarning(lcRecord) << "the sender" << program_ << "could not be started:" << process_.errorString();
            problem_ = process_.errorString();
            emit changed();
            again_.start(backoff_.next());
        }
    });
}

SenderProcess::~SenderProcess()
{
    stop();
}

void SenderProcess::start()
{
    // Cleared first, so after a stop() a new start lets later ends restart the sender again.
    stopping_ = false;
    if (running())
        return;
    process_.start(program_, arguments_);
}

bool SenderProcess::fetch(const QString &learnerId)
{
    if (process_.state() != QProcess::Running)
        return false;
    return process_.write(QStringLiteral("fetch %1\n").arg(learnerId).toUtf8()) > 0;
}

bool SenderProcess::fetchRoster()
{
    return process_.state() == QProcess::Running && process_.write("roster\n") > 0;
}

void SenderProcess::stop()
{
    // Set before the kill so ended() and the error handler schedule no restart; the pending retry
    // is cancelled too.
    stopping_ = true;
    again_.stop();
    if (!running())
        return;
    // SIGKILL: the sender may sit in a query a hung server holds; what it
    // had not marked sent is sent again by the next one, and the server
    // keeps each row once.
    process_.kill();
    // At most one second, so the program's end is not held by the child.
    process_.waitForFinished(1000);
}

void SenderProcess::readLines()
{
    bool news = false;
    while (process_.canReadLine()) {
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("waiting "))) {
            waiting_ = line.mid(8).toInt();
            news = true;
            // A report from a working sender resets the pause, so a later failure starts the waits
            // short again.
            backoff_.reset();
        } else if (line == QStringLiteral("problem") || line.startsWith(QStringLiteral("problem "))) {
            // A bare "problem" is seven characters, so mid(8) gives an empty reason and clears the
            // problem.
            problem_ = line.mid(8);
            news = true;
        } else if (line.startsWith(QStringLiteral("fetched "))) {
            const QStringList parts = line.split(u' ');
            // Only "fetched <id> <runs> <answers>" is passed on; any other shape is dropped.
            if (parts.size() == 4)
                emit fetched(parts[1], parts[2].toInt(), parts[3].toInt());
        } else if (line.startsWith(QStringLiteral("roster "))) {
            emit rosterFetched(line.mid(7).toInt());
        }
    }
    // One changed() per batch of lines, and only for waiting or problem lines.
    if (news)
        emit changed();
}

void SenderProcess::ended(int exitCode, QProcess::ExitStatus status)
{
    if (stopping_)
        return;
    qCWarning(lcRecord) << "the sender ended" << (status == QProcess::CrashExit ? "by a crash" : "with status")
                        << exitCode << "; it is started again";
    again_.start(backoff_.next());
}

/*
 * Runs the teacher's session as a child process. signIn() starts it with the record, the service's
 * conninfo and the login, and the password is written once on start. send() passes no command
 * until a "signed-in" line has arrived. Learner and group syncs are answered in the order sent, so
 * pending_ queues them, a group by its name and the learners request as an empty entry. runsIn_
 * and answersIn_ remember the groups whose data has arrived in this session.
 */
#include "record/TeacherLink.h"

#include "record/RecordLog.h"
#include "record/ServerService.h"

TeacherLink::TeacherLink(QString program, QString record, QObject *parent)
    : QObject(parent),
      program_(std::move(program)),
      record_(std::move(record))
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &TeacherLink::readLines);
    // The password is written only once the process runs, then overwritten with zero bytes before
    // the buffer is cleared.
    connect(&process_, &QProcess::started, this, [this] {
        // The password, once, then forgotten here.
        process_.write(password_ + '\n');
        password_.fill('\0');
        password_.clear();
    });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start is reported here; stopping_ keeps the destructor's kill silent.
        if (error != QProcess::FailedToStart || stopping_)
            return;
        qCWarning(lcRecord) << "the teacher's session" << program_ << "could not be started:" << process_.errorString();
        password_.fill('\0');
        password_.clear();
        emit refused(process_.errorString());
    });
    connect(&process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        if (stopping_ || !signedIn_)
            return;  // a refusal was said on its own line
        signedIn_ = false;
        qCWarning(lcRecord) << "the teacher's session ended" << (status == QProcess::CrashExit ? "by a crash" : "")
                            << exitCode;
        // Nothing asked of it will be answered now.
        if (!pending_.isEmpty()) {
            pending_.clear();
            emit syncFailed(QStringLiteral("the session ended"));
        }
        emit failed(QStringLiteral("the session ended"));
    });
}

TeacherLink::~TeacherLink()
{
    // Set first, so the finished handler says nothing about the kill below; the wait is bounded to
    // one second.
    stopping_ = true;
    password_.fill('\0');
    if (process_.state() == QProcess::NotRunning)
        return;
    // A hung server may hold it in a query: it is killed, not asked.
    process_.kill();
    process_.waitForFinished(1000);
}

void TeacherLink::signIn(const QString &login, QByteArray password)
{
    // A second sign-in while a session runs is ignored.
    if (process_.state() != QProcess::NotRunning)
        return;
    login_ = login;
    signedIn_ = false;
    password_ = std::move(password);
    process_.start(program_, {QStringLiteral("--record"), record_, QStringLiteral("--conninfo"),
                              ServerService::conninfo(), QStringLiteral("--teacher"), login});
}

bool TeacherLink::send(const QString &line)
{
    // Commands go nowhere until the "signed-in" line, and the caller gets false to report.
    if (process_.state() == QProcess::Running && signedIn_) {
        process_.write(line.toUtf8() + '\n');
        return true;
    }
    return false;
}

bool TeacherLink::runsIn(const QString &group) const
{
    // Once everyone() has arrived, it covers every group.
    return runsIn_.contains(group) || runsIn_.contains(everyone());
}

bool TeacherLink::answersIn(const QString &group) const
{
    return answersIn_.contains(group) || answersIn_.contains(everyone());
}

void TeacherLink::bringLearners()
{
    // Answered in turn with the groups.
    if (send(QStringLiteral("learners")))
        pending_ << std::nullopt;
    else
        emit syncFailed(QStringLiteral("not signed in"));
}

void TeacherLink::sync(const QString &group)
{
    // A group whose runs came but whose answers have not is still pending, so it is not asked for
    // twice.
    if (pending_.contains(group) || answersIn(group))
        return;
    // The group is a line of its own: a 組 is written on one.
    QString name = group;
    // Example: a group written over two lines is sent as "sync-class" and both lines joined by a
    // space, so the command stays one line.
    name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString command = group == everyone()       ? QStringLiteral("sync")
                            : group == withoutClass() ? QStringLiteral("sync-unclassed")
                                                      : QStringLiteral("sync-class ") + name;
    if (send(command))
        pending_ << group;
    else
        emit syncFailed(QStringLiteral("not signed in"));
}

void TeacherLink::remove(const QStringList &learnerIds)
{
    if (!send(QStringLiteral("remove ") + learnerIds.join(u' ')))
        emit failed(QStringLiteral("not signed in"));
}

void TeacherLink::writeRoster(const QString &source)
{
    // The source is a file name: one line, whatever it holds.
    QString name = source;
    name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!send(QStringLiteral("roster ") + name))
        emit failed(QStringLiteral("not signed in"));
}

void TeacherLink::readLines()
{
    while (process_.canReadLine()) {
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        // Split on single spaces, so "learners 12" has two parts and a reply with more words is
        // ignored.
        const QStringList parts = line.split(u' ');
        if (line == QStringLiteral("signed-in")) {
            signedIn_ = true;
            emit signedIn();
        } else if (line.startsWith(QStringLiteral("refused"))) {
            // mid(8) skips "refused " and its space, so a bare "refused" gives an empty reason.
            emit refused(line.mid(8));
        } else if (line.startsWith(QStringLiteral("learners ")) && parts.size() == 2) {
            if (!pending_.isEmpty())
                pending_.removeFirst();
            emit learnersBrought(parts[1].toInt());
        } else if (line.startsWith(QStringLiteral("synced ")) && !pending_.isEmpty() && pending_.constFirst()) {
            runsIn_.insert(*pending_.constFirst());
            emit synced(*pending_.constFirst());
        } else if (line.startsWith(QStringLiteral("answers ")) && !pending_.isEmpty() && pending_.constFirst()) {
            const QString group = *pending_.takeFirst();
            answersIn_.insert(group);
            emit answersSynced(group);
        } else if (line.startsWith(QStringLiteral("sync-failed"))) {
            if (!pending_.isEmpty())
                pending_.removeFirst();
            // mid(12) skips "sync-failed "; the front request is dropped whichever kind it was.
            emit syncFailed(line.mid(12));
        } else if (line.startsWith(QStringLiteral("removed ")) && parts.size() == 2) {
            emit removed(parts[1].toInt());
        } else if (line.startsWith(QStringLiteral("roster-written ")) && parts.size() == 2) {
            emit rosterWritten(parts[1].toInt());
        } else if (line.startsWith(QStringLiteral("failed"))) {
            // mid(7) skips "failed " and its space.
            emit failed(line.mid(7));
        }
    }
}

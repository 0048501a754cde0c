// wordmill-sender: passes the record's runs and answers to the school's
// server (see record/server/Sender.h). Started by the program beside it
// when the service "wordmill" is defined, and ended by it without waiting;
// it ends with the program that started it. It tells the program, on
// standard output, a line each time something changes:
//   waiting N        rows of the record not yet on the server
//   problem TEXT     why they are not ("problem" alone: no longer)
//   fetched ID R A   a learner's history is in the record: R runs, A answers
//   roster N         the server's roster of N learners is in the record
// and takes its commands on standard input, a line each:
//   fetch [ID]       fetch the learner's history from the server (without
//                    an ID, the account's own learner's)
//   roster           fetch the roster from the server
//   wordmill-sender [--record FILE] [--conninfo STRING] [--once]
//
// With --teacher LOGIN it is instead the teacher's session (see
// record/server/TeacherSession.h): the first line on standard input is the
// login's password, which is used once and kept nowhere, then it says
//   signed-in        or   refused TEXT (and ends)
// and takes, a line each:
//   learners         the roster alone into the record ("learners N")
//   sync             the roster and its learners' runs into the record
//                    ("synced L R 0"), then their answers too ("answers L R A")
//   sync-class NAME  the same for the learners of one 組, the roster as it is
//   sync-unclassed   the same for the learners without a 組, other
//                    computers' default learners among them
//   remove ID…       the learners removed from the server ("removed N")
//   roster SOURCE    the roster kept in the record written to the server
//                    ("roster-written N")
// A step that fails says "sync-failed TEXT" (the first three) or "failed
// TEXT" (the others).

#include "record/RecordLog.h"
#include "record/RecordStore.h"
#include "record/ServerService.h"
#include "record/server/Sender.h"
#include "record/server/TeacherSession.h"
#include "core/AppName.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The program's commands: waits up to ms for lines on standard input. Once
// it is closed, only sleeps.
class StandardInput {
public:
    QStringList wait(int ms)
    {
        QStringList lines;
        if (closed_) {
            if (ms > 0)
                ::usleep(static_cast<useconds_t>(ms) * 1000);
            return lines;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, ms > 0 ? ms : 0) <= 0)
            return lines;
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            closed_ = true;
            return lines;
        }
        pending_.append(buffer, got);
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            lines << QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
        }
        return lines;
    }

    bool closed() const { return closed_; }

private:
    QByteArray pending_;
    bool closed_ = false;
};

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// One line, as the program reads it: the server's words may span several.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

int runTeacher(const QString &record, const QString &conninfo, const QString &login)
{
    // The password, the first line; it is typed by the teacher and goes to
    // the server only.
    QByteArray password;
    for (char c; ::read(STDIN_FILENO, &c, 1) == 1 && c != '\n';)
        password.append(c);
    TeacherSession session(record, conninfo);
    QString error;
    const bool signedIn = session.signIn(login, password, &error);
    password.fill('\0');
    if (!signedIn) {
        qCWarning(lcRecord).noquote() << "the teacher" << login << "could not sign in:" << error;
        say(QStringLiteral("refused ") + oneLine(error));
        return 1;
    }
    say(QStringLiteral("signed-in"));
    StandardInput input;
    for (;;) {
        for (const QString &command : input.wait(1000)) {
            if (command == QStringLiteral("learners")) {
                int learners = 0;
                if (session.bringRoster(learners, &error))
                    say(QStringLiteral("learners %1").arg(learners));
                else
                    say(QStringLiteral("sync-failed ") + oneLine(error));
            } else if (command == QStringLiteral("sync") || command == QStringLiteral("sync-unclassed")
                       || command.startsWith(QStringLiteral("sync-class "))) {
                // The runs first, which the overview shows at once; the
                // answers, many more, after them.
                const std::optional<QString> className = command == QStringLiteral("sync") ? std::nullopt
                                                         : command == QStringLiteral("sync-unclassed")
                                                             ? std::optional<QString>(QStringLiteral(""))
                                                             : std::optional<QString>(command.mid(11));
                TeacherSession::Synced synced;
                if (session.sync(synced, &error, false, className)) {
                    say(QStringLiteral("synced %1 %2 0").arg(synced.learners).arg(synced.runs));
                    if (session.sync(synced, &error, true, className))
                        say(QStringLiteral("answers %1 %2 %3")
                                .arg(synced.learners)
                                .arg(synced.runs)
                                .arg(synced.answers));
                    else
                        say(QStringLiteral("sync-failed ") + oneLine(error));
                } else {
                    say(QStringLiteral("sync-failed ") + oneLine(error));
                }
            } else if (command.startsWith(QStringLiteral("remove "))) {
                int removed = 0;
                if (session.remove(command.mid(7).split(u' ', Qt::SkipEmptyParts), removed, &error))
                    say(QStringLiteral("removed %1").arg(removed));
                else
                    say(QStringLiteral("failed ") + oneLine(error));
            } else if (command.startsWith(QStringLiteral("roster"))) {
                int written = 0;
                if (session.writeRoster(command.mid(6).trimmed(), written, &error))
                    say(QStringLiteral("roster-written %1").arg(written));
                else
                    say(QStringLiteral("failed ") + oneLine(error));
            } else if (!command.isEmpty()) {
                qCWarning(lcRecord).noquote()
                    << "the teacher's session was given a command it does not know:" << command;
            }
            if (!error.isEmpty())
                qCWarning(lcRecord).noquote() << "the teacher's session:" << error;
            error.clear();
        }
        if (input.closed())
            return 0;
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    // Nothing of the sender outlives the program that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication application(argc, argv);
    nameApplication();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends the Wordmill record to the school's server."));
    parser.addHelpOption();
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("The record file."),
                                    QStringLiteral("FILE"), defaultRecordPath());
    const QCommandLineOption conninfo(QStringLiteral("conninfo"),
                                      QStringLiteral("The server, as a libpq connection string (default: the "
                                                     "service \"wordmill\")."),
                                      QStringLiteral("STRING"), ServerService::conninfo());
    const QCommandLineOption once(QStringLiteral("once"), QStringLiteral("End once nothing waits."));
    // For tests: shorter pauses than the program's.
    QCommandLineOption firstPause(QStringLiteral("first-pause-ms"), QStringLiteral("The first pause."),
                                  QStringLiteral("MS"), QString::number(Backoff::kFirstMs));
    QCommandLineOption capPause(QStringLiteral("cap-pause-ms"), QStringLiteral("The longest pause."),
                                QStringLiteral("MS"), QString::number(Backoff::kCapMs));
    QCommandLineOption idle(QStringLiteral("idle-ms"), QStringLiteral("How often to look while nothing waits."),
                            QStringLiteral("MS"), QStringLiteral("500"));
    const QCommandLineOption teacher(QStringLiteral("teacher"),
                                     QStringLiteral("Be the teacher's session, signed in as LOGIN with the password "
                                                    "on the first line of standard input."),
                                     QStringLiteral("LOGIN"));
    for (QCommandLineOption *hidden : {&firstPause, &capPause, &idle})
        hidden->setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({record, conninfo, once, firstPause, capPause, idle, teacher});
    parser.process(application);
    if (parser.isSet(teacher))
        return runTeacher(parser.value(record), parser.value(conninfo), parser.value(teacher));

    Sender::Options options;
    options.recordPath = parser.value(record);
    options.conninfo = parser.value(conninfo);
    options.account = Outbox::accountName();
    options.firstPauseMs = parser.value(firstPause).toInt();
    options.capPauseMs = parser.value(capPause).toInt();
    options.idleMs = parser.value(idle).toInt();
    Sender sender(options, say);
    StandardInput input;
    return sender.run(parser.isSet(once), [&input](int ms) { return input.wait(ms); });
}

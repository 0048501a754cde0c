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

#include "record/RecordLog.h"
#include "record/RecordStore.h"
#include "record/ServerService.h"
#include "record/server/Sender.h"
#include "core/AppName.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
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

private:
    QByteArray pending_;
    bool closed_ = false;
};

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
    for (QCommandLineOption *hidden : {&firstPause, &capPause, &idle})
        hidden->setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({record, conninfo, once, firstPause, capPause, idle});
    parser.process(application);

    Sender::Options options;
    options.recordPath = parser.value(record);
    options.conninfo = parser.value(conninfo);
    options.account = Outbox::accountName();
    options.firstPauseMs = parser.value(firstPause).toInt();
    options.capPauseMs = parser.value(capPause).toInt();
    options.idleMs = parser.value(idle).toInt();
    Sender sender(options, [](const QString &line) {
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    StandardInput input;
    return sender.run(parser.isSet(once), [&input](int ms) { return input.wait(ms); });
}

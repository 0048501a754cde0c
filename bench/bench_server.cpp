// The school's server, on a private PostgreSQL cluster of this machine set
// as a server is (fsync and synchronous commits on, 128 MB of shared
// buffers), in two parts:
//
//   bench_server live [COMPUTERS] [WORDS]
//     COMPUTERS classroom programs at once (40 unless given), each a process
//     of its own keeping a word test of WORDS answers (60), one a second,
//     through the keeper the screens report to, each with its own
//     wordmill-sender started as the program starts it (the service
//     "wordmill" in PGSERVICEFILE, the classroom login), while the teacher's
//     overview of the class is read from the server every 5 s. Every answer
//     counted on the server by its UUID, answer to server latency, overview
//     times, what the senders cost the server.
//
//   bench_server year [RUNS] [ANSWERS_PER_RUN] [ROUNDS] [ANSWER_ROUNDS]
//     A school year generated on the server with SQL: 500 learners in 13
//     classes, RUNS runs (200,000) with their ends, ANSWERS_PER_RUN answers
//     each (30). A class's overview, one learner's history, the class's weak
//     words, the history queries' plans, the tables' sizes, a backup with
//     pg_dump and its restore, and a graduate's data removed. First the
//     teacher's path as the program takes it: signed in, the roster and the
//     runs brought into a fresh record, the class's overview read from it;
//     the answers after; the weak words from the record; the next visit.
//
//   bench_server teacher [RUNS] [ANSWERS_PER_RUN] [ROUNDS] [ANSWER_ROUNDS]
//     The same year, the teacher's path and the weak words in one statement
//     alone. ROUNDS fresh records are signed into (11), the first
//     ANSWER_ROUNDS of them (3) go on to the answers and the next visit.
//
// Without arguments both run, one after the other. Run as root (the cluster
// is started as postgres through runuser) or as a user that may run initdb.
// The program runs itself as each classroom program: bench_server computer
// LEARNER OFFSET_MS WORDS.

#include "Median.h"
#include "RecordBench.h"
#include "record/ClassRecord.h"
#include "record/RunKeeper.h"
#include "record/SchoolServer.h"
#include "record/server/History.h"
#include "record/server/PgConnection.h"
#include "record/server/ServerRoster.h"
#include "record/server/ServerSchema.h"
#include "record/server/TeacherSession.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("school");
const QString kRoomLogin = QStringLiteral("room_login");
const QString kTeacherLogin = QStringLiteral("teacher_login");
const QString kPassword = QStringLiteral("bench-pw");

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// The machine's busy and total CPU ticks, all cores (/proc/stat).
std::pair<qint64, qint64> cpuTicks()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    qint64 total = 0;
    qint64 idle = 0;
    for (int i = 1; i < fields.size(); ++i) {
        total += fields[i].toLongLong();
        if (i == 4 || i == 5)  // idle, iowait
            idle += fields[i].toLongLong();
    }
    return {total - idle, total};
}

QString figures(const std::vector<double> &values, const char *unit = "ms")
{
    if (values.empty())
        return QStringLiteral("none");
    return QStringLiteral("median %1 %4, p99 %2 %4, most %3 %4 (n=%5)")
        .arg(median(values), 0, 'f', 1)
        .arg(percentile(values, 99), 0, 'f', 1)
        .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 1)
        .arg(QLatin1String(unit))
        .arg(values.size());
}

// CPU seconds a process has run, user and system (/proc/PID/stat).
double processCpuS(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // pid (comm) state …: utime and stime are the 12th and 13th fields after comm.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong())
           / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The server's processes' CPU seconds by process, as last seen: a backend
// that ends keeps what it had at the last look.
void seeServerCpu(const PgCluster &cluster, std::map<qint64, double> &seen)
{
    for (const qint64 pid : cluster.serverPids())
        seen[pid] = processCpuS(pid);
}

double cpuS(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Thrown up to main, so that the cluster is stopped and its folder removed.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// A cluster set as a school's server would be: durable commits, the
// server's default shared buffers and connections, function call counts.
std::unique_ptr<PgCluster> startServer()
{
    if (const QString missing = PgCluster::unavailable(); !missing.isEmpty())
        fail(missing);
    auto cluster = std::make_unique<PgCluster>();
    if (!cluster->start())
        fail(cluster->error());
    for (const char *setting :
         {"fsync = on", "synchronous_commit = on", "full_page_writes = on", "shared_buffers = '128MB'",
          "max_connections = 100", "maintenance_work_mem = '256MB'", "track_functions = 'pl'"}) {
        if (!cluster->superuser(QStringLiteral("ALTER SYSTEM SET %1").arg(QLatin1String(setting))))
            fail(cluster->error());
    }
    if (!cluster->stop() || !cluster->restart())
        fail(cluster->error());
    if (!cluster->addDatabase(kDatabase, QStringLiteral("postgres")))
        fail(cluster->error());
    PgConnection admin;
    if (!admin.open(cluster->conninfo(kDatabase, QStringLiteral("postgres"))))
        fail(admin.lastError());
    const ServerSchema::Setup setup = ServerSchema::setup(admin);
    if (!setup.ok)
        fail(setup.message);
    if (!cluster->addLogin(kRoomLogin, kPassword, {ServerSchema::classroomRole(kDatabase)})
        || !cluster->addLogin(kTeacherLogin, kPassword, {ServerSchema::teacherRole(kDatabase)}))
        fail(cluster->error());
    return cluster;
}

PgConnection::Result must(PgConnection &connection, const QString &sql)
{
    PgConnection::Result result = connection.exec(sql);
    if (!result.ok)
        fail(QStringLiteral("%1: %2").arg(sql.left(80), result.message));
    return result;
}

// The teacher's overview on a server computer: the roster, then each
// learner of the class's history, summarised. Histories are kept for the
// weak words when asked for.
struct ClassRead {
    std::vector<Learner> learners;
    std::vector<FetchedHistory> histories;
    ClassOverview overview;
    std::size_t runs = 0;
    std::size_t answers = 0;
};

ClassRead readClass(PgConnection &teacher, const QString &className)
{
    ClassRead read;
    std::vector<Learner> roster;
    QString error;
    if (!ServerRoster::fetch(teacher, roster, &error))
        fail(QStringLiteral("the roster: %1").arg(error));
    read.learners = learnersIn({ClassGroup::Kind::Class, className}, roster);
    std::vector<LearnerRuns> runs;
    for (const Learner &learner : read.learners) {
        FetchedHistory history;
        if (!ServerHistory::fetch(teacher, learner.id, history, &error))
            fail(QStringLiteral("the history of %1: %2").arg(learner.id, error));
        LearnerRuns entry{learner, {}, {}};
        entry.runs.reserve(history.runs.size());
        for (const FetchedRun &run : history.runs)
            entry.runs.push_back(run.row);
        read.runs += history.runs.size();
        read.answers += history.answers.size();
        runs.push_back(std::move(entry));
        read.histories.push_back(std::move(history));
    }
    read.overview = makeOverview(runs);
    return read;
}

// A learner's judged answers by word, as the weak words take them: words
// never answered wrong left out.
std::vector<WeakWords::History> weakHistories(const FetchedHistory &history)
{
    std::map<std::pair<QString, QString>, WeakWords::History> words;
    for (const FetchedAnswer &answer : history.answers) {
        if (answer.row.kind != AnswerKind::Right && answer.row.kind != AnswerKind::Wrong)
            continue;
        WeakWords::History &word = words[{answer.row.lessonKey, answer.row.spelling}];
        word.lessonKey = answer.row.lessonKey;
        word.spelling = answer.row.spelling;
        word.answers.push_back({answer.row.at, answer.row.kind == AnswerKind::Right});
    }
    std::vector<WeakWords::History> out;
    for (auto &[key, word] : words) {
        if (std::any_of(word.answers.begin(), word.answers.end(), [](const WeakWords::Answer &a) { return !a.right; }))
            out.push_back(std::move(word));
    }
    return out;
}

// ---------------------------------------------------------------------------
// One classroom program: the keeper and the school's server as the program
// has them. Tells the bench "ready" once its learner is chosen from the
// server's roster, starts its test WORDS answers long OFFSET ms after "go",
// and says "done" once the sender has nothing waiting.

int computer(const QString &learnerId, int offsetMs, int words)
{
    const NoLessons lessons;
    RunKeeper keeper(lessons);
    keeper.open();
    SchoolServer server(keeper, QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    bool chosen = false;
    bool finished = false;
    QObject::connect(&server, &SchoolServer::rosterArrived, [&] {
        if (chosen)
            return;
        chosen = true;
        keeper.setLearner(learnerId);
        std::printf("ready\n");
        std::fflush(stdout);
    });
    const auto doneIfSent = [&] {
        if (finished && server.waiting() == 0) {
            std::printf("done\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    };
    QObject::connect(&server, &SchoolServer::statusChanged, doneIfSent);
    if (!server.start())
        fail(QStringLiteral("the service \"wordmill\" is not defined (PGSERVICEFILE)"));

    LessonState lesson;
    lesson.LessonKey = QStringLiteral("N3");
    lesson.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ ３");
    QTimer answering;
    answering.setTimerType(Qt::PreciseTimer);
    answering.setInterval(1000);
    int asked = 0;
    int right = 0;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        const bool ok = (asked * 7 + offsetMs) % 4 != 0;
        keeper.answered(QStringLiteral("word%1").arg(asked), ok ? RunLog::Answer::Right : RunLog::Answer::Wrong);
        right += ok;
        if (++asked < words)
            return;
        answering.stop();
        keeper.runFinished(right * 100 / words);
        keeper.flush();
        finished = true;
        // The sender says when what the flush wrote has gone.
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            return;
        }
        input.setEnabled(false);
        QTimer::singleShot(offsetMs, Qt::PreciseTimer, [&] {
            keeper.runStarted(ModeCode::Test, lesson);
            answering.start();
        });
    });
    QTimer::singleShot(600000, [&] {
        std::printf("timeout waiting=%d problem=%s\n", server.waiting(), qPrintable(server.problem()));
        std::fflush(stdout);
        QCoreApplication::exit(1);
    });
    return QCoreApplication::exec();
}

// ---------------------------------------------------------------------------

void live(int computers, int words)
{
    std::printf("== %d classroom programs, a %d-word test each, one answer a second (load average before: %s)\n",
                computers, words, qPrintable(loadAverage()));
    std::unique_ptr<PgCluster> cluster = startServer();
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/wmbench-XXXXXX"));

    // The class on the server, as the teacher writes it from a roster.
    PgConnection teacher;
    if (!teacher.open(cluster->tcpConninfo(QStringLiteral("127.0.0.1"), kDatabase, kTeacherLogin, kPassword)))
        fail(teacher.lastError());
    std::vector<Learner> roster;
    for (int n = 1; n <= computers; ++n)
        roster.push_back({QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("R%1").arg(n),
                          QStringLiteral("2-1"), QStringLiteral("2"), n, QStringLiteral("生徒　%1").arg(n),
                          QStringLiteral("せいと　%1").arg(n), false, false});
    QString error;
    if (!ServerRoster::write(teacher, roster, QStringLiteral("2-1"), QStringLiteral("bench"), &error))
        fail(error);

    // Every computer finds the server through the service, as the program does.
    const QString serviceFile = folder.filePath(QStringLiteral("pg_service.conf"));
    {
        QFile file(serviceFile);
        if (!file.open(QIODevice::WriteOnly))
            fail(file.errorString());
        file.write(QStringLiteral("[wordmill]\nhost=127.0.0.1\nport=%1\ndbname=%2\nuser=%3\npassword=%4\n")
                       .arg(cluster->port())
                       .arg(kDatabase, kRoomLogin, kPassword)
                       .toUtf8());
    }

    std::vector<std::unique_ptr<QProcess>> programs;
    for (int n = 0; n < computers; ++n) {
        const QString home = folder.filePath(QStringLiteral("computer%1").arg(n));
        QDir().mkpath(home);
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
        environment.insert(QStringLiteral("PGSERVICEFILE"), serviceFile);
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("wordmill.record.info=false"));
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Spread over the first second, as a class starts when told to.
        program->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("computer"), roster[n].id, QString::number(n * 1000 / computers), QString::number(words)});
        programs.push_back(std::move(program));
    }
    QElapsedTimer clock;
    clock.start();
    const auto firstLine = [&](QProcess &program, int ms) {
        while (!program.canReadLine()) {
            if (clock.elapsed() > ms || program.state() == QProcess::NotRunning)
                return QByteArray();
            program.waitForReadyRead(100);
        }
        return program.readLine().trimmed();
    };
    for (auto &program : programs) {
        const QByteArray said = firstLine(*program, 300000);
        if (said != "ready")
            fail(QStringLiteral("a program did not get ready: '%1'").arg(QString::fromUtf8(said)));
    }
    std::printf("all %d programs ready (roster fetched, learner chosen) %.1f s after they were started\n", computers,
                static_cast<double>(clock.elapsed()) / 1000);

    PgConnection admin;
    if (!admin.open(cluster->conninfo(kDatabase, QStringLiteral("postgres"))))
        fail(admin.lastError());
    must(admin, QStringLiteral("SELECT pg_stat_reset()"));
    const QString connections =
        must(admin, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'").arg(kRoomLogin))
            .value(0, 0);
    const auto cpuBefore = cpuTicks();
    std::map<qint64, double> serverBefore;
    seeServerCpu(*cluster, serverBefore);
    std::map<qint64, double> serverSeen = serverBefore;
    qint64 nextLook = 0;
    const double selfBefore = cpuS(RUSAGE_SELF);
    clock.restart();
    for (auto &program : programs) {
        program->write("go\n");
        program->waitForBytesWritten(1000);
    }

    // The teacher's overview every 5 s while the class answers.
    std::vector<double> overviewMs;
    std::size_t lastRuns = 0;
    std::size_t lastAnswers = 0;
    int done = 0;
    qint64 nextOverview = 5000;
    std::vector<bool> ended(programs.size(), false);
    while (done < computers) {
        if (clock.elapsed() >= nextLook) {
            nextLook += 500;
            seeServerCpu(*cluster, serverSeen);
        }
        if (clock.elapsed() >= nextOverview) {
            nextOverview += 5000;
            QElapsedTimer timer;
            timer.start();
            const ClassRead read = readClass(teacher, QStringLiteral("2-1"));
            overviewMs.push_back(ms(timer));
            lastRuns = read.runs;
            lastAnswers = read.answers;
        }
        for (std::size_t n = 0; n < programs.size(); ++n) {
            QProcess &program = *programs[n];
            while (!ended[n] && program.canReadLine()) {
                const QByteArray line = program.readLine().trimmed();
                if (line == "done") {
                    ended[n] = true;
                    ++done;
                } else {
                    fail(QStringLiteral("program %1: %2").arg(n).arg(QString::fromUtf8(line)));
                }
            }
            if (!ended[n] && program.state() == QProcess::NotRunning)
                fail(QStringLiteral("program %1 ended before its rows were sent").arg(n));
        }
        if (clock.elapsed() > 600000)
            fail(QStringLiteral("the class did not finish in 10 minutes"));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000;
    const auto cpuAfter = cpuTicks();
    seeServerCpu(*cluster, serverSeen);
    double serverS = 0;
    for (const auto &[pid, seconds] : serverSeen)
        serverS += seconds - (serverBefore.count(pid) ? serverBefore.at(pid) : 0.0);
    const double teacherS = cpuS(RUSAGE_SELF) - selfBefore;
    const double busy = 100.0 * static_cast<double>(cpuAfter.first - cpuBefore.first)
                        / static_cast<double>(std::max<qint64>(1, cpuAfter.second - cpuBefore.second));
    std::printf("every program's rows sent %.1f s after go; the machine's two cores %.0f %% busy meanwhile (load "
                "average after: %s); %s classroom connections\n",
                seconds, busy, qPrintable(loadAverage()), qPrintable(connections));
    // The senders' backends count their calls as they end.
    for (auto &program : programs)
        program->waitForFinished(5000);
    programs.clear();
    QThread::msleep(2000);
    const PgConnection::Result submitted =
        must(admin, QStringLiteral("SELECT calls, round(total_time::numeric, 1), round((total_time / "
                                   "greatest(calls, 1))::numeric, 2) FROM pg_stat_user_functions WHERE funcname = "
                                   "'submit'"));
    std::printf("CPU: the server's processes %.1f s during the test (looked at every 0.5 s); the %d programs with "
                "their senders %.1f s over "
                "their whole lives (start, roster, test); this process (the teacher's overviews) %.1f s\n",
                serverS, computers, cpuS(RUSAGE_CHILDREN), teacherS);
    const QString submits =
        submitted.rows.empty() ? QStringLiteral("not counted") : submitted.rows.front().join(QStringLiteral(" / "));

    const PgConnection::Result counts =
        must(admin, QStringLiteral("SELECT (SELECT count(*) FROM wordmill.answers), (SELECT count(DISTINCT id) FROM "
                                   "wordmill.answers), (SELECT count(*) FROM wordmill.runs), (SELECT count(*) FROM "
                                   "wordmill.run_ends), (SELECT count(*) FROM wordmill.refused)"));
    std::printf("on the server: %s answers, %s distinct UUIDs (expected %d), %s runs, %s ends, %s refused\n",
                qPrintable(counts.value(0, 0)), qPrintable(counts.value(0, 1)), computers * words,
                qPrintable(counts.value(0, 2)), qPrintable(counts.value(0, 3)), qPrintable(counts.value(0, 4)));
    // answered_at: the computer's clock as the learner answered; received_at:
    // the server's, as the batch's transaction began (one machine, one clock).
    const PgConnection::Result latency = must(
        admin, QStringLiteral(
                   "SELECT count(*), round(percentile_cont(0.5) WITHIN GROUP (ORDER BY d)::numeric, 1), "
                   "round(percentile_cont(0.99) WITHIN GROUP (ORDER BY d)::numeric, 1), round(max(d)::numeric, 1), "
                   "round(min(d)::numeric, 1) FROM (SELECT extract(epoch FROM received_at - answered_at) * 1000 AS d "
                   "FROM wordmill.answers) AS l"));
    std::printf("answer to server: median %s ms, p99 %s ms, most %s ms, least %s ms (n=%s)\n",
                qPrintable(latency.value(0, 1)), qPrintable(latency.value(0, 2)), qPrintable(latency.value(0, 3)),
                qPrintable(latency.value(0, 4)), qPrintable(latency.value(0, 0)));
    const PgConnection::Result batches =
        must(admin, QStringLiteral("SELECT count(*), round(avg(n), 1), max(n) FROM (SELECT count(*) AS n FROM "
                                   "wordmill.answers GROUP BY received_at, login, learner_id) AS b"));
    std::printf("submit: calls / total ms / ms a call: %s; answers arrived in %s batches of %s answers on average "
                "(most %s)\n",
                qPrintable(submits), qPrintable(batches.value(0, 0)), qPrintable(batches.value(0, 1)),
                qPrintable(batches.value(0, 2)));
    std::printf("teacher's overview (roster, %d histories, summarised), every 5 s: %s; the last: %zu runs, %zu "
                "answers\n",
                computers, qPrintable(figures(overviewMs)), lastRuns, lastAnswers);
}

// ---------------------------------------------------------------------------

struct Timed {
    double seconds = 0;
    QString output;
};

Timed timedRun(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(3600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(process.readAll())));
    return {static_cast<double>(timer.nsecsElapsed()) / 1e9, QString::fromLocal8Bit(process.readAll())};
}

void printPlan(PgConnection &admin, const QString &function, const QString &learner)
{
    // The function's own query, with its parameter bound, as it runs inside it.
    QString body = must(admin, QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = '%1'").arg(function))
                       .value(0, 0)
                       .trimmed();
    body.replace(QRegularExpression(QStringLiteral("\\blearner\\b")), QStringLiteral("$1"));
    must(admin, QStringLiteral("DEALLOCATE ALL"));
    must(admin, QStringLiteral("PREPARE plan_of(uuid) AS %1").arg(body));
    const PgConnection::Result plan =
        must(admin, QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) EXECUTE plan_of('%1')").arg(learner));
    std::printf("-- wordmill.%s, EXPLAIN (ANALYZE, BUFFERS):\n", qPrintable(function));
    for (const QStringList &row : plan.rows)
        std::printf("   %s\n", qPrintable(row.value(0)));
}

// The class's weak words from the server in one statement (sql: the
// class's judged answers for the learners bound as $1), grouped by learner
// and word here, ranked as the program ranks them.
void oneStatementWeakWords(PgConnection &teacher, const QString &className, const QString &sql)
{
    std::vector<double> oneStatementMs;
    std::size_t judged = 0;
    std::size_t weakWords = 0;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::vector<Learner> roster;
        QString error;
        if (!ServerRoster::fetch(teacher, roster, &error))
            fail(error);
        QStringList ids;
        for (const Learner &learner : learnersIn({ClassGroup::Kind::Class, className}, roster))
            ids << learner.id;
        const PgConnection::Result result =
            teacher.execParams(sql, {QLatin1Char('{') + ids.join(u',') + QLatin1Char('}')});
        if (!result.ok)
            fail(result.message);
        std::map<QString, FetchedHistory> byLearner;
        for (std::size_t row = 0; row < result.rows.size(); ++row) {
            FetchedAnswer answer;
            answer.row.lessonKey = result.value(row, 1);
            answer.row.spelling = result.value(row, 2);
            answer.row.kind = static_cast<AnswerKind>(result.value(row, 3).toInt());
            answer.row.at = QDateTime::fromMSecsSinceEpoch(result.value(row, 4).toLongLong(), Qt::UTC);
            byLearner[result.value(row, 0)].answers.push_back(std::move(answer));
        }
        std::vector<std::vector<WeakWords::History>> histories;
        for (const auto &[id, history] : byLearner)
            histories.push_back(weakHistories(history));
        weakWords = classWeakWords(histories, QDateTime(QDate(2027, 3, 20), QTime(12, 0), Qt::UTC)).size();
        oneStatementMs.push_back(ms(timer));
        judged = result.rows.size();
    }
    std::printf("class %s's weak words from one statement (%zu judged answers, %zu words): %s\n", qPrintable(className),
                judged, weakWords, qPrintable(figures(oneStatementMs)));
}

// ---------------------------------------------------------------------------
// The teacher's path on a server computer, as the program takes it: signed
// in with the teacher's own login over the classroom's service, the roster
// alone brought into the record (what the window opens on), then the runs
// of the class the window shows and the class's overview read from the
// record (what the teacher waits for); then, in the same session, the
// class's answers (in the background, the overview already shown), the
// class's weak words from the record, and the teacher's next visit on the
// same record.

struct TeacherTimes {
    std::vector<double> signInMs, rosterMs, runsSyncMs, overviewReadMs, toOverviewMs;
};

// One sign-in to the class's overview on the record at path; the record's
// learners and the class's overview read through keeper, as the window
// reads them. Returns the session, signed in, for the answers that follow.
std::unique_ptr<TeacherSession> signInToOverview(const QString &path, const QString &conninfo, RecordStore &keeper,
                                                 const QString &className, TeacherTimes &times, int &rosterLearners,
                                                 TeacherSession::Synced &synced, std::size_t &shownLearners,
                                                 std::size_t &shownRuns)
{
    QElapsedTimer timer;
    timer.start();
    auto session = std::make_unique<TeacherSession>(path, conninfo);
    QString error;
    if (!session->signIn(kTeacherLogin, kPassword.toUtf8(), &error))
        fail(QStringLiteral("the teacher's sign-in: %1").arg(error));
    const double signedIn = ms(timer);
    if (!session->bringRoster(rosterLearners, &error))
        fail(QStringLiteral("the roster: %1").arg(error));
    const double rosterIn = ms(timer);
    if (!session->sync(synced, &error, false, className))
        fail(QStringLiteral("the class's runs: %1").arg(error));
    const double runsIn = ms(timer);
    const std::vector<Learner> shown = learnersIn({ClassGroup::Kind::Class, className}, keeper.learners());
    bool read = false;
    const ClassOverview overview = makeOverview(readClassRuns(keeper, shown, false, &read));
    if (!read || overview.learners.size() != shown.size())
        fail(QStringLiteral("the class's runs from the record: %1").arg(keeper.lastError()));
    const double done = ms(timer);
    times.signInMs.push_back(signedIn);
    times.rosterMs.push_back(rosterIn - signedIn);
    times.runsSyncMs.push_back(runsIn - rosterIn);
    times.overviewReadMs.push_back(done - runsIn);
    times.toOverviewMs.push_back(done);
    shownLearners = shown.size();
    shownRuns = 0;
    for (const LearnerOverview &learner : overview.learners)
        for (const auto &[key, summary] : learner.summaries)
            shownRuns += static_cast<std::size_t>(summary.runs);
    return session;
}

void printTeacherTimes(const char *what, const TeacherTimes &times)
{
    std::printf("%s: sign-in to the class's overview %s\n", what, qPrintable(figures(times.toOverviewMs)));
    std::printf("   of which sign-in (connect, schema and role checked) %s\n", qPrintable(figures(times.signInMs)));
    std::printf("   of which the roster alone into the record (bringRoster) %s\n", qPrintable(figures(times.rosterMs)));
    std::printf("   of which the class's runs into the record (sync, runs only, the class) %s\n",
                qPrintable(figures(times.runsSyncMs)));
    std::printf("   of which the class's overview from the record %s\n", qPrintable(figures(times.overviewReadMs)));
}

// The class's answers into the record through the signed-in session.
double syncClassAnswers(TeacherSession &session, const QString &className, TeacherSession::Synced &answers)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!session.sync(answers, &error, true, className))
        fail(QStringLiteral("the class's answers: %1").arg(error));
    return ms(timer);
}

void teacherPath(const PgCluster &cluster, const QString &className, int rounds, int withAnswersRounds)
{
    // The service names the classroom login; the teacher's own comes on top.
    const QString conninfo = cluster.tcpConninfo(QStringLiteral("127.0.0.1"), kDatabase, kRoomLogin);
    TeacherTimes first, second;
    std::vector<double> answersMs, againAnswersMs, weakMs, fileMb;
    TeacherSession::Synced synced, answers;
    int rosterLearners = 0;
    std::size_t shownRuns = 0;
    std::size_t weakWords = 0;
    std::size_t classLearners = 0;
    for (int round = 0; round < rounds; ++round) {
        // The program's own record, open before the teacher signs in.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/wmteacher-XXXXXX"));
        const QString path = folder.filePath(QStringLiteral("record.sqlite"));
        RecordStore keeper(path, QStringLiteral("bench-keeper-%1").arg(round));
        if (keeper.open() != RecordStore::Opened::Ready)
            fail(QStringLiteral("the record: %1").arg(keeper.lastError()));
        std::unique_ptr<TeacherSession> session = signInToOverview(path, conninfo, keeper, className, first,
                                                                   rosterLearners, synced, classLearners, shownRuns);
        if (round >= withAnswersRounds)
            continue;

        // The class's answers, while the teacher already sees the overview.
        answersMs.push_back(syncClassAnswers(*session, className, answers));
        session.reset();
        fileMb.push_back(static_cast<double>(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size())
                         / 1e6);

        // The class's weak words, as the window's tab reads them.
        const std::vector<Learner> shown = learnersIn({ClassGroup::Kind::Class, className}, keeper.learners());
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            weakWords = readClassWeakWords(keeper, shown, QDateTime(QDate(2027, 3, 20), QTime(12, 0), Qt::UTC)).size();
            weakMs.push_back(ms(timer));
        }

        // The teacher's next visit: what was fetched is merged by UUID, the
        // runs first (the answers fetched before stay), the answers after.
        session = signInToOverview(path, conninfo, keeper, className, second, rosterLearners, synced, classLearners,
                                   shownRuns);
        againAnswersMs.push_back(syncClassAnswers(*session, className, answers));
    }
    std::printf("-- the teacher's path, the class shown (TeacherSession into a fresh record: signIn, bringRoster, "
                "sync of class %s's runs, the overview from the record); the roster brings %d learners; the "
                "class's runs' sync %d learners, %d runs; class %s: %zu learners, %zu runs shown\n",
                qPrintable(className), rosterLearners, synced.learners, synced.runs, qPrintable(className),
                classLearners, shownRuns);
    printTeacherTimes("first sign-in, a fresh record", first);
    std::printf("the class's answers' sync after it (%d learners, %d runs, %d answers): %s; the record then %s MB\n",
                answers.learners, answers.runs, answers.answers, qPrintable(figures(answersMs)),
                qPrintable(QString::number(median(fileMb), 'f', 1)));
    std::printf("the class's weak words from the record (readClassWeakWords, %zu words): %s\n", weakWords,
                qPrintable(figures(weakMs)));
    printTeacherTimes("next sign-in, the same record", second);
    std::printf("the class's answers' sync after the next sign-in: %s\n", qPrintable(figures(againAnswersMs)));
}

// rounds: fresh records signed into; the first answerRounds of them go on
// to the answers, the weak words and the next visit.
void year(int runs, int answersPerRun, bool teacherOnly, int rounds, int answerRounds)
{
    constexpr int kLearners = 500;
    std::printf("== A school year on the server: %d learners in 13 classes, %d runs, %lld answers (load average "
                "before: %s)\n",
                kLearners, runs, static_cast<long long>(runs) * answersPerRun, qPrintable(loadAverage()));
    std::unique_ptr<PgCluster> cluster = startServer();
    PgConnection admin;
    if (!admin.open(cluster->conninfo(kDatabase, QStringLiteral("postgres"))))
        fail(admin.lastError());

    // Twelve classes of 40 and one of 20: grades 1 to 3, classes of each.
    // Runs go to learners in turn over 200 school days, so a learner's rows
    // lie spread over the tables as a year leaves them; a mode and a lesson
    // each, 30 answers a run, about one in four wrong where answers are
    // judged (copies in practice and cards seen in flash cards are not).
    // The tables' foreign keys are not checked while the rows are made
    // (session_replication_role): they hold by construction.
    QElapsedTimer timer;
    timer.start();
    must(admin, QStringLiteral("SET session_replication_role = replica"));
    must(admin,
         QStringLiteral("INSERT INTO wordmill.learners(id, roster_id, class_name, grade, number, name, kana) "
                        "SELECT gen_random_uuid(), 'R' || i, (1 + (i - 1) / 40 / 5) || '-' || (1 + (i - 1) / 40 % 5), "
                        "(1 + (i - 1) / 40 / 5)::text, 1 + (i - 1) % 40, '生徒　' || i, 'せいと　' || i "
                        "FROM generate_series(1, %1) AS i")
             .arg(kLearners));
    must(admin, QStringLiteral("CREATE TEMP TABLE numbered AS SELECT id, row_number() OVER (ORDER BY class_name, "
                               "number) - 1 AS n FROM wordmill.learners"));
    const double learnersS = ms(timer) / 1000;
    timer.restart();
    must(admin,
         QStringLiteral(
             "INSERT INTO wordmill.runs(id, learner_id, mode, lesson_key, lesson_title, started_at, login, "
             "received_at) "
             "SELECT gen_random_uuid(), l.id, (i * 7 + i / %2) %% 5, 'N' || (1 + (i * 13 + i / 97) %% 22), "
             "'Ｌｅｓｓｏｎ ' || (1 + (i * 13 + i / 97) %% 22), s.at, 'room_login', s.at + interval '0.3 s' "
             "FROM generate_series(0, %1 - 1) AS i "
             "JOIN numbered l ON l.n = i %% %2 "
             "CROSS JOIN LATERAL (SELECT timestamptz '2026-04-08 08:30+09' + (i::bigint * 200 / %1) * interval '1 "
             "day' + (i %% 400) * interval '1 minute' AS at) AS s")
             .replace(QStringLiteral("%%"), QStringLiteral("%"))
             .arg(runs)
             .arg(kLearners));
    const double runsS = ms(timer) / 1000;
    timer.restart();
    must(admin, QStringLiteral("INSERT INTO wordmill.run_ends(run_id, ended_at, asked, right_count, score, outcome, "
                               "login, received_at) "
                               "SELECT id, started_at + interval '3 min', %1, %1 * 3 / 4, CASE WHEN mode IN (1, 3, 4) "
                               "THEN 75 END, 1, login, started_at + interval '3 min 0.3 s' FROM wordmill.runs")
                    .arg(answersPerRun));
    const double endsS = ms(timer) / 1000;
    timer.restart();
    must(admin, QStringLiteral("INSERT INTO wordmill.answers(id, run_id, learner_id, lesson_key, spelling, kind, "
                               "answered_at, login, received_at) "
                               "SELECT gen_random_uuid(), r.id, r.learner_id, r.lesson_key, 'word' || ((hashtext(r.id "
                               "::text) & 1023) + a * 7) % 40, CASE r.mode WHEN 0 THEN 2 WHEN 2 THEN 3 ELSE "
                               "(CASE WHEN (hashtext(r.id::text)::bigint + a * 5) % 4 = 0 THEN 0 ELSE 1 END) END, "
                               "r.started_at + a * interval '5 s', r.login, r.started_at + a * interval '5 s' + "
                               "interval '0.3 s' FROM wordmill.runs r CROSS JOIN generate_series(0, %1 - 1) AS a")
                    .arg(answersPerRun));
    const double answersS = ms(timer) / 1000;
    must(admin, QStringLiteral("RESET session_replication_role"));
    timer.restart();
    must(admin, QStringLiteral("VACUUM ANALYZE"));
    const double vacuumS = ms(timer) / 1000;
    std::printf("generated: learners %.1f s, runs %.1f s, ends %.1f s, answers %.1f s (indexes kept up as they "
                "went), VACUUM ANALYZE %.1f s\n",
                learnersS, runsS, endsS, answersS, vacuumS);

    const PgConnection::Result sizes = must(
        admin, QStringLiteral("SELECT c.relname, c.reltuples::bigint, pg_total_relation_size(c.oid), "
                              "pg_relation_size(c.oid) FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace "
                              "WHERE s.nspname = 'wordmill' AND c.relkind = 'r' ORDER BY 3 DESC"));
    std::printf("tables: name, rows, total bytes (with indexes and TOAST), heap bytes\n");
    for (const QStringList &row : sizes.rows)
        std::printf("   %s %s %s %s\n", qPrintable(row.value(0)), qPrintable(row.value(1)), qPrintable(row.value(2)),
                    qPrintable(row.value(3)));
    const PgConnection::Result indexes =
        must(admin, QStringLiteral("SELECT indexrelname, pg_relation_size(indexrelid) FROM pg_stat_user_indexes "
                                   "WHERE schemaname = 'wordmill' ORDER BY 2 DESC"));
    for (const QStringList &row : indexes.rows)
        std::printf("   index %s %s\n", qPrintable(row.value(0)), qPrintable(row.value(1)));
    std::printf("database size %s bytes\n",
                qPrintable(must(admin, QStringLiteral("SELECT pg_database_size(current_database())")).value(0, 0)));

    PgConnection teacher;
    if (!teacher.open(cluster->tcpConninfo(QStringLiteral("127.0.0.1"), kDatabase, kTeacherLogin, kPassword)))
        fail(teacher.lastError());
    const QString className = QStringLiteral("2-1");

    // What the program does now: the class through the record.
    teacherPath(*cluster, className, rounds, answerRounds);

    // The class's weak words from one statement of the teacher's on the
    // server: the class's judged answers, grouped by the client (so in no
    // order), instead of 40 whole histories.
    const QString classAnswersSql = QStringLiteral(
        "SELECT learner_id::text, lesson_key, spelling, kind, (extract(epoch FROM answered_at) * 1000)::bigint "
        "FROM wordmill.answers WHERE learner_id = ANY($1::uuid[]) AND kind IN (0, 1)");
    oneStatementWeakWords(teacher, className, classAnswersSql);
    if (teacherOnly)
        return;

    // How the program read the class before: straight from the server. A
    // class's overview, then its weak words from the same histories.
    std::vector<double> overviewMs;
    std::vector<double> weakMs;
    std::size_t classRuns = 0;
    std::size_t classAnswers = 0;
    std::size_t weakWords = 0;
    std::size_t learners = 0;
    std::vector<QString> learnerIds;
    for (int i = 0; i < 21; ++i) {
        timer.restart();
        const ClassRead read = readClass(teacher, className);
        overviewMs.push_back(ms(timer));
        classRuns = read.runs;
        classAnswers = read.answers;
        learners = read.learners.size();
        if (learnerIds.empty()) {
            for (const Learner &learner : read.learners)
                learnerIds.push_back(learner.id);
        }
        if (i < 5) {
            // The weak words: the histories read again (the overview's own
            // reading counts once), each learner's judged answers by word.
            timer.restart();
            const ClassRead again = readClass(teacher, className);
            std::vector<std::vector<WeakWords::History>> histories;
            for (const FetchedHistory &history : again.histories)
                histories.push_back(weakHistories(history));
            weakWords = classWeakWords(histories, QDateTime(QDate(2027, 3, 20), QTime(12, 0), Qt::UTC)).size();
            weakMs.push_back(ms(timer));
        }
    }
    std::printf("class %s's overview (roster of %d read, %zu learners' histories fetched: %zu runs, %zu answers; "
                "summarised): %s\n",
                qPrintable(className), kLearners, learners, classRuns, classAnswers, qPrintable(figures(overviewMs)));
    std::printf("class %s's weak words (%zu words, histories fetched, grouped and ranked): %s\n", qPrintable(className),
                weakWords, qPrintable(figures(weakMs)));

    // Where the overview's time goes: the runs alone, through the same function.
    std::vector<double> runsOnlyMs;
    for (int i = 0; i < 21; ++i) {
        timer.restart();
        std::vector<Learner> roster;
        QString error;
        ServerRoster::fetch(teacher, roster, &error);
        std::vector<LearnerRuns> read;
        for (const Learner &learner : learnersIn({ClassGroup::Kind::Class, className}, roster)) {
            const PgConnection::Result result = teacher.execParams(
                QStringLiteral("SELECT id::text, mode, lesson_key, lesson_title, started_at, ended_at, asked, "
                               "right_count, score, outcome FROM wordmill.history_runs($1::uuid)"),
                {learner.id});
            if (!result.ok)
                fail(result.message);
            LearnerRuns entry{learner, {}, {}};
            for (std::size_t row = 0; row < result.rows.size(); ++row) {
                RunRow run;
                run.mode = result.value(row, 1).toInt();
                run.lessonKey = result.value(row, 2);
                run.lessonTitle = result.value(row, 3);
                run.startedAt = QDateTime::fromMSecsSinceEpoch(result.value(row, 4).toLongLong(), Qt::UTC);
                run.endedAt = QDateTime::fromMSecsSinceEpoch(result.value(row, 5).toLongLong(), Qt::UTC);
                if (!result.isNull(row, 8))
                    run.score = result.value(row, 8).toInt();
                run.outcome = static_cast<RunOutcome>(result.value(row, 9).toInt());
                entry.runs.push_back(run);
            }
            read.push_back(std::move(entry));
        }
        const ClassOverview overview = makeOverview(read);
        runsOnlyMs.push_back(ms(timer));
    }
    std::printf("the same overview from the runs alone (history_runs, no answers): %s\n",
                qPrintable(figures(runsOnlyMs)));

    // One learner's history, every learner of the class in turn, three times.
    std::vector<double> historyMs;
    std::size_t historyRuns = 0;
    std::size_t historyAnswers = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString &id : learnerIds) {
            FetchedHistory history;
            QString error;
            timer.restart();
            if (!ServerHistory::fetch(teacher, id, history, &error))
                fail(error);
            historyMs.push_back(ms(timer));
            historyRuns = history.runs.size();
            historyAnswers = history.answers.size();
        }
    }
    std::printf("one learner's history (%zu runs, %zu answers): %s\n", historyRuns, historyAnswers,
                qPrintable(figures(historyMs)));

    printPlan(admin, QStringLiteral("history_runs"), learnerIds.front());
    printPlan(admin, QStringLiteral("history_answers"), learnerIds.front());
    {
        QStringList ids;
        for (const QString &id : learnerIds)
            ids << id;
        must(admin, QStringLiteral("DEALLOCATE ALL"));
        must(admin, QStringLiteral("PREPARE plan_of(uuid[]) AS %1").arg(classAnswersSql));
        const PgConnection::Result plan =
            must(admin, QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) EXECUTE plan_of('{%1}')").arg(ids.join(u',')));
        std::printf("-- the class's judged answers, EXPLAIN (ANALYZE, BUFFERS):\n");
        for (const QStringList &row : plan.rows)
            std::printf("   %s\n", qPrintable(row.value(0).left(160)));
    }

    // A backup of the school's database, and its restore into a fresh one.
    QTemporaryDir dumps(QDir::tempPath() + QStringLiteral("/wmdump-XXXXXX"));
    const QString dump = dumps.filePath(QStringLiteral("school.dump"));
    const QString bin = PgCluster::binDir();
    const QStringList server{QStringLiteral("-h"), cluster->socketDir(),
                             QStringLiteral("-p"), QString::number(cluster->port()),
                             QStringLiteral("-U"), QStringLiteral("postgres")};
    const Timed dumped = timedRun(bin + QStringLiteral("/pg_dump"),
                                  server + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), dump, kDatabase});
    std::printf("pg_dump -Fc: %.1f s, %lld bytes\n", dumped.seconds, static_cast<long long>(QFileInfo(dump).size()));
    if (!cluster->addDatabase(QStringLiteral("restored"), QStringLiteral("postgres")))
        fail(cluster->error());
    const Timed restored = timedRun(bin + QStringLiteral("/pg_restore"),
                                    server + QStringList{QStringLiteral("-d"), QStringLiteral("restored"), dump});
    std::printf("pg_restore into a fresh database: %.1f s\n", restored.seconds);

    // A graduate's data removed by the teacher, then a whole class's.
    std::vector<double> removeMs;
    for (std::size_t n = 0; n < learnerIds.size(); ++n) {
        timer.restart();
        const PgConnection::Result removed =
            teacher.execParams(QStringLiteral("SELECT wordmill.remove_learner($1::uuid)"), {learnerIds[n]});
        removeMs.push_back(ms(timer));
        if (!removed.ok || removed.value(0, 0) != QStringLiteral("t"))
            fail(QStringLiteral("remove_learner: %1").arg(removed.message));
    }
    std::printf("remove_learner, a learner's %zu runs and %zu answers with them, each its own call: %s\n", historyRuns,
                historyAnswers, qPrintable(figures(removeMs)));
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Wordmill"));
    // Each figure as it comes: a run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString mode = arguments.value(0);
    const auto number = [&](int index, int fallback) {
        bool ok = false;
        const int value = arguments.value(index).toInt(&ok);
        return ok ? value : fallback;
    };
    try {
        if (mode == QStringLiteral("computer"))
            return computer(arguments.value(1), number(2, 0), number(3, 60));
        if (mode == QStringLiteral("live") || mode.isEmpty())
            live(number(1, 40), number(2, 60));
        if (mode == QStringLiteral("year") || mode.isEmpty())
            year(number(1, 200000), number(2, 30), false, number(3, 11), number(4, 3));
        if (mode == QStringLiteral("teacher"))
            year(number(1, 200000), number(2, 30), true, number(3, 11), number(4, 3));
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "bench_server: %s\n", error.what());
        return 1;
    }
    return 0;
}

// The sender against a private PostgreSQL cluster: records kept by real
// programs reach the server exactly once, through a server stopped and
// started again and a server hung with SIGSTOP, during which the program's
// end does not wait; a row the server refuses never holds up the others;
// TLS verified as the service asks, and a refused certificate or password
// said once while the record stays local.

#include "record/Backoff.h"
#include "record/Outbox.h"
#include "record/RecordStore.h"
#include "record/SenderProcess.h"
#include "record/server/PgConnection.h"
#include "record/server/Sender.h"
#include "record/server/ServerRoster.h"
#include "record/server/ServerSchema.h"
#include "core/Navigator.h"
#include "support/PgCluster.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <memory>
#include <clocale>
#include <signal.h>

namespace {

const QString kSender = QStringLiteral(WORDMILL_BUILD_DIR "/wordmill-sender");

// Puts a hung server back on its feet however the test ends.
struct Resume {
    PgCluster &cluster;
    ~Resume() { cluster.signalAll(SIGCONT); }
};

RunRow runRow(const QString &learner = {})
{
    RunRow run;
    run.mode = ModeCode::Test;
    run.lessonKey = QStringLiteral("N3");
    run.lessonTitle = QStringLiteral("Lesson 3");
    run.startedAt = QDateTime::currentDateTimeUtc();
    run.learnerId = learner;
    return run;
}

// Keeps a finished run of n answers in the record.
bool keepRun(RecordStore &store, int answers, const QString &learner = {})
{
    RunRow run = runRow(learner);
    const auto id = store.startRun(run);
    if (!id)
        return false;
    for (int n = 0; n < answers; ++n) {
        if (!store.addAnswer({*id, QStringLiteral("N3"), QStringLiteral("word%1").arg(n), AnswerKind::Right,
                              QDateTime::currentDateTimeUtc()}))
            return false;
    }
    run.id = *id;
    run.endedAt = QDateTime::currentDateTimeUtc();
    run.asked = answers;
    run.right = answers;
    run.score = 100;
    run.outcome = RunOutcome::Finished;
    return store.endRun(run);
}

// Every warning logged as wordmill.record while it lives.
class RecordWarnings {
public:
    RecordWarnings()
    {
        caught.clear();
        previous_ = qInstallMessageHandler(&RecordWarnings::keep);
    }
    ~RecordWarnings() { qInstallMessageHandler(previous_); }
    static inline QStringList caught;

private:
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && context.category && QByteArray(context.category) == "wordmill.record")
            caught << text;
        if (previous_)
            previous_(type, context, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
};

// A certificate authority of its own, which signed nothing the server has.
bool makeOtherAuthority(const QString &folder)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   folder + QStringLiteral("/other.key"), QStringLiteral("-out"), folder + QStringLiteral("/other.crt"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=Another authority")});
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

}  // namespace

class TestSender : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PgCluster> cluster_;
    int databases_ = 0;
    QString database_;
    std::unique_ptr<QTemporaryDir> home_;

    QString pupilInfo() const
    {
        return cluster_->conninfo(database_, database_ + QStringLiteral("_pupil"), QStringLiteral("pupil-pw"));
    }
    QStringList senderArguments(const QString &record) const
    {
        return {QStringLiteral("--record"),         record,
                QStringLiteral("--conninfo"),       pupilInfo(),
                QStringLiteral("--first-pause-ms"), QStringLiteral("50"),
                QStringLiteral("--cap-pause-ms"),   QStringLiteral("400"),
                QStringLiteral("--idle-ms"),        QStringLiteral("50")};
    }
    int count(const QString &sql)
    {
        PgConnection connection;
        if (!connection.open(cluster_->conninfo(database_, QStringLiteral("postgres"))))
            return -1;
        const PgConnection::Result result = connection.exec(sql);
        return result.ok ? result.value(0, 0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Wordmill"));
        // libpq's own words, which the tests look for, in English.
        ::setlocale(LC_MESSAGES, "C");
    }

    // The pauses double from the first to the cap, a minute unless a test
    // gives a shorter one, and start over after a success.
    void pausesGrowToTheirCap_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QList<int>>("pauses");
        QTest::newRow("the program's") << Backoff::kFirstMs << Backoff::kCapMs
                                       << QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
        QTest::newRow("a test's") << 50 << 400 << QList<int>{50, 100, 200, 400, 400};
        QTest::newRow("a cap below the first") << 500 << 100 << QList<int>{500, 500};
    }
    void pausesGrowToTheirCap()
    {
        QFETCH(int, first);
        QFETCH(int, cap);
        QFETCH(QList<int>, pauses);
        Backoff backoff(first, cap);
        QList<int> given;
        for (qsizetype n = 0; n < pauses.size(); ++n)
            given << backoff.next();
        QCOMPARE(given, pauses);
        backoff.reset();
        QCOMPARE(backoff.next(), pauses.first());
    }

    void permanentFailuresAreTheBatchsOwn_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("permanent");
        QTest::newRow("unique violation") << "23505" << true;
        QTest::newRow("check violation") << "23514" << true;
        QTest::newRow("invalid text") << "22P02" << true;
        QTest::newRow("no server") << "" << false;
        QTest::newRow("connection lost") << "08006" << false;
        QTest::newRow("shutting down") << "57P01" << false;
        QTest::newRow("too many connections") << "53300" << false;
        QTest::newRow("no privilege") << "42501" << false;
        QTest::newRow("no function (not set up)") << "42883" << false;
        QTest::newRow("serialization") << "40001" << false;
    }
    void permanentFailuresAreTheBatchsOwn()
    {
        QFETCH(QString, state);
        QFETCH(bool, permanent);
        QCOMPARE(Sender::permanent(state), permanent);
    }

    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", home_->path().toLocal8Bit());
        const QByteArray function = QTest::currentTestFunction();
        if (function.startsWith("pauses") || function.startsWith("permanent"))
            return;
        if (!cluster_) {
            if (const QString missing = PgCluster::unavailable(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
            cluster_ = std::make_unique<PgCluster>(PgCluster::Options{true});
            QVERIFY2(cluster_->start(), qPrintable(cluster_->error()));
        }
        if (!cluster_->running())
            QVERIFY2(cluster_->restart(), qPrintable(cluster_->error()));
        database_ = QStringLiteral("sender%1").arg(++databases_);
        QVERIFY2(cluster_->addDatabase(database_, QStringLiteral("postgres")), qPrintable(cluster_->error()));
        PgConnection admin;
        QVERIFY(admin.open(cluster_->conninfo(database_, QStringLiteral("postgres"))));
        const ServerSchema::Setup done = ServerSchema::setup(admin);
        QVERIFY2(done.ok, qPrintable(done.message));
        QVERIFY2(cluster_->addLogin(database_ + QStringLiteral("_pupil"), QStringLiteral("pupil-pw"),
                                    {ServerSchema::classroomRole(database_)}),
                 qPrintable(cluster_->error()));
    }

    // Five programs at once, each keeping a run of 60 answers through the
    // keeper the screens report to, each with its own sender sending while
    // it writes: every row is on the server once, and marked so.
    void fiveProgramsReachTheServerExactlyOnce()
    {
        constexpr int kPrograms = 5;
        constexpr int kAnswers = 60;
        std::vector<std::unique_ptr<QTemporaryDir>> homes;
        std::vector<std::unique_ptr<QProcess>> programs;
        std::vector<std::unique_ptr<SenderProcess>> senders;
        for (int n = 0; n < kPrograms; ++n) {
            homes.push_back(std::make_unique<QTemporaryDir>());
            const QString record = homes.back()->path() + QStringLiteral("/Wordmill/record.sqlite");
            // The record exists before its sender looks; it begins empty.
            {
                RecordStore store(record, QStringLiteral("made%1").arg(n));
                QCOMPARE(store.open(), RecordStore::Opened::Ready);
            }
            senders.push_back(std::make_unique<SenderProcess>(kSender, senderArguments(record)));
            senders.back()->start();
            auto program = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), homes.back()->path());
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            program->setProcessEnvironment(environment);
            programs.push_back(std::move(program));
        }
        for (auto &program : programs)
            program->start(QStringLiteral(RECORD_PROBE), {QStringLiteral("1"), QString::number(kAnswers)});
        for (auto &program : programs) {
            QVERIFY(program->waitForFinished(60000));
            const QByteArray out = program->readAllStandardOutput();
            QVERIFY2(out.startsWith("stage=2 notices=0 warnings=0"), out.constData());
        }
        QVERIFY2(waitFor(
                     [&] {
                         return std::all_of(senders.begin(), senders.end(),
                                            [](const auto &sender) { return sender->waiting() == 0; });
                     },
                     60000),
                 qPrintable(senders.front()->problem()));
        senders.clear();

        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), kPrograms * kAnswers);
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT id) FROM wordmill.answers")), kPrograms * kAnswers);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.runs")), kPrograms);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.run_ends")), kPrograms);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.refused")), 0);
        // Each program's own learner, named after the account and computer.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.learners WHERE account LIKE '%@%'")), kPrograms);
        for (int n = 0; n < kPrograms; ++n) {
            RecordStore store(homes[n]->path() + QStringLiteral("/Wordmill/record.sqlite"),
                              QStringLiteral("read%1").arg(n));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            QCOMPARE(Outbox::waiting(store.database()), 0);
            QSqlQuery query(store.database());
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM answers WHERE sent = 1")) && query.next());
            QCOMPARE(query.value(0).toInt(), kAnswers);
        }
    }

    // The server stopped while rows wait, and started again: the sender
    // says why they wait, tries again, and sends each row once.
    void aServerStoppedAndStartedAgain()
    {
        const QString record = home_->path() + QStringLiteral("/record.sqlite");
        RecordStore store(record, QStringLiteral("writer"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QVERIFY(keepRun(store, 10));
        SenderProcess sender(kSender, senderArguments(record));
        sender.start();
        QVERIFY2(waitFor([&] { return sender.waiting() == 0; }, 30000), qPrintable(sender.problem()));

        QVERIFY2(cluster_->stop(), qPrintable(cluster_->error()));
        QVERIFY(keepRun(store, 10));
        QVERIFY(keepRun(store, 10));
        QVERIFY(waitFor([&] { return sender.waiting() == 24; }, 30000));
        QVERIFY2(waitFor([&] { return !sender.problem().isEmpty(); }, 30000), "the sender did not say why");

        QVERIFY2(cluster_->restart(), qPrintable(cluster_->error()));
        QVERIFY2(waitFor([&] { return sender.waiting() == 0 && sender.problem().isEmpty(); }, 30000),
                 qPrintable(sender.problem()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 30);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.run_ends")), 3);
    }

    // A server hung (the postmaster and every backend stopped): the record
    // goes on being written, and ending the sender, as the program does at
    // its end, takes no time; once the server goes on, a new sender sends
    // everything, once.
    void aHungServerHoldsNothingUp()
    {
        const QString record = home_->path() + QStringLiteral("/record.sqlite");
        RecordStore store(record, QStringLiteral("writer"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QVERIFY(keepRun(store, 5));
        auto sender = std::make_unique<SenderProcess>(kSender, senderArguments(record));
        sender->start();
        QVERIFY2(waitFor([&] { return sender->waiting() == 0; }, 30000), qPrintable(sender->problem()));

        Resume resume{*cluster_};
        cluster_->signalAll(SIGSTOP);
        QElapsedTimer writing;
        writing.start();
        QVERIFY(keepRun(store, 20));
        QVERIFY2(writing.elapsed() < 1000, qPrintable(QString::number(writing.elapsed())));
        // The sender has seen rows waiting (all 22, or the first of them if
        // it looked while they were being written) and is now stuck in the
        // server with them; ending it does not wait.
        QVERIFY(waitFor([&] { return sender->waiting() > 0; }, 10000));
        QThread::msleep(500);
        QElapsedTimer ending;
        ending.start();
        sender.reset();
        QVERIFY2(ending.elapsed() < 1000, qPrintable(QString::number(ending.elapsed())));

        cluster_->signalAll(SIGCONT);
        SenderProcess again(kSender, senderArguments(record));
        again.start();
        QVERIFY2(waitFor([&] { return again.waiting() == 0; }, 30000), qPrintable(again.problem()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 25);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 2);
    }

    // Rows the server cannot keep (a mode it does not know, a learner the
    // teacher removed) are marked refused, counted there, and never hold up
    // the rows after them.
    void refusedRowsHoldNothingUp()
    {
        const QString record = home_->path() + QStringLiteral("/record.sqlite");
        RecordStore store(record, QStringLiteral("writer"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        Learner gone{{}, {}, QStringLiteral("1-1"), {}, 1, QStringLiteral("卒業生"), {}, false, false};
        QVERIFY(store.addLearner(gone));
        QVERIFY(keepRun(store, 3, gone.id));
        QString error;
        QCOMPARE(Sender(Sender::Options{record, pupilInfo(), QStringLiteral("pupil@pc"), 50, 400, 50, {}},
                        [](const QString &) {})
                     .run(true),
                 0);
        PgConnection admin;
        QVERIFY(admin.open(cluster_->conninfo(database_, QStringLiteral("postgres"))));
        QVERIFY(admin.execParams(QStringLiteral("SELECT wordmill.remove_learner($1::uuid)"), {gone.id}).ok);

        QVERIFY(keepRun(store, 4, gone.id));
        QVERIFY(keepRun(store, 2));
        {
            QSqlQuery query(store.database());
            QVERIFY(query.exec(QStringLiteral("UPDATE runs SET mode = 9 WHERE id = (SELECT MAX(id) FROM runs)")));
        }
        QVERIFY(keepRun(store, 6));
        QStringList lines;
        Sender sender(Sender::Options{record, pupilInfo(), QStringLiteral("pupil@pc"), 50, 400, 50, {}},
                      [&](const QString &line) { lines << line; });
        QCOMPARE(sender.run(true), 0);
        QCOMPARE(lines.last(), QStringLiteral("waiting 0"));

        // The removed learner's start, end and 4 answers; the run of mode 9,
        // its end and its 2 answers.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.refused WHERE reason = 'learner removed'")), 6);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.refused")), 10);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 6);
        QSqlQuery query(store.database());
        QVERIFY(query.exec(QStringLiteral("SELECT sent, COUNT(*) FROM answers GROUP BY sent ORDER BY sent")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), int(Outbox::Sent));
        QCOMPARE(query.value(1).toInt(), 3 + 6);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), int(Outbox::Refused));
        QCOMPARE(query.value(1).toInt(), 4 + 2);
    }

    // The program killed (SIGKILL, its sender with it) while the server
    // hangs, with rows unsent and a run under way, and a batch perhaps
    // already in the server's hands; started again, it closes the run the
    // killed one left open, and once the server goes on every run, end and
    // answer kept is on the server exactly once, by its UUID.
    void aProgramKilledWithRowsUnsentAndStartedAgain()
    {
        const QString record = home_->path() + QStringLiteral("/Wordmill/record.sqlite");
        {
            RecordStore made(record, QStringLiteral("made"));
            QCOMPARE(made.open(), RecordStore::Opened::Ready);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A first run goes through, so that the sender is connected when
        // the server hangs.
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(RECORD_PROBE), {QStringLiteral("1"), QStringLiteral("5")});
        QVERIFY(first.waitForFinished(30000));
        auto sender = std::make_unique<SenderProcess>(kSender, senderArguments(record));
        sender->start();
        QVERIFY2(waitFor([&] { return sender->waiting() == 0; }, 30000), qPrintable(sender->problem()));

        Resume resume{*cluster_};
        cluster_->signalAll(SIGSTOP);
        QProcess killed;
        killed.setProcessEnvironment(environment);
        killed.start(QStringLiteral(RECORD_PROBE), {QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("hold")});
        QByteArray said;
        QVERIFY2(waitFor(
                     [&] {
                         said += killed.readAllStandardOutput();
                         return said.contains("holding");
                     },
                     30000),
                 (said + killed.readAllStandardError()).constData());
        QVERIFY2(said.startsWith("stage=2 notices=0 warnings=0"), said.constData());
        // The sender takes up what waits and sits in the hung server.
        QVERIFY(waitFor([&] { return sender->waiting() > 0; }, 10000));
        QThread::msleep(300);
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        sender.reset();
        cluster_->signalAll(SIGCONT);

        QProcess again;
        again.setProcessEnvironment(environment);
        again.start(QStringLiteral(RECORD_PROBE), {QStringLiteral("1"), QStringLiteral("20")});
        QVERIFY(again.waitForFinished(30000));
        const QByteArray out = again.readAllStandardOutput();
        QVERIFY2(out.startsWith("stage=2 notices=0 warnings=0"), out.constData());
        SenderProcess second(kSender, senderArguments(record));
        second.start();
        QVERIFY2(waitFor([&] { return second.waiting() == 0 && second.problem().isEmpty(); }, 30000),
                 qPrintable(second.problem()));

        // The first, two finished before the kill, the one left open, the
        // one after the start again.
        for (const char *table : {"runs", "run_ends"}) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.%1").arg(QLatin1String(table))), 5);
        }
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT id) FROM wordmill.runs")), 5);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.run_ends WHERE outcome = %1")
                           .arg(int(RunOutcome::Stopped))),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 85);
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT id) FROM wordmill.answers")), 85);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.refused")), 0);

        // The very rows the record keeps, each once.
        RecordStore store(record, QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QSqlQuery query(store.database());
        QVERIFY(query.exec(QStringLiteral("SELECT uuid FROM answers WHERE sent = 1 ORDER BY uuid")));
        QStringList kept;
        while (query.next())
            kept << query.value(0).toString();
        PgConnection admin;
        QVERIFY(admin.open(cluster_->conninfo(database_, QStringLiteral("postgres"))));
        const PgConnection::Result onServer =
            admin.exec(QStringLiteral("SELECT id::text FROM wordmill.answers ORDER BY id::text"));
        QVERIFY(onServer.ok);
        QStringList stored;
        for (const QStringList &row : onServer.rows)
            stored << row.value(0);
        QCOMPARE(stored, kept);
    }

    // One learner on two computers: each sends its own rows; the second
    // fetches the learner's history and then reads it whole, its own rows
    // once (merged by UUID), the other computer's beside them, a run still
    // open there left open here, nothing of it waiting to be sent. A fetch
    // again replaces what was fetched, so that once the teacher removes the
    // learner only this computer's own rows are left.
    void aLearnersHistoryFromAnotherComputer()
    {
        const QString learnerId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const auto record = [&](const QString &name) {
            return home_->path() + QLatin1Char('/') + name + QStringLiteral(".sqlite");
        };
        RecordStore a(record(QStringLiteral("a")), QStringLiteral("a"));
        RecordStore b(record(QStringLiteral("b")), QStringLiteral("b"));
        for (RecordStore *store : {&a, &b}) {
            QCOMPARE(store->open(), RecordStore::Opened::Ready);
            Learner learner{learnerId, {},   QStringLiteral("2-1"), {}, 7, QStringLiteral("髙橋　太郎"), {},
                            false,     false};
            QVERIFY(store->addLearner(learner));
        }
        // On the first computer: a finished run with a mistake, one still open.
        {
            RunRow run = runRow(learnerId);
            const auto id = a.startRun(run);
            QVERIFY(id);
            QVERIFY(a.addAnswer({*id, QStringLiteral("N3"), QStringLiteral("ant"), AnswerKind::Wrong, run.startedAt}));
            QVERIFY(a.addAnswer({*id, QStringLiteral("N3"), QStringLiteral("bee"), AnswerKind::Right, run.startedAt}));
            run.id = *id;
            run.endedAt = run.startedAt.addSecs(60);
            run.asked = 2;
            run.right = 1;
            run.score = 50;
            run.outcome = RunOutcome::Finished;
            QVERIFY(a.endRun(run));
            const auto open = a.startRun(runRow(learnerId));
            QVERIFY(open);
            QVERIFY(a.addAnswer({*open, QStringLiteral("N3"), QStringLiteral("cat"), AnswerKind::Right,
                                 QDateTime::currentDateTimeUtc()}));
        }
        QVERIFY(keepRun(b, 2, learnerId));
        const auto options = [&](const QString &name) {
            return Sender::Options{record(name), pupilInfo(), QStringLiteral("pupil@pc"), 50, 400, 50, {}};
        };
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")})
            QCOMPARE(Sender(options(name), [](const QString &) {}).run(true), 0);

        const auto spellings = [&] {
            QStringList out;
            for (const AnswerRow &answer : b.answers(learnerId))
                out << answer.spelling;
            out.sort();
            return out.join(u',');
        };
        const auto fetchedRows = [&](const QString &table) {
            QSqlQuery query(b.database());
            return query.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fetched = 1").arg(table)) && query.next()
                       ? query.value(0).toInt()
                       : -1;
        };
        // Asked through the sender's process, as the program asks.
        {
            SenderProcess process(kSender, senderArguments(record(QStringLiteral("b"))));
            QSignalSpy fetched(&process, &SenderProcess::fetched);
            process.start();
            QVERIFY(waitFor([&] { return process.waiting() == 0; }, 30000));
            QVERIFY(process.fetch(learnerId));
            QVERIFY2(waitFor([&] { return !fetched.isEmpty(); }, 30000), qPrintable(process.problem()));
            QCOMPARE(fetched.first(), (QVariantList{learnerId, 3, 5}));
        }
        QCOMPARE(b.runs(learnerId).size(), 3u);
        QCOMPARE(spellings(), QStringLiteral("ant,bee,cat,word0,word1"));
        QCOMPARE(fetchedRows(QStringLiteral("runs")), 2);
        QCOMPARE(fetchedRows(QStringLiteral("answers")), 3);
        const std::vector<WeakWords::History> histories = b.histories(learnerId);
        QCOMPARE(histories.size(), 1u);
        QCOMPARE(histories.front().spelling, QStringLiteral("ant"));
        QCOMPARE(Outbox::waiting(b.database()), 0);

        // Fetched again, and the record opened again: nothing doubles, and
        // the run open on the other computer is not this one's to close.
        QVERIFY(Sender(options(QStringLiteral("b")), [](const QString &) {}).fetch(learnerId));
        {
            RecordStore again(record(QStringLiteral("b")), QStringLiteral("again"));
            QCOMPARE(again.open(), RecordStore::Opened::Ready);
            const std::vector<RunRow> runs = again.runs(learnerId);
            QCOMPARE(runs.size(), 3u);
            QCOMPARE(std::count_if(runs.begin(), runs.end(), [](const RunRow &run) { return !run.endedAt.isValid(); }),
                     1);
        }
        QCOMPARE(spellings(), QStringLiteral("ant,bee,cat,word0,word1"));
        QCOMPARE(Sender(options(QStringLiteral("b")), [](const QString &) {}).run(true), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 5);

        PgConnection admin;
        QVERIFY(admin.open(cluster_->conninfo(database_, QStringLiteral("postgres"))));
        QVERIFY(admin.execParams(QStringLiteral("SELECT wordmill.remove_learner($1::uuid)"), {learnerId}).ok);
        QStringList lines;
        QVERIFY(Sender(options(QStringLiteral("b")), [&](const QString &line) { lines << line; }).fetch(learnerId));
        QCOMPARE(lines.last(), QStringLiteral("fetched %1 0 0").arg(learnerId));
        QCOMPARE(b.runs(learnerId).size(), 1u);
        QCOMPARE(spellings(), QStringLiteral("word0,word1"));
        QCOMPARE(fetchedRows(QStringLiteral("runs")), 0);
    }

    // The teacher, with their own login, writes a roster to the server, its
    // names data, never SQL; the classroom's login cannot. A computer
    // fetches it into its record, under the server's UUIDs, and reads it
    // from there while the server is away. The roster written again hides
    // a pupil who left, everywhere at the next fetch.
    void theRosterFromTheServer()
    {
        const QString teacher = database_ + QStringLiteral("_sensei");
        QVERIFY2(cluster_->addLogin(teacher, QStringLiteral("teacher-pw"), {ServerSchema::teacherRole(database_)}),
                 qPrintable(cluster_->error()));
        const auto pupil = [](int number, const QString &name) {
            return Learner{QUuid::createUuid().toString(QUuid::WithoutBraces),
                           QStringLiteral("s%1").arg(number),
                           QStringLiteral("2-1"),
                           QStringLiteral("2"),
                           number,
                           name,
                           QStringLiteral("かな"),
                           false,
                           false};
        };
        std::vector<Learner> roster{pupil(1, QStringLiteral("髙橋　太郎")),
                                    pupil(2, QStringLiteral("O'Brien'); DROP TABLE wordmill.runs; --")),
                                    pupil(3, QStringLiteral("𠮷田　花子"))};
        QString error, state;
        {
            PgConnection classroom;
            QVERIFY(classroom.open(pupilInfo()));
            QVERIFY(!ServerRoster::write(classroom, roster, QStringLiteral("2-1"), QStringLiteral("2nen.xlsx"), &error,
                                         &state));
            QCOMPARE(state, QStringLiteral("42501"));
        }
        PgConnection signedIn;
        QVERIFY(signedIn.open(cluster_->conninfo(database_, teacher), QByteArrayLiteral("teacher-pw")));
        QVERIFY2(ServerRoster::write(signedIn, roster, QStringLiteral("2-1"), QStringLiteral("2nen.xlsx"), &error),
                 qPrintable(error));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.learners")), 3);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 0);

        const QString record = home_->path() + QStringLiteral("/record.sqlite");
        RecordStore store(record, QStringLiteral("computer"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        const auto shown = [](RecordStore &kept) {
            QStringList names;
            for (const Learner &learner : kept.learners()) {
                if (!learner.isDefault && !learner.hidden)
                    names << QStringLiteral("%1 %2 %3").arg(learner.number).arg(learner.name, learner.id);
            }
            return names;
        };
        const auto expected = [](const std::vector<Learner> &learners) {
            QStringList names;
            for (const Learner &learner : learners) {
                if (!learner.hidden)
                    names << QStringLiteral("%1 %2 %3").arg(learner.number).arg(learner.name, learner.id);
            }
            return names;
        };
        {
            SenderProcess process(kSender, senderArguments(record));
            QSignalSpy fetched(&process, &SenderProcess::rosterFetched);
            process.start();
            QVERIFY(waitFor([&] { return process.waiting() == 0; }, 30000));
            QVERIFY(process.fetchRoster());
            QVERIFY2(waitFor([&] { return !fetched.isEmpty(); }, 30000), qPrintable(process.problem()));
            QCOMPARE(fetched.first().first().toInt(), 3);
        }
        QCOMPARE(shown(store), expected(roster));

        // The next year's roster: the second pupil has left, the first is renamed.
        roster[1].hidden = true;
        roster[0].name = QStringLiteral("高橋　太郎");
        QVERIFY2(ServerRoster::write(signedIn, roster, QStringLiteral("2-1"), QStringLiteral("3nen.xlsx"), &error),
                 qPrintable(error));
        QStringList lines;
        QVERIFY(Sender(Sender::Options{record, pupilInfo(), QStringLiteral("pupil@pc"), 50, 400, 50, {}},
                       [&](const QString &line) { lines << line; })
                    .fetchRoster());
        QCOMPARE(lines.last(), QStringLiteral("roster 2"));
        QCOMPARE(shown(store), expected(roster));

        // The server away: the roster kept is the one a start reads.
        QVERIFY2(cluster_->stop(), qPrintable(cluster_->error()));
        lines.clear();
        QVERIFY(!Sender(Sender::Options{record, pupilInfo(), QStringLiteral("pupil@pc"), 50, 400, 50, {}},
                        [&](const QString &line) { lines << line; })
                     .fetchRoster());
        QVERIFY2(lines.filter(QStringLiteral("problem the server cannot be reached")).size() == 1,
                 qPrintable(lines.join(u'\n')));
        RecordStore started(record, QStringLiteral("started"));
        QCOMPARE(started.open(), RecordStore::Opened::Ready);
        QCOMPARE(shown(started), expected(roster));
    }

    // Over TCP, as a school's computers reach their server, with the
    // service's sslmode=verify-full and its sslrootcert: a certificate the
    // authority signed for the host named goes through, encrypted. A
    // certificate for another host name, one signed by an authority the
    // computer does not trust, or a wrong password leaves the record
    // local: the sender reports the reason on its problem line and logs it
    // once however often it tries again, never the password; nothing
    // reaches the server and every row still waits.
    void tlsAndLoginAsTheServiceSays_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("root");  // "ours" or "other"
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("problem");  // empty: everything is sent
        QTest::newRow("verify-full on 127.0.0.1") << "127.0.0.1"
                                                  << "ours"
                                                  << "pupil-pw"
                                                  << "";
        QTest::newRow("verify-full on localhost") << "localhost"
                                                  << "ours"
                                                  << "pupil-pw"
                                                  << "";
        QTest::newRow("a host name the certificate does not name") << "wordmill.invalid"
                                                                   << "ours"
                                                                   << "pupil-pw"
                                                                   << "does not match host name";
        QTest::newRow("an authority that did not sign it") << "127.0.0.1"
                                                           << "other"
                                                           << "pupil-pw"
                                                           << "certificate verify failed";
        QTest::newRow("a wrong password") << "127.0.0.1"
                                          << "ours"
                                          << "not-the-Pa55word"
                                          << "password authentication failed";
    }
    void tlsAndLoginAsTheServiceSays()
    {
        QFETCH(QString, host);
        QFETCH(QString, root);
        QFETCH(QString, password);
        QFETCH(QString, problem);
        if (root == u"other")
            QVERIFY(makeOtherAuthority(home_->path()));
        const QString rootFile = root == u"ours" ? cluster_->caFile() : home_->path() + QStringLiteral("/other.crt");
        // A host name the system cannot resolve is still reached on 127.0.0.1.
        const QString conninfo =
            cluster_->tcpConninfo(host, database_, database_ + QStringLiteral("_pupil"), password)
            + QStringLiteral(" hostaddr=127.0.0.1 sslmode=verify-full sslrootcert='%1'").arg(rootFile);

        const QString record = home_->path() + QStringLiteral("/record.sqlite");
        RecordStore store(record, QStringLiteral("writer"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QVERIFY(keepRun(store, 3));
        QCOMPARE(Outbox::waiting(store.database()), 5);

        RecordWarnings warnings;
        QStringList lines;
        {
            Sender sender(Sender::Options{record, conninfo, QStringLiteral("pupil@pc"), 50, 400, 50, {}},
                          [&](const QString &line) { lines << line; });
            for (int step = 0; step < 5; ++step)
                sender.step();
        }
        const QStringList problems = lines.filter(QRegularExpression(QStringLiteral("^problem ")));
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            QCOMPARE(lines.last(), QStringLiteral("waiting 0"));
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 3);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.run_ends")), 1);
            PgConnection connection;
            QVERIFY2(connection.open(conninfo), qPrintable(connection.lastError()));
            QVERIFY(connection.tlsInUse());
            return;
        }
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
        QCOMPARE(lines.filter(QStringLiteral("waiting")), QStringList{QStringLiteral("waiting 5")});
        QCOMPARE(warnings.caught.size(), 1);
        QVERIFY2(warnings.caught.first().contains(problem), qPrintable(warnings.caught.first()));
        for (const QString &line : lines + warnings.caught)
            QVERIFY2(!line.contains(password), qPrintable(line));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 0);
        QCOMPARE(Outbox::waiting(store.database()), 5);
        QCOMPARE(store.runs().size(), 1u);
        QCOMPARE(store.answers().size(), 3u);

        // The program reads the same reason from its sender's process.
        QStringList arguments = senderArguments(record);
        arguments[arguments.indexOf(QStringLiteral("--conninfo")) + 1] = conninfo;
        SenderProcess process(kSender, arguments);
        process.start();
        QVERIFY2(waitFor([&] { return process.problem().contains(problem); }, 30000), qPrintable(process.problem()));
        QCOMPARE(process.waiting(), 5);
    }

    void cleanupTestCase() { cluster_.reset(); }
};

QTEST_GUILESS_MAIN(TestSender)
#include "test_sender.moc"

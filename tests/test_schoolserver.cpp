// The whole program with a school's server defined as the service
// "wordmill": the roster comes from the server and the chooser is offered,
// a learner's runs from another computer are in their tooltips once they
// are chosen, the runs kept here reach the server and the record window
// says what waits. A hung server holds up neither an exercise nor the
// program's end, by 終了 or by SIGTERM; once it goes on, every row is there
// exactly once.

#include "app/App.h"
#include "record/LearnerChoice.h"
#include "record/Outbox.h"
#include "record/RecordStore.h"
#include "record/SchoolServer.h"
#include "record/server/PgConnection.h"
#include "record/server/Sender.h"
#include "record/server/ServerRoster.h"
#include "record/server/ServerSchema.h"
#include "record/server/TeacherSession.h"
#include "record/TeacherLink.h"
#include "record/ui/ClassOverviewModel.h"
#include "record/ui/ServerSignInBox.h"
#include "record/ui/TeacherMenu.h"
#include "record/ui/TeacherWindow.h"
#include "record/ui/LearnerChooser.h"
#include "record/ui/RecordWindow.h"
#include "screens/FileDlg1.h"
#include "core/Navigator.h"
#include "support/PgCluster.h"
#include "support/ShownWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <clocale>
#include <memory>
#include <signal.h>

namespace {

const QString kDatabase = QStringLiteral("school");
const QString kRoom = QStringLiteral("school_room");
const QString kTeacher = QStringLiteral("school_sensei");

// Puts a hung server back on its feet however the test ends.
struct Resume {
    PgCluster &cluster;
    ~Resume() { cluster.signalAll(SIGCONT); }
};

Learner pupil(int number, const QString &name)
{
    return Learner{QUuid::createUuid().toString(QUuid::WithoutBraces),
                   QStringLiteral("s%1").arg(number),
                   QStringLiteral("3-2"),
                   QStringLiteral("3"),
                   number,
                   name,
                   QStringLiteral("かな"),
                   false,
                   false};
}

// A run of the word test on lesson 3, reported as the screens report it.
void reportRun(RunKeeper &keeper, int answers)
{
    LessonState lesson;
    lesson.LessonKey = QStringLiteral("N3.dat");
    lesson.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ ３");
    keeper.runStarted(ModeCode::Test, lesson);
    for (int n = 0; n < answers; ++n)
        keeper.answered(QStringLiteral("word%1").arg(n), RunLog::Answer::Right);
    keeper.runFinished(100);
}

// The sender the program started (its only child), 0 when there is none.
qint64 childOf(qint64 parent)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

bool alive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

}  // namespace

class TestSchoolServer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PgCluster> cluster_;
    std::unique_ptr<QTemporaryDir> home_;
    std::vector<Learner> roster_;

    // The first column of what the sql gives, sorted; as the cluster's owner.
    QStringList column(const QString &sql)
    {
        PgConnection connection;
        if (!connection.open(cluster_->conninfo(kDatabase, QStringLiteral("postgres"))))
            return {QStringLiteral("no connection")};
        const PgConnection::Result result = connection.exec(sql);
        QStringList values;
        for (size_t row = 0; row < result.rows.size(); ++row)
            values << result.value(row, 0);
        values.sort();
        return values;
    }

    int count(const QString &sql)
    {
        PgConnection connection;
        if (!connection.open(cluster_->conninfo(kDatabase, QStringLiteral("postgres"))))
            return -1;
        const PgConnection::Result result = connection.exec(sql);
        return result.ok ? result.value(0, 0).toInt() : -1;
    }

    // Starts the program on a computer new to the server: the sender
    // starts, the roster comes from the server and the chooser is offered.
    // The menu, or nothing when that did not happen in time.
    static FileDlg1 *startWithTheServersRoster(App &app)
    {
        app.start();
        auto *menu = dynamic_cast<FileDlg1 *>(app.switcher().current());
        if (!menu || !QTest::qWaitFor([&] { return app.schoolServer().configured(); }, 5000)
            || !QTest::qWaitFor([] { return shownWindow<LearnerChooser>() != nullptr; }, 20000))
            return nullptr;
        return menu;
    }

    // The teacher at this computer: its record open, signed in to the
    // server with the teacher's own login.
    struct TeacherHere {
        TeacherHere(const QString &record, const QString &conninfo)
            : store(record, QStringLiteral("teacher")),
              session(record, conninfo)
        {}
        RecordStore store;
        TeacherSession session;
    };
    // Null, with the reason in why, when the record or the sign-in failed.
    std::unique_ptr<TeacherHere> teacherHere(QString &why)
    {
        auto here = std::make_unique<TeacherHere>(home_->filePath(QStringLiteral("record.sqlite")),
                                                  cluster_->conninfo(kDatabase, kRoom));
        if (here->store.open() != RecordStore::Opened::Ready) {
            why = here->store.lastError();
            return nullptr;
        }
        if (!here->session.signIn(kTeacher, QByteArrayLiteral("teacher-pw"), &why))
            return nullptr;
        return here;
    }

    // Starts a word test on lesson 3 for the learner in another computer's
    // record, with one answer.
    static std::optional<RunRow> startTest(RecordStore &store, const Learner &learner, const QDateTime &startedAt)
    {
        RunRow run;
        run.mode = ModeCode::Test;
        run.lessonKey = QStringLiteral("N3");
        run.lessonTitle = QStringLiteral("Ｌｅｓｓｏｎ ３");
        run.startedAt = startedAt;
        run.learnerId = learner.id;
        const auto id = store.startRun(run);
        if (!id)
            return std::nullopt;
        run.id = *id;
        AnswerRow answer;
        answer.runId = *id;
        answer.lessonKey = run.lessonKey;
        answer.spelling = QStringLiteral("apple");
        answer.kind = AnswerKind::Right;
        answer.at = startedAt.addSecs(5);
        if (!store.addAnswer(answer))
            return std::nullopt;
        return run;
    }

    static bool endTest(RecordStore &store, RunRow run, int score)
    {
        run.endedAt = run.startedAt.addSecs(60);
        run.asked = run.right = 10;
        run.score = score;
        run.outcome = RunOutcome::Finished;
        return store.endRun(run);
    }

    // Sends what the record holds as another computer's sender would, its
    // default learner under the account.
    bool sendFrom(const QString &record, const QString &account = QStringLiteral("other@pc"))
    {
        return Sender(
                   {record, cluster_->conninfo(kDatabase, kRoom, QStringLiteral("room-pw")), account, 50, 400, 50, {}},
                   [](const QString &) {})
                   .run(true)
               == 0;
    }

    // Another computer's record, the roster in it.
    std::unique_ptr<RecordStore> anotherComputer(const QTemporaryDir &folder)
    {
        auto store = std::make_unique<RecordStore>(folder.filePath(QStringLiteral("record.sqlite")),
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (store->open() != RecordStore::Opened::Ready || !RecordStore::keepRoster(store->database(), roster_))
            return nullptr;
        return store;
    }

    // A computer of a school without a roster: a finished word test of its
    // account's learner, sent under the account. The learner's id.
    QString sendFromAnAccount(const QString &account, int score)
    {
        QTemporaryDir folder;
        RecordStore store(folder.filePath(QStringLiteral("record.sqlite")),
                          QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (store.open() != RecordStore::Opened::Ready)
            return {};
        Learner own;
        own.id = store.defaultLearnerId();
        const std::optional<RunRow> run = startTest(store, own, QDateTime::currentDateTimeUtc().addDays(-1));
        if (!run || !endTest(store, *run, score)
            || !sendFrom(folder.filePath(QStringLiteral("record.sqlite")), account))
            return {};
        return own.id;
    }

    // Keeps a finished word test on lesson 3, with one answer, for the
    // learner in another computer's record, and sends it.
    bool sendFromAnotherComputer(const Learner &learner, int score,
                                 const QDateTime &startedAt = QDateTime::currentDateTimeUtc().addDays(-1))
    {
        QTemporaryDir other;
        const std::unique_ptr<RecordStore> store = anotherComputer(other);
        if (!store)
            return false;
        const std::optional<RunRow> run = startTest(*store, learner, startedAt);
        return run && endTest(*store, *run, score) && sendFrom(other.filePath(QStringLiteral("record.sqlite")));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Wordmill"));
        ::setlocale(LC_MESSAGES, "C");
        if (const QString missing = PgCluster::unavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        cluster_ = std::make_unique<PgCluster>();
        QVERIFY2(cluster_->start(), qPrintable(cluster_->error()));
        QVERIFY2(cluster_->addDatabase(kDatabase, QStringLiteral("postgres")), qPrintable(cluster_->error()));
        PgConnection admin;
        QVERIFY(admin.open(cluster_->conninfo(kDatabase, QStringLiteral("postgres"))));
        const ServerSchema::Setup done = ServerSchema::setup(admin);
        QVERIFY2(done.ok, qPrintable(done.message));
        QVERIFY(cluster_->addLogin(kRoom, QStringLiteral("room-pw"), {ServerSchema::classroomRole(kDatabase)}));
        QVERIFY(cluster_->addLogin(kTeacher, QStringLiteral("teacher-pw"), {ServerSchema::teacherRole(kDatabase)}));

        // The teacher's roster, on the server before any computer starts.
        roster_ = {pupil(1, QStringLiteral("髙橋　太郎")), pupil(2, QStringLiteral("𠮷田　花子"))};
        PgConnection teacher;
        QVERIFY(teacher.open(cluster_->conninfo(kDatabase, kTeacher), QByteArrayLiteral("teacher-pw")));
        QString error;
        QVERIFY2(ServerRoster::write(teacher, roster_, QStringLiteral("3-2"), QStringLiteral("3-2.csv"), &error),
                 qPrintable(error));
    }

    void init()
    {
        QVERIFY(cluster_);
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_->filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral("config"))));
        // The service as an administrator writes it; no system file.
        const QString service = home_->filePath(QStringLiteral("pg_service.conf"));
        QFile file(service);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[wordmill]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\npassword=room-pw\n")
                       .arg(cluster_->socketDir())
                       .arg(cluster_->port())
                       .arg(kDatabase, kRoom)
                       .toUtf8());
        file.close();
        qputenv("PGSERVICEFILE", QFile::encodeName(service));
        qputenv("PGSYSCONFDIR", QFile::encodeName(home_->filePath(QStringLiteral("none"))));
    }

    // A computer's first start: the roster comes from the server and the
    // chooser is offered; the learner chosen has their run from another
    // computer in the tooltips, the run kept here reaches the server once,
    // and the record window says nothing waits.
    void aComputersFirstStartWithTheServer()
    {
        const Learner &taro = roster_[0];
        // Another computer's run for him, already on the server.
        QVERIFY(sendFromAnotherComputer(taro, 70));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 1);

        App app(QStringLiteral(WORDMILL_BUILD_DIR));
        FileDlg1 *menu = startWithTheServersRoster(app);
        QVERIFY(menu);
        QTest::keyClick(shownWindow<LearnerChooser>()->nameList, Qt::Key_Return);
        QCOMPARE(app.runKeeper().learnerId(), taro.id);
        // His run from the other computer, once his history has come.
        QTRY_VERIFY_WITH_TIMEOUT(app.runKeeper().summaries().count({QStringLiteral("N3"), ModeCode::Test}), 20000);
        QCOMPARE(app.runKeeper().summaries().at({QStringLiteral("N3"), ModeCode::Test}).best->score, 70);

        reportRun(app.runKeeper(), 4);
        app.runKeeper().flush();
        QTRY_COMPARE_WITH_TIMEOUT(
            count(QStringLiteral("SELECT count(*) FROM wordmill.run_ends e JOIN wordmill.runs r ON r.id = e.run_id "
                                 "WHERE r.learner_id = '%1'")
                      .arg(taro.id)),
            2, 20000);
        // Four answered here, one on the other computer.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 5);
        // The one run from elsewhere is kept here apart and never sent back.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 2);

        std::unique_ptr<RecordWindow> window(app.recordMenu().makeWindow(*menu));
        QVERIFY(!window->serverLine->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(window->serverLine->text(), QStringLiteral("学校のサーバーへの送信待ち：0 件"),
                                  10000);
        QCOMPARE(window->serverLine->textFormat(), Qt::PlainText);
    }

    // The teacher at a third computer signs in with their own login (a
    // wrong password and a classroom login are refused in the box), and the
    // overview shows both learners' runs from the other computers.
    void theTeachersWindowFromTheServer()
    {
        QVERIFY(sendFromAnotherComputer(roster_[1], 50));
        QVERIFY(!sendFromAnAccount(QStringLiteral("yuki@pc-03"), 30).isEmpty());
        App app(QStringLiteral(WORDMILL_BUILD_DIR));
        FileDlg1 *menu = startWithTheServersRoster(app);
        QVERIFY(menu);
        shownWindow<LearnerChooser>()->reject();

        app.teacherMenu().askPassword(menu);
        ServerSignInBox *box = app.teacherMenu().signInBox();
        QVERIFY(box);
        QVERIFY(!app.teacherMenu().passwordBox());
        const std::vector<std::pair<QString, QString>> refusedLogins{{kTeacher, QStringLiteral("wrong")},
                                                                     {kRoom, QStringLiteral("room-pw")}};
        for (const auto &[login, password] : refusedLogins) {
            box->loginEdit->setText(login);
            box->passwordEdit->setText(password);
            box->submit();
            QVERIFY(box->busy());
            QVERIFY(box->passwordEdit->text().isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!box->busy(), 20000);
            QVERIFY2(box->message->text().startsWith(QStringLiteral("サインインできませんでした。")),
                     qPrintable(box->message->text()));
            QVERIFY(!app.teacherMenu().window());
        }
        box->loginEdit->setText(kTeacher);
        box->passwordEdit->setText(QStringLiteral("teacher-pw"));
        box->submit();
        QTRY_VERIFY_WITH_TIMEOUT(app.teacherMenu().window(), 20000);
        TeacherWindow *window = app.teacherMenu().window();
        QVERIFY(window->serverLink() && window->serverLink()->isSignedIn());
        QVERIFY(window->serverLine->text().contains(kTeacher));
        window->classChoice->setCurrentIndex(window->classChoice->findText(QStringLiteral("3-2（2人）")));
        window->modeChoice->setCurrentIndex(window->modeChoice->findData(ModeCode::Test));
        // The class shown is brought from the server, then shown again.
        const QAbstractItemModel *model = window->overviewModel();
        const auto rows = [model] {
            QStringList shown;
            for (int row = 0; row < model->rowCount(); ++row)
                shown << model->index(row, ClassOverviewModel::NameColumn).data().toString() + QLatin1Char(' ')
                             + model->index(row, ClassOverviewModel::FirstLessonColumn)
                                   .data()
                                   .toString()
                                   .section(u'\n', 0, 0);
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(), (QStringList{QStringLiteral("髙橋　太郎 100 / 100"), QStringLiteral("𠮷田　花子 50 / 50")}), 20000);
        QVERIFY(window->serverLink()->runsIn(QStringLiteral("3-2")));
        QVERIFY(!window->serverLink()->runsIn(QStringLiteral("3-3"))
                || window->serverLink()->runsIn(TeacherLink::everyone()));
        QTRY_VERIFY(!window->serverLine->text().contains(QStringLiteral("読み込んでいます")));
        // The answers come after the runs; the weak words wait for them.
        window->tabs->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(window->serverLink()->answersIn(QStringLiteral("3-2")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(window->weakWordsShown(), 10000);

        // Another computer's own learner, of a school without a roster, is
        // with those without a 組, under its account.
        window->tabs->setCurrentIndex(0);
        const QString noClass = ClassGroup{ClassGroup::Kind::NoClass, {}}.label();
        int noClassRow = -1;
        for (int row = 0; row < window->classChoice->count(); ++row) {
            if (window->classChoice->itemText(row).startsWith(noClass))
                noClassRow = row;
        }
        QVERIFY(noClassRow >= 0);
        window->classChoice->setCurrentIndex(noClassRow);
        QTRY_VERIFY_WITH_TIMEOUT(rows().contains(QStringLiteral("yuki@pc-03 30 / 30")), 20000);
        QVERIFY(window->serverLink()->runsIn(TeacherLink::withoutClass()));
    }

    // The teacher's session itself: a roster read on the teacher's computer
    // goes to the server, and a learner removed there goes from it.
    void theTeachersSessionWritesAndRemoves()
    {
        const QString record = home_->filePath(QStringLiteral("record.sqlite"));
        RecordStore store(record, QStringLiteral("teacher"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        std::vector<Learner> kept = roster_;
        kept.push_back(pupil(3, QStringLiteral("O'Brien'); DROP TABLE wordmill.runs; --")));
        QVERIFY(RecordStore::keepRoster(store.database(), kept));

        TeacherSession session(record, cluster_->conninfo(kDatabase, kRoom));
        QString error;
        QVERIFY2(session.signIn(kTeacher, QByteArrayLiteral("teacher-pw"), &error), qPrintable(error));
        int written = 0;
        QVERIFY2(session.writeRoster(QStringLiteral("3-2.csv"), written, &error), qPrintable(error));
        QCOMPARE(written, 3);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.roster()")), 3);
        const int runsBefore = count(QStringLiteral("SELECT count(*) FROM wordmill.runs"));
        QVERIFY(runsBefore > 0);

        int removed = 0;
        QVERIFY2(session.remove({kept[2].id, QUuid::createUuid().toString(QUuid::WithoutBraces)}, removed, &error),
                 qPrintable(error));
        QCOMPARE(removed, 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.roster()")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.runs")), runsBefore);
        QVERIFY(!session.remove({QStringLiteral("not a uuid")}, removed, &error));
        QVERIFY(!error.isEmpty());
    }

    // The sender's reasons, as the record window says them.
    void reasonsInJapanese_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no server")
            << "the server cannot be reached: connection refused"
            << "学校のサーバーにつながりません（the server cannot be reached: connection refused）";
        QTest::newRow("newer schema")
            << "the server's schema is version 2, this program's 1"
            << "学校のサーバーとこのプログラムの版が合いません（the server's schema is version "
               "2, this program's 1）";
        QTest::newRow("no record yet")
            << "no record at /x/record.sqlite yet"
            << "このコンピューターの記録がまだありません（no record at /x/record.sqlite yet）";
        QTest::newRow("unknown") << "something else"
                                 << "something else";
    }
    void reasonsInJapanese()
    {
        QFETCH(QString, problem);
        QFETCH(QString, shown);
        QCOMPARE(SchoolServer::problemInJapanese(problem), shown);
    }

    // The class tool on a computer with the server: the teacher's own
    // login instead of this computer's password (a classroom login is
    // refused), a roster applied here is written to the server, and the
    // export brings every computer's runs first.
    void theTerminalSignsInToTheServer()
    {
        const QString rosterFile = home_->filePath(QStringLiteral("3-3.csv"));
        QFile csv(rosterFile);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("組,番号,氏名,ふりがな\n3-3,1,森　一郎,もり いちろう\n3-3,2,林　二郎,はやし じろう\n");
        csv.close();
        const auto tool = [&](const QStringList &arguments, const QString &login, const QByteArray &password) {
            QFile file(home_->filePath(QStringLiteral("password")));
            file.open(QIODevice::WriteOnly);
            file.write(password + '\n');
            file.close();
            QProcess process;
            process.setStandardInputFile(QProcess::nullDevice());
            process.start(QStringLiteral(WORDMILL_BUILD_DIR "/wordmill-class"),
                          arguments
                              + QStringList{QStringLiteral("--server-login"), login, QStringLiteral("--password-file"),
                                            file.fileName()});
            process.waitForFinished(60000);
            return std::make_pair(process.exitCode(),
                                  QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()));
        };
        const QStringList apply{QStringLiteral("roster"), rosterFile, QStringLiteral("--yes")};
        auto [status, said] = tool(apply, kRoom, "room-pw");
        QCOMPARE(status, 1);
        QVERIFY2(said.contains(QStringLiteral("is not in the role school_teacher")), qPrintable(said));
        std::tie(status, said) = tool(apply, kTeacher, "wrong");
        QCOMPARE(status, 1);
        QVERIFY2(said.contains(QStringLiteral("cannot sign in")), qPrintable(said));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.learners WHERE class_name = '3-3'")), 0);

        std::tie(status, said) = tool(apply, kTeacher, "teacher-pw");
        QVERIFY2(status == 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("written to the school's server: 2 learners")), qPrintable(said));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.roster() WHERE class_name = '3-3'")), 2);

        const QString folder = home_->filePath(QStringLiteral("export"));
        std::tie(status, said) = tool({QStringLiteral("export"), folder}, kTeacher, "teacher-pw");
        QVERIFY2(status == 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("from the school's server: ")), qPrintable(said));
        QFile written(folder + QStringLiteral("/class.csv"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString table = QString::fromUtf8(written.readAll());
        // 𠮷田 花子's run from another computer, brought in before writing.
        QVERIFY2(table.contains(QStringLiteral("𠮷田　花子")), qPrintable(table));
    }

    // The answers come after the runs; what the teacher did meanwhile on
    // this computer stays: a learner read in from a roster is not hidden
    // by the server's roster of a moment ago, one removed is not brought
    // back.
    void theAnswersUndoNothingDoneMeanwhile()
    {
        QString error;
        const std::unique_ptr<TeacherHere> here = teacherHere(error);
        QVERIFY2(here, qPrintable(error));
        RecordStore &store = here->store;
        TeacherSession &session = here->session;
        TeacherSession::Synced synced;
        QVERIFY2(session.sync(synced, &error, false), qPrintable(error));
        QCOMPARE(synced.answers, 0);
        const auto shown = [&store] {
            QStringList names;
            for (const Learner &learner : store.learners())
                if (!learner.isDefault && !learner.hidden)
                    names << learner.name;
            names.sort();
            return names;
        };
        const QStringList fromServer = shown();
        QVERIFY(fromServer.size() >= 2);

        // Meanwhile: a newcomer read in here, the first on the server removed here.
        std::vector<Learner> withNewcomer;
        for (const Learner &learner : store.learners())
            if (!learner.isDefault)
                withNewcomer.push_back(learner);
        withNewcomer.push_back(pupil(9, QStringLiteral("転入　生")));
        QVERIFY(RecordStore::keepRoster(store.database(), withNewcomer));
        QVERIFY(store.removeLearners({roster_[0].id}));

        QVERIFY2(session.sync(synced, &error, true), qPrintable(error));
        QVERIFY(synced.runs > 0);
        QStringList expected = fromServer;
        expected.removeOne(roster_[0].name);
        expected << QStringLiteral("転入　生");
        expected.sort();
        QCOMPARE(shown(), expected);
    }

    // A teacher's next visit brings what is new since the last; a run that
    // reached the server late, and one gone from it, are set right too.
    void aVisitBringsWhatIsNew()
    {
        QString error;
        const std::unique_ptr<TeacherHere> here = teacherHere(error);
        QVERIFY2(here, qPrintable(error));
        RecordStore &store = here->store;
        TeacherSession &session = here->session;
        int learners = 0;
        QVERIFY2(session.bringRoster(learners, &error), qPrintable(error));
        const Learner learner = roster_[1];
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(sendFromAnotherComputer(learner, 70, now.addDays(-30)));
        QVERIFY(sendFromAnotherComputer(learner, 80, now.addDays(-20)));
        const auto heldHere = [&](const char *table) {
            QSqlQuery query(store.database());
            query.prepare(
                QStringLiteral("SELECT uuid FROM %1 WHERE learner_id = ? AND fetched = 1").arg(QLatin1String(table)));
            query.addBindValue(learner.id);
            QStringList uuids;
            if (query.exec())
                while (query.next())
                    uuids << query.value(0).toString();
            uuids.sort();
            return uuids;
        };
        const auto onServer = [&](const char *table) {
            return column(QStringLiteral("SELECT id::text FROM wordmill.%1 WHERE learner_id = '%2'")
                              .arg(QLatin1String(table), learner.id));
        };
        const auto bothHalves = [&](TeacherSession::Synced &runs, TeacherSession::Synced &answers) {
            return session.sync(runs, &error, false, QStringLiteral("3-2"))
                   && session.sync(answers, &error, true, QStringLiteral("3-2"));
        };
        TeacherSession::Synced runs, answers;
        QVERIFY2(bothHalves(runs, answers), qPrintable(error));
        QCOMPARE(heldHere("runs"), onServer("runs"));
        QCOMPARE(heldHere("answers"), onServer("answers"));
        QCOMPARE(runs.runs, count(QStringLiteral("SELECT count(*) FROM wordmill.runs r JOIN wordmill.learners l "
                                                 "ON l.id = r.learner_id WHERE l.class_name = '3-2'")));

        // Today's run: the visit reads from a day before the newest run
        // held (twenty days ago), not the month-old one again.
        QVERIFY(sendFromAnotherComputer(learner, 90, now.addSecs(-3600)));
        QVERIFY2(bothHalves(runs, answers), qPrintable(error));
        QCOMPARE(heldHere("runs"), onServer("runs"));
        QCOMPARE(heldHere("answers"), onServer("answers"));
        const int classRuns = count(QStringLiteral("SELECT count(*) FROM wordmill.runs r JOIN wordmill.learners l "
                                                   "ON l.id = r.learner_id WHERE l.class_name = '3-2'"));
        QVERIFY2(runs.runs >= 1 && runs.runs < classRuns, qPrintable(QString::number(runs.runs)));

        // A run from a computer that was away for weeks, and one an
        // administrator deleted on the server.
        QVERIFY(sendFromAnotherComputer(learner, 60, now.addDays(-25)));
        QCOMPARE(count(QStringLiteral("WITH gone AS (DELETE FROM wordmill.runs WHERE learner_id = '%1' AND "
                                      "started_at < now() - interval '27 days' RETURNING 1) SELECT count(*) FROM gone")
                           .arg(learner.id)),
                 1);
        QVERIFY2(bothHalves(runs, answers), qPrintable(error));
        QCOMPARE(heldHere("runs"), onServer("runs"));
        QCOMPARE(heldHere("answers"), onServer("answers"));
        // A run under way on a computer during the visit, ended after it
        // when runs have started since beyond the day the visit reaches
        // back: its end comes all the same.
        QTemporaryDir folder;
        const std::unique_ptr<RecordStore> other = anotherComputer(folder);
        QVERIFY(other);
        const std::optional<RunRow> open = startTest(*other, learner, now.addSecs(-1800));
        QVERIFY(open);
        QVERIFY(sendFrom(folder.filePath(QStringLiteral("record.sqlite"))));
        QVERIFY2(bothHalves(runs, answers), qPrintable(error));
        QVERIFY(sendFromAnotherComputer(learner, 75, now.addDays(2)));
        QVERIFY2(bothHalves(runs, answers), qPrintable(error));
        QVERIFY(endTest(*other, *open, 55));
        QVERIFY(sendFrom(folder.filePath(QStringLiteral("record.sqlite"))));
        QVERIFY2(bothHalves(runs, answers), qPrintable(error));
        QCOMPARE(heldHere("runs"), onServer("runs"));
        QSqlQuery ended(store.database());
        ended.prepare(QStringLiteral("SELECT score FROM runs WHERE learner_id = ? AND started_at = ?"));
        ended.addBindValue(learner.id);
        ended.addBindValue(open->startedAt.toMSecsSinceEpoch());
        QVERIFY(ended.exec() && ended.next());
        QCOMPARE(ended.value(0).toInt(), 55);

        const QDateTime late = now.addDays(-25);
        QSqlQuery query(store.database());
        query.prepare(QStringLiteral("SELECT score, ended_at IS NOT NULL FROM runs WHERE learner_id = ? AND "
                                     "started_at = ?"));
        query.addBindValue(learner.id);
        query.addBindValue(late.toMSecsSinceEpoch());
        QVERIFY(query.exec() && query.next());
        QCOMPARE(query.value(0).toInt(), 60);
        QVERIFY(query.value(1).toBool());
    }

    // The computers of a school without a roster each send under their
    // account's learner. The teacher's record keeps the others' under
    // their accounts, with those without a 組: offered to nobody, left
    // alone by a roster, gone once the server removed them, and never
    // written back as a roster. Its own learner stays its own.
    void otherComputersLearnersComeUnderTheirAccounts()
    {
        QString error;
        const std::unique_ptr<TeacherHere> here = teacherHere(error);
        QVERIFY2(here, qPrintable(error));
        RecordStore &store = here->store;
        TeacherSession &session = here->session;
        const QString hana = sendFromAnAccount(QStringLiteral("hana@pc-02"), 40);
        const QString ken = sendFromAnAccount(QStringLiteral("ken@pc-01"), 60);
        QVERIFY(!hana.isEmpty() && !ken.isEmpty());
        Learner own;
        own.id = store.defaultLearnerId();
        const std::optional<RunRow> ownRun = startTest(store, own, QDateTime::currentDateTimeUtc().addDays(-2));
        QVERIFY(ownRun && endTest(store, *ownRun, 90));
        QVERIFY(sendFrom(home_->filePath(QStringLiteral("record.sqlite")), QStringLiteral("sensei@pc-00")));

        const auto learnerHere = [&store](const QString &id) -> std::optional<Learner> {
            for (const Learner &learner : store.learners()) {
                if (learner.id == id)
                    return learner;
            }
            return std::nullopt;
        };
        int learners = 0;
        QVERIFY2(session.bringRoster(learners, &error), qPrintable(error));
        for (const auto &[id, account] :
             {std::pair{hana, QStringLiteral("hana@pc-02")}, std::pair{ken, QStringLiteral("ken@pc-01")}}) {
            const std::optional<Learner> learner = learnerHere(id);
            QVERIFY(learner);
            QCOMPARE(learner->account, account);
            QCOMPARE(learner->name, account);
            QVERIFY(!learner->hidden && !learner->isDefault && learner->className.isEmpty());
        }
        const std::optional<Learner> ownHere = learnerHere(own.id);
        QVERIFY(ownHere && ownHere->isDefault && !ownHere->isOtherAccount());
        QCOMPARE(ownHere->name, defaultLearnerName());
        for (const ClassToChoose &offered : classesToChoose(store.learners())) {
            for (const Learner &learner : offered.learners)
                QVERIFY2(!learner.isOtherAccount(), qPrintable(learner.name));
        }

        // Their runs and answers come with the learners without a 組.
        TeacherSession::Synced runs, answers;
        QVERIFY2(session.sync(runs, &error, false, QStringLiteral("")), qPrintable(error));
        QVERIFY2(session.sync(answers, &error, true, QStringLiteral("")), qPrintable(error));
        for (const auto &[id, score] : {std::pair{hana, 40}, std::pair{ken, 60}}) {
            const std::vector<RunRow> theirs = store.runs(id);
            QCOMPARE(theirs.size(), 1u);
            QCOMPARE(theirs.front().score, std::optional<int>(score));
            QCOMPARE(store.answers(id).size(), 1u);
        }
        QStringList unclassed;
        for (const Learner &learner : learnersIn({ClassGroup::Kind::NoClass, {}}, store.learners()))
            unclassed << learner.name;
        QVERIFY2(unclassed.contains(QStringLiteral("hana@pc-02")) && unclassed.contains(QStringLiteral("ken@pc-01"))
                     && unclassed.endsWith(defaultLearnerName()),
                 qPrintable(unclassed.join(u',')));
        QCOMPARE(store.runs(own.id).size(), 1u);
        QCOMPARE(store.countRuns({own.id}, RecordStore::RunsCounted::KeptHere), std::optional<int>(1));

        // A roster as a computer keeps it at its start hides none of them.
        QVERIFY(RecordStore::keepRoster(store.database(), roster_));
        QVERIFY(learnerHere(hana) && !learnerHere(hana)->hidden);

        // Removed on the server by a teacher elsewhere: gone here at the
        // next visit, with their rows.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.remove_learner('%1') WHERE "
                                      "remove_learner")
                           .arg(ken)),
                 1);
        QVERIFY2(session.sync(runs, &error, false), qPrintable(error));
        QVERIFY(!learnerHere(ken));
        QCOMPARE(store.runs(ken).size(), 0u);
        QCOMPARE(store.answers(ken).size(), 0u);
        QCOMPARE(store.runs(hana).size(), 1u);

        int written = 0;
        QVERIFY2(session.writeRoster(QStringLiteral("3-2.csv"), written, &error), qPrintable(error));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.roster() WHERE name LIKE '%@pc-%'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.learners WHERE id = '%1' AND account = "
                                      "'hana@pc-02'")
                           .arg(hana)),
                 1);
    }

    // A class of 45: its answers are read from the server in parts of a
    // few learners; every learner's runs arrive, their answers after them.
    void aLargeClassComesInParts()
    {
        std::vector<Learner> large;
        for (int number = 1; number <= 45; ++number) {
            Learner learner = pupil(number, QStringLiteral("生徒　%1").arg(number));
            learner.className = QStringLiteral("1-9");
            learner.grade = QStringLiteral("1");
            large.push_back(learner);
        }
        PgConnection teacher;
        QVERIFY(teacher.open(cluster_->conninfo(kDatabase, kTeacher), QByteArrayLiteral("teacher-pw")));
        QString error;
        QVERIFY2(ServerRoster::write(teacher, large, QStringLiteral("1-9"), QStringLiteral("1-9.csv"), &error),
                 qPrintable(error));
        QTemporaryDir folder;
        const std::unique_ptr<RecordStore> other = anotherComputer(folder);
        QVERIFY(other);
        QVERIFY(RecordStore::keepRoster(other->database(), large));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int number : {1, 20, 21, 40, 41, 45}) {
            const std::optional<RunRow> run = startTest(*other, large[number - 1], now.addSecs(-number * 60));
            QVERIFY(run && endTest(*other, *run, number));
        }
        QVERIFY(sendFrom(folder.filePath(QStringLiteral("record.sqlite"))));

        const std::unique_ptr<TeacherHere> here = teacherHere(error);
        QVERIFY2(here, qPrintable(error));
        RecordStore &store = here->store;
        TeacherSession &session = here->session;
        int learners = 0;
        QVERIFY2(session.bringRoster(learners, &error), qPrintable(error));
        TeacherSession::Synced runs, answers;
        QVERIFY2(session.sync(runs, &error, false, QStringLiteral("1-9")), qPrintable(error));
        QVERIFY2(session.sync(answers, &error, true, QStringLiteral("1-9")), qPrintable(error));
        QCOMPARE(runs.learners, 45);
        QCOMPARE(runs.runs, 6);
        QCOMPARE(answers.learners, 45);
        QCOMPARE(answers.answers, 6);
        QSqlQuery query(store.database());
        QVERIFY(query.exec(QStringLiteral("SELECT l.number, r.score, COUNT(a.id) FROM runs r "
                                          "JOIN learners l ON l.id = r.learner_id "
                                          "LEFT JOIN answers a ON a.run_id = r.id "
                                          "WHERE l.class_name = '1-9' AND r.fetched = 1 "
                                          "GROUP BY r.id ORDER BY l.number")));
        QStringList rows;
        while (query.next())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toInt())
                        .arg(query.value(2).toInt());
        QCOMPARE(rows, (QStringList{QStringLiteral("1:1:1"), QStringLiteral("20:20:1"), QStringLiteral("21:21:1"),
                                    QStringLiteral("40:40:1"), QStringLiteral("41:41:1"), QStringLiteral("45:45:1")}));
    }

    // A service file without the service: nothing of the server runs.
    void withoutTheServiceNothingRuns()
    {
        QFile other(qEnvironmentVariable("PGSERVICEFILE"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("[accounts]\nhost=db.example\ndbname=accounts\n");
        other.close();
        App app(QStringLiteral(WORDMILL_BUILD_DIR));
        app.start();
        QTRY_COMPARE(app.runKeeper().stage(), RunKeeper::Stage::Recording);
        QTest::qWait(200);
        QVERIFY(!app.schoolServer().configured());
        QVERIFY(!alive(childOf(QCoreApplication::applicationPid())));
        auto *menu = dynamic_cast<FileDlg1 *>(app.switcher().current());
        std::unique_ptr<RecordWindow> window(app.recordMenu().makeWindow(*menu));
        QVERIFY(window->serverLine->isHidden());
    }

    // The server hung for 30 s: an exercise's runs are kept at once, the
    // record window tells of the wait, 終了 ends the program within a
    // second, and so does SIGTERM the real program; started again once the
    // server goes on, every row is on the server exactly once.
    void aHungServerHoldsNothingUp()
    {
        const int before = count(QStringLiteral("SELECT count(*) FROM wordmill.answers"));
        Resume resume{*cluster_};
        QElapsedTimer hung;
        qint64 sender = 0;
        {
            auto app = std::make_unique<App>(QStringLiteral(WORDMILL_BUILD_DIR));
            app->start();
            QTRY_VERIFY_WITH_TIMEOUT(app->schoolServer().waiting() == 0, 20000);
            sender = childOf(QCoreApplication::applicationPid());
            QVERIFY(alive(sender));

            cluster_->signalAll(SIGSTOP);
            hung.start();
            QElapsedTimer reporting;
            reporting.start();
            reportRun(app->runKeeper(), 6);
            QVERIFY2(reporting.elapsed() < 100, qPrintable(QString::number(reporting.elapsed())));
            app->runKeeper().flush();
            QTest::qWait(1500);  // the sender is in the hung server by now

            // 終了 on the menu, then the program goes.
            QElapsedTimer ending;
            ending.start();
            app->switcher().quit();
            app->switcher().settle();
            app.reset();
            QVERIFY2(ending.elapsed() < 1000, qPrintable(QString::number(ending.elapsed())));
        }
        QVERIFY(!alive(sender));

        // The real program, SIGTERM while the server still hangs.
        QProcess program;
        program.setProgram(QStringLiteral(WORDMILL_BUILD_DIR "/wordmill"));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(environment);
        program.start();
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(alive(childOf(program.processId())), 20000);
        sender = childOf(program.processId());
        QTest::qWait(1500);  // its sender is in the hung server by now
        QElapsedTimer terminated;
        terminated.start();
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(5000));
        QVERIFY2(terminated.elapsed() < 1000, qPrintable(QString::number(terminated.elapsed())));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QTRY_VERIFY(!alive(sender));

        // The rest of the 30 s, then the server goes on.
        while (hung.elapsed() < 30000)
            QTest::qWait(200);
        cluster_->signalAll(SIGCONT);

        App again(QStringLiteral(WORDMILL_BUILD_DIR));
        again.start();
        QTRY_VERIFY_WITH_TIMEOUT(again.schoolServer().waiting() == 0, 30000);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM wordmill.answers")), before + 6);
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT id) FROM wordmill.answers")), before + 6);
    }

    void cleanupTestCase() { cluster_.reset(); }
};

QTEST_MAIN(TestSchoolServer)
#include "test_schoolserver.moc"

// Every way out of every screen, in one table: the menu and the five exercise
// screens, at each stage of a run, left by the return button, the "終了" menu
// item or the close box, pressed Escape (which leaves nothing), or run to
// their end. All through the real switcher, which shows what the player, the
// run log, the boxes and the switcher saw, and that nothing is touched once
// the screen is gone.

#include "frame/Geometry.h"
#include "screens/FileDlg1.h"
#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "screens/TTest.h"
#include "screens/TestRules.h"
#include "screens/Verdict.h"
#include "support/SwitchedWorld.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr int kMenu = -1;  // a screen code beside the mode codes

enum class Stage {
    Opened,    // as the screen opens: the run begun (practice, test) or the start panel up
    MidRun,    // a word on: stepped on, answered, or Start clicked
    Revealed,  // the game only: the time ran out and the answer is up
    Finished,  // the test only: every word answered, the score shown
};

enum class How {
    ReturnButton,
    EndItem,
    CloseBox,
    Escape,
    RunsOut,  // the run is taken to its end, and the screen goes by itself
};

const QList<QPair<QString, QString>> kTwoWords{{QStringLiteral("りんご"), QStringLiteral("apple")},
                                               {QStringLiteral("ねこ"), QStringLiteral("cat")}};

// Ticks the timed screen until it asks to go, at most `limit` times.
template <typename Screen>
void tickUntilItGoes(ScreenSwitcher &switcher, Screen *screen, int limit = 60)
{
    for (int tick = 0; tick < limit && !switcher.hasPendingSwitch(); ++tick)
        screen->Timer1_Timer();
}

void answerTest(TTest *test, const QString &answer)
{
    test->Text1->setText(answer);
    test->Command1_Click();
}

// Brings the screen to the stage.
void bringTo(QWidget *screen, Stage stage)
{
    if (auto *menu = dynamic_cast<FileDlg1 *>(screen)) {
        if (stage == Stage::MidRun)
            menu->Command4->click();  // the lesson panel
    } else if (auto *practice = dynamic_cast<TStudy *>(screen)) {
        if (stage == Stage::MidRun)
            practice->Picture2->click();
    } else if (auto *test = dynamic_cast<TTest *>(screen)) {
        if (stage == Stage::MidRun || stage == Stage::Finished)
            answerTest(test, QStringLiteral("apple"));
        if (stage == Stage::Finished)
            answerTest(test, QStringLiteral("cat"));
    } else if (auto *flash = dynamic_cast<Flash *>(screen)) {
        if (stage == Stage::MidRun)
            flash->Command1->click();
    } else if (auto *quiz = dynamic_cast<TQuiz *>(screen)) {
        if (stage == Stage::MidRun)
            quiz->Command3->click();
    } else if (auto *game = dynamic_cast<TMACHI *>(screen)) {
        if (stage == Stage::MidRun || stage == Stage::Revealed) {
            game->Command2->click();
            const int ticks = stage == Stage::MidRun ? 1 : game->secondsPerQuestion();
            for (int tick = 0; tick < ticks; ++tick)
                game->Timer1_Timer();
        }
    }
}

QAbstractButton *returnButton(QWidget *screen)
{
    if (auto *practice = dynamic_cast<TStudy *>(screen))
        return practice->Command3;
    if (auto *test = dynamic_cast<TTest *>(screen))
        return test->Command3;
    if (auto *flash = dynamic_cast<Flash *>(screen))
        return flash->Command2;
    if (auto *quiz = dynamic_cast<TQuiz *>(screen))
        return quiz->Command2;
    if (auto *game = dynamic_cast<TMACHI *>(screen))
        return game->Command1;
    return nullptr;
}

// Takes the run from its stage to its end.
void runOut(ScreenSwitcher &switcher, QWidget *screen)
{
    if (auto *practice = dynamic_cast<TStudy *>(screen)) {
        while (!switcher.hasPendingSwitch() && practice->wordIndex() <= kTwoWords.size())
            practice->Picture2->click();
    } else if (auto *test = dynamic_cast<TTest *>(screen)) {
        answerTest(test, QStringLiteral("apple"));
        answerTest(test, QStringLiteral("cat"));
    } else if (auto *flash = dynamic_cast<Flash *>(screen)) {
        tickUntilItGoes(switcher, flash);
    } else if (auto *quiz = dynamic_cast<TQuiz *>(screen)) {
        tickUntilItGoes(switcher, quiz);
    } else if (auto *game = dynamic_cast<TMACHI *>(screen)) {
        tickUntilItGoes(switcher, game);
    }
}

void leave(ScreenSwitcher &switcher, QWidget *screen, How how)
{
    switch (how) {
    case How::ReturnButton:
        returnButton(screen)->click();
        break;
    case How::EndItem:
        dynamic_cast<FormWindow *>(screen)->endAction()->trigger();
        break;
    case How::CloseBox:
        screen->close();
        break;
    case How::Escape:
        QTest::keyClick(screen->focusWidget() ? screen->focusWidget() : screen, Qt::Key_Escape);
        break;
    case How::RunsOut:
        runOut(switcher, screen);
        break;
    }
}

// Whether the widget is the screen a request to the switcher asked for.
bool isScreen(QWidget *widget, const QString &request)
{
    if (request == QLatin1String("menu"))
        return dynamic_cast<FileDlg1 *>(widget);
    if (request == QStringLiteral("mode %1").arg(ModeCode::Quiz))
        return dynamic_cast<TQuiz *>(widget);
    return false;
}

}  // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(How)

class TestLeaving : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void everyWayOutOfEveryScreen_data();
    void everyWayOutOfEveryScreen();
};

void TestLeaving::everyWayOutOfEveryScreen_data()
{
    QTest::addColumn<int>("screen");  // a mode code, or kMenu
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QString>("stageLine");  // the run log's last line before leaving ("" for none)
    QTest::addColumn<How>("how");
    QTest::addColumn<QStringList>("lines");  // what the way out adds to the run log
    QTest::addColumn<bool>("freed");         // the player released on the way out
    QTest::addColumn<QString>("box");        // the box the way out shows ("" for none)
    QTest::addColumn<QString>("request");    // what is asked of the switcher: "menu", "mode 3", "quit", "" for nothing

    struct ScreenStage {
        int screen;
        const char *name;
        Stage stage;
        const char *stageName;
        QString stageLine;
    };
    const QList<ScreenStage> stages{
        {kMenu, "menu", Stage::Opened, "mode panel", QString()},
        {kMenu, "menu", Stage::MidRun, "lesson panel", QString()},
        {ModeCode::Practice, "practice", Stage::Opened, "first word", "start 0 N1.dat"},
        {ModeCode::Practice, "practice", Stage::MidRun, "second word", "start 0 N1.dat"},
        {ModeCode::Test, "test", Stage::Opened, "first question", "start 1 N1.dat"},
        {ModeCode::Test, "test", Stage::MidRun, "one answered", "answer apple right"},
        {ModeCode::Test, "test", Stage::Finished, "score shown", "finished 100"},
        {ModeCode::Flash, "flash", Stage::Opened, "before Start", QString()},
        {ModeCode::Flash, "flash", Stage::MidRun, "on a card", "answer apple seen"},
        {ModeCode::Quiz, "quiz", Stage::Opened, "before Start", QString()},
        {ModeCode::Quiz, "quiz", Stage::MidRun, "a question", "start 3 N1.dat"},
        {ModeCode::Game, "game", Stage::Opened, "before Start", QString()},
        {ModeCode::Game, "game", Stage::MidRun, "a word", "start 4 N1.dat"},
        {ModeCode::Game, "game", Stage::Revealed, "the reveal", "answer apple wrong"},
    };

    // The ways out a learner has on every screen. The menu holds no run:
    // it reports nothing, and its return button only goes back to the mode
    // panel, which is not a way out.
    struct Way {
        How how;
        const char *name;
        QString line;
        bool freed;
        QString request;
    };
    const QList<Way> ways{
        {How::ReturnButton, "return button", "left return", true, "menu"},
        {How::EndItem, "menu item", "left end", true, "quit"},
        {How::CloseBox, "close box", "left close box", true, "quit"},
        {How::Escape, "Escape", QString(), false, QString()},
    };
    for (const ScreenStage &at : stages) {
        for (const Way &way : ways) {
            if (at.screen == kMenu && way.how == How::ReturnButton)
                continue;
            QTest::addRow("%s, %s, %s", at.name, at.stageName, way.name)
                << at.screen << at.stage << at.stageLine << way.how
                << (at.screen == kMenu || way.line.isEmpty() ? QStringList() : QStringList{way.line}) << way.freed
                << QString() << way.request;
        }
    }

    // Runs that reach their end keep the player for what comes next.
    QTest::newRow("practice, second word, past the last word")
        << int(ModeCode::Practice) << Stage::MidRun << "start 0 N1.dat" << How::RunsOut << QStringList{"finished -"}
        << false << "これで単語の練習は終わりです。"
        << "mode 3";
    QTest::newRow("test, first question, every word answered")
        << int(ModeCode::Test) << Stage::Opened << "start 1 N1.dat" << How::RunsOut
        << QStringList{"answer apple right", "answer cat right", "finished 100"} << false
        << TestRules::scoreMessage(100) << QString();
    QTest::newRow("flash, on a card, the last card's tick")
        << int(ModeCode::Flash) << Stage::MidRun << "answer apple seen" << How::RunsOut
        << QStringList{"answer cat seen", "finished -"} << false << QString() << "menu";
    QTest::newRow("quiz, a question, every word timed out")
        << int(ModeCode::Quiz) << Stage::MidRun << "start 3 N1.dat" << How::RunsOut
        << QStringList{"answer apple wrong", "answer cat wrong", "finished 0"} << false << verdictMessage(0) << "menu";
    QTest::newRow("game, a word, every word timed out")
        << int(ModeCode::Game) << Stage::MidRun << "start 4 N1.dat" << How::RunsOut
        << QStringList{"answer apple wrong", "answer cat wrong", "finished 0"} << false << verdictMessage(0) << "menu";
}

void TestLeaving::everyWayOutOfEveryScreen()
{
    QFETCH(int, screen);
    QFETCH(Stage, stage);
    QFETCH(QString, stageLine);
    QFETCH(How, how);
    QFETCH(QStringList, lines);
    QFETCH(bool, freed);
    QFETCH(QString, box);
    QFETCH(QString, request);

    SwitchedWorld program(QStringLiteral("/fake"), SwitchedWorld::Keep::Reports);
    FakeWorld &world = program.world;
    ScreenSwitcher &switcher = program.switcher;
    world.setWords(kTwoWords);
    world.lesson.LessonKey = QStringLiteral("N1.dat");

    if (screen == kMenu)
        switcher.showMenu();
    else
        switcher.showMode(screen);
    switcher.settle();
    QPointer<QWidget> current = switcher.current();
    QVERIFY(current);
    current->show();
    bringTo(current, stage);
    QCOMPARE(world.runLog.lines.isEmpty() ? QString() : world.runLog.lines.last(), stageLine);
    QVERIFY(!switcher.hasPendingSwitch());

    const QStringList callsBefore = world.player.calls;
    const QStringList linesBefore = world.runLog.lines;
    const QStringList boxesBefore = world.alerts.messages;
    QStringList callsAtRequest;
    QStringList linesAtRequest;
    QStringList boxesAtRequest;
    program.nav.onRequest = [&](const QString &) {
        callsAtRequest = world.player.calls;
        linesAtRequest = world.runLog.lines;
        boxesAtRequest = world.alerts.messages;
    };
    leave(switcher, current, how);

    // What the way out did before the switch: the run log told first, the
    // player released (a run that reached its end keeps it), then one
    // request of the switcher.
    if (how != How::RunsOut)  // a run's end plays its cues and recordings
        QCOMPARE(world.player.calls, callsBefore + (freed ? QStringList{QStringLiteral("free")} : QStringList()));
    QCOMPARE(world.player.count(QStringLiteral("free")), freed ? 1 : 0);
    QCOMPARE(world.runLog.lines, linesBefore + lines);
    QCOMPARE(world.alerts.messages, boxesBefore + (box.isEmpty() ? QStringList() : QStringList{box}));
    QCOMPARE(program.nav.requests, request.isEmpty() ? QStringList() : QStringList{request});
    QCOMPARE(program.programEnds, 0);
    if (!request.isEmpty()) {
        // The request comes last: the report, the release and the box are
        // all done by the time the switcher is asked.
        QCOMPARE(callsAtRequest, world.player.calls);
        QCOMPARE(linesAtRequest, world.runLog.lines);
        QCOMPARE(boxesAtRequest, world.alerts.messages);
    }

    if (request.isEmpty()) {
        QVERIFY(!switcher.hasPendingSwitch());
        QCOMPARE(switcher.current(), current.data());
        QVERIFY(current->isVisible());
        return;
    }

    // The screen is closed at once and goes on the next turn: its timers
    // stopped, and nothing reaches it before it is deleted.
    QVERIFY(switcher.hasPendingSwitch());
    QVERIFY(current->isHidden());
    QCOMPARE(switcher.current(), current.data());
    for (const QTimer *timer : current->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
    const QStringList callsAtSwitch = world.player.calls;
    const QStringList linesAtSwitch = world.runLog.lines;

    switcher.settle();
    QVERIFY(!current);
    QCOMPARE(world.runLog.lines, linesAtSwitch);
    if (request == QLatin1String("quit")) {
        QCOMPARE(program.programEnds, 1);
        QVERIFY(!switcher.current());
        QCOMPARE(world.player.calls, callsAtSwitch);
    } else {
        QVERIFY(isScreen(switcher.current(), request));
        // The menu prepares the player again; the quiz takes it as it is.
        const QStringList prepared =
            request == QLatin1String("menu") ? QStringList{QStringLiteral("init")} : QStringList();
        QCOMPARE(world.player.calls, callsAtSwitch + prepared);
    }
    QCOMPARE(program.nav.requests, QStringList{request});

    // Later turns of the event loop find nothing of the screen left to run.
    const QStringList callsSettled = world.player.calls;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(world.player.calls, callsSettled);
    QCOMPARE(world.runLog.lines, linesAtSwitch);
    QCOMPARE(world.alerts.messages, boxesBefore + (box.isEmpty() ? QStringList() : QStringList{box}));
}

QTEST_MAIN(TestLeaving)
#include "test_leaving.moc"

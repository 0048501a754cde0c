// The menu as a learner uses it, through the real screen switcher: choosing a
// mode and a lesson, loading it, handing over, coming back, and every way a
// Start can go wrong.

#include "screens/FileDlg1.h"
#include "core/LessonFile.h"
#include "core/MenuTables.h"
#include "frame/ScreenSwitcher.h"
#include "support/Fakes.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Stands in for an exercise screen: remembers which mode it is.
class StubExercise : public QWidget {
public:
    // init gives each mode factory its own index, so reading mode from the current screen tells
    // which factory the switcher used after a Start.
    explicit StubExercise(int mode) : mode(mode) {}
    int mode;
};

// Builds count entries numbered from 1, each a meaning and a spelling made of the key and the
// number: wordsFor("N3", 44) ends with spelling N3w44. Checking the first and last spelling of the
// table thus names the file and its length; a count of 0 gives an empty vector.
std::vector<WordEntry> wordsFor(const QString &key, int count)
{
    std::vector<WordEntry> words;
    for (int i = 1; i <= count; ++i)
        words.push_back({QStringLiteral("%1の意味%2").arg(key).arg(i), QStringLiteral("%1w%2").arg(key).arg(i)});
    return words;
}

// An addition as the record or the own lists are: a menu of its own whose
// action starts a lesson of its own words through the menu, and a tooltip
// line for every lesson.
class ListAddition final : public MenuAddition {
public:
    // The caption is both the menu's title on the bar and the first word of each tooltip line, so
    // two additions can be told apart by it.
    explicit ListAddition(QString caption) : caption(std::move(caption)) {}

    // Called by each FileDlg1 as it is built; the 開く action calls startLesson with this addition's
    // words under key L1 and keeps its result in started. The connection's context is the menu, so
    // it goes when that menu does, and hosts gains one entry per call, which is how a test counts
    // menu builds.
    void addMenu(QMenuBar &bar, MenuHost &host) override
    {
        QMenu *menu = bar.addMenu(caption);
        QObject::connect(menu->addAction(QStringLiteral("開く")), &QAction::triggered, menu, [this, &host] {
            started = host.startLesson(QStringLiteral("L1"), QStringLiteral("自分の単語"), words);
        });
        hosts << &host;
    }
    // Gives the caption, the lesson key and the mode code separated by spaces, e.g. "記録(&R) N3 "
    // followed by the code, or an empty string once tips is false.
    QString lessonToolTip(const QString &lessonKey, int modeCode) const override
    {
        return tips ? QStringLiteral("%1 %2 %3").arg(caption, lessonKey).arg(modeCode) : QString();
    }

    QString caption;
    // Empty unless a test fills it, in which case startLesson is handed zero words.
    std::vector<WordEntry> words;
    // Cleared by a test to show that an addition with nothing to say drops out of the joined
    // tooltip.
    bool tips = true;
    bool started = false;
    QList<MenuHost *> hosts;
};

}  // namespace

// Lesson files are written once into appDir/Data by initTestCase and shared by every test; the
// world, the switcher, the services and the menu are built afresh by init and torn down by
// cleanup, so no screen outlives its test.
class MenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir appDir;
    std::unique_ptr<FakeWorld> world;
    std::unique_ptr<ScreenSwitcher> switcher;
    std::unique_ptr<Services> services;
    // Handed by reference to each FileDlg1 the factory builds, so it outlives any one menu screen;
    // a mode chosen before backToMenu is still here for the next menu.
    MenuMemory memory;
    // Read when the factory builds a menu, so a test fills it and then calls backToMenu for the
    // additions to appear; it points at objects on the test's own stack.
    std::vector<MenuAddition *> additions;
    // Counts calls of the switcher's end callback; reset in init.
    int programEnds = 0;

    // Lesson files of distinct sizes, so each test sees which one loaded.
    void writeLesson(const QString &key, int count)
    {
        // Each lesson is Data/<key>.dat under the program folder, the place the menu loads from.
        QFile file(appDir.filePath(QStringLiteral("Data/%1.dat").arg(key)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*encodeLesson(wordsFor(key, count)));
    }

    // Each returns null while the other kind of screen is current, so QVERIFY(menu()) or
    // QVERIFY(exercise()) states which screen shows.
    FileDlg1 *menu() const { return dynamic_cast<FileDlg1 *>(switcher->current()); }
    StubExercise *exercise() const { return dynamic_cast<StubExercise *>(switcher->current()); }

    // Clicks as a learner would: a mode button unless modeIndex is -1 (then the mode in memory, or
    // none, stands), the button that turns to the lesson panel, a lesson button and Start. Start
    // only queues the change of screen; settle carries it out, so without it current() would still
    // be the menu.
    void start(int modeIndex, int lessonIndex)
    {
        if (modeIndex >= 0)
            menu()->Option2[modeIndex]->click();
        menu()->Command4->click();
        menu()->Option1[lessonIndex]->click();
        menu()->Command5->click();
        switcher->settle();
    }

    void backToMenu()
    {
        // The player is freed first; the menu built on settle inits it again, which is why one
        // round trip leaves two init calls.
        world->player.vbmp3_free();
        switcher->showMenu();
        switcher->settle();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(appDir.path()).mkpath(QStringLiteral("Data")));
        // Word counts by lesson index, for lessonOption(i)->key: index 0 (N1) has 30, index 1 (N2)
        // 38, index 2 (N3) 44, index 20 (N21) 53, so WordCount after a load shows which file was
        // read.
        const int sizes[] = {30, 38, 44, 41, 42, 43, 46, 43, 42, 42, 31, 33, 29, 38, 34, 32, 35, 32, 33, 31, 53, 54};
        for (int i = 0; i < kLessonOptionCount; ++i) {
            // The missing-file row of aBadLessonLeavesTheLoadedOneAlone clicks index 8 and relies
            // on there being no N9.dat.
            if (i != 8)  // N9 stays missing
                writeLesson(lessonOption(i)->key, sizes[i]);
        }
        // N8 (index 7) was written with 43 whole entries; one more byte starts a 44th that ends
        // part-way, and the cut-short row expects the message naming word 44.
        QFile odd(appDir.filePath(QStringLiteral("Data/N8.dat")));
        QVERIFY(odd.open(QIODevice::Append));
        odd.write("x");
    }

    void init()
    {
        world = std::make_unique<FakeWorld>();
        // The end callback only counts, so a program end during a test shows up in programEnds.
        switcher = std::make_unique<ScreenSwitcher>([this] { ++programEnds; });
        // Built from this world's lesson, player, alerts and random and from this switcher, so all
        // of them are rebuilt together in each init.
        services = std::make_unique<Services>(
            Services{world->lesson, world->player, world->alerts, world->random, *switcher, appDir.path()});
        switcher->setMenuFactory([this] { return std::make_unique<FileDlg1>(*services, memory, additions); });
        // Modes 0 to 4 each get a factory, so any mode a Start picks finds a screen.
        for (int mode = 0; mode <= 4; ++mode)
            switcher->setModeFactory(mode, [mode] { return std::make_unique<StubExercise>(mode); });
        // memory is a member and outlives each test; resetting it before the first menu is built
        // keeps a mode chosen in one test out of the next.
        memory = MenuMemory{};
        programEnds = 0;
        switcher->showMenu();
        switcher->settle();
        QVERIFY(menu());
    }

    void cleanup()
    {
        // The additions point at ListAddition objects local to the test that just ended, so they
        // are dropped before the next init builds a menu.
        additions.clear();
        // The switcher goes first because its current screen was built with services and the
        // world's parts, which are released after it.
        switcher.reset();
        services.reset();
        world.reset();
    }

    void opensOnTheModePanelWithThePlayerReady()
    {
        QVERIFY(menu()->Frame5->isVisible());
        QVERIFY(!menu()->Frame6->isVisible());
        QVERIFY(!menu()->Command1->isVisible());
        for (QPushButton *option : menu()->Option1 + menu()->Option2)
            QVERIFY(!option->isChecked());
        // The menu inits the player once on opening and makes no other call.
        QCOMPARE(world->player.calls, QStringList{"init"});
        // Sounds are looked for in MDA under the absolute program folder, with a trailing slash.
        QCOMPARE(world->lesson.SoundDir, QDir(appDir.path()).absolutePath() + QStringLiteral("/MDA/"));
    }

    void lessonsLoadTheirOwnFiles_data()
    {
        // mode is the mode button clicked and screen the factory index the switcher must use; the
        // buttons do not open the screen of their own index, e.g. button 2 opens screen 0 and
        // button 3 screen 1.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lesson");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("words");
        QTest::newRow("flash cards, lesson 1") << 0 << 0 << 2 << "N1"
                                               << "Ｌｅｓｓｏｎ １" << 30;
        QTest::newRow("index 12") << 1 << 12 << 3 << "N13"
                                  << "基　本　単　語 1" << 29;
        QTest::newRow("index 19") << 4 << 19 << 4 << "N20"
                                  << "基　本　単　語 2" << 31;
        QTest::newRow("index 20") << 2 << 20 << 0 << "N21"
                                  << "基　本　単　語 2" << 53;
        QTest::newRow("index 21") << 3 << 21 << 1 << "N22"
                                  << "基　本　単　語 2" << 54;
    }

    void lessonsLoadTheirOwnFiles()
    {
        QFETCH(int, mode);
        QFETCH(int, lesson);
        QFETCH(int, screen);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(int, words);
        start(mode, lesson);
        QVERIFY(exercise());
        QCOMPARE(exercise()->mode, screen);
        // After a load the key carries the file name with .dat, unlike the bare key a lesson click
        // sets (see theLastLessonClickedCounts).
        QCOMPARE(world->lesson.LessonKey, key + QStringLiteral(".dat"));
        QCOMPARE(world->lesson.LessonTitle, title);
        QCOMPARE(world->lesson.WordCount, words);
        // The first and last spellings confirm every entry came from this lesson's file.
        QCOMPARE(world->lesson.Words(1).Spelling, key + QStringLiteral("w1"));
        QCOMPARE(world->lesson.Words(words).Spelling, key + QStringLiteral("w%1").arg(words));
        QVERIFY(world->alerts.messages.isEmpty());
    }

    void theLastLessonClickedCounts()
    {
        // Lesson buttons are exclusive and each click sets the key: the second click, index 5,
        // leaves N6 and unchecks index 3.
        menu()->Command4->click();
        menu()->Option1[3]->click();
        menu()->Option1[5]->click();
        QCOMPARE(world->lesson.LessonKey, QStringLiteral("N6"));
        QVERIFY(menu()->Option1[5]->isChecked() && !menu()->Option1[3]->isChecked());
    }

    void startWithoutAModeOpensPractice()
    {
        // No mode button was ever clicked and memory is fresh, so Start falls to screen 0.
        start(-1, 0);
        QCOMPARE(exercise()->mode, 0);
    }

    void theModeIsKeptAcrossVisits()
    {
        start(1, 0);  // the quiz
        QCOMPARE(exercise()->mode, 3);
        backToMenu();
        QCOMPARE(world->player.count("init"), 2);
        // The button is not shown checked on the rebuilt menu, yet start(-1, 2) still opens screen
        // 3: the choice lives in memory.
        QVERIFY(!menu()->Option2[1]->isChecked());
        start(-1, 2);
        QCOMPARE(exercise()->mode, 3);
        QCOMPARE(world->lesson.WordCount, 44);
        // Entries past a shorter lesson keep what the longer one left there.
        backToMenu();
        start(-1, 0);
        QCOMPARE(world->lesson.WordCount, 30);
        QCOMPARE(world->lesson.Words(44).Spelling, QStringLiteral("N3w44"));
        // Entries count from 1; index 0 is never filled by a load.
        QCOMPARE(world->lesson.Words(0).Spelling, QString());
    }

    void thePictureButtonGoesBackAndReleasesThePlayer()
    {
        // Mode button 3 stores mode code 1, as memory.SelectedMode shows below, and opens screen
        // 1.
        menu()->Option2[3]->click();
        menu()->Command4->click();
        menu()->Option1[4]->click();
        QVERIFY(menu()->Command1->isVisible());
        menu()->Command1->click();
        QVERIFY(menu()->Frame5->isVisible());
        QVERIFY(!menu()->Frame6->isVisible());
        QVERIFY(!menu()->Command1->isVisible());
        QCOMPARE(world->player.calls.last(), QStringLiteral("free"));
        QCOMPARE(memory.SelectedMode, std::optional<int>(1));
        // Clicking only chose N5; the bare key shows nothing was loaded.
        QCOMPARE(world->lesson.LessonKey, QStringLiteral("N5"));
        // Back on the lesson panel, Start without a new lesson click loads the N5 chosen before
        // and opens the mode kept in memory.
        menu()->Command4->click();
        menu()->Command5->click();
        switcher->settle();
        QCOMPARE(exercise()->mode, 1);
    }

    void aBadLessonLeavesTheLoadedOneAlone_data()
    {
        QTest::addColumn<int>("lesson");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << 8
                                 << QStringLiteral(
                                        "レッスンファイル「N9.dat」が見つかりません。\rレッスンを選び直して下さい。");
        QTest::newRow("cut short") << 7
                                   << QStringLiteral("レッスンファイル「N8.dat」は 44 語目の途中で終わっています。\r"
                                                     "レッスンを選び直して下さい。");
    }

    void aBadLessonLeavesTheLoadedOneAlone()
    {
        QFETCH(int, lesson);
        QFETCH(QString, message);
        // Mode button 2 (screen 0) with N2, 38 words, so a table is loaded before the bad lesson
        // is tried.
        start(2, 1);
        QCOMPARE(world->lesson.WordCount, 38);
        backToMenu();
        const QString titleBefore = world->lesson.LessonTitle;
        // Mode -1 keeps mode button 2 from memory; the bad lesson must leave the menu on the
        // lesson panel with one alert.
        start(-1, lesson);
        QVERIFY(menu());
        QCOMPARE(world->alerts.messages, QStringList{message});
        QVERIFY(menu()->Frame6->isVisible());
        // The table is untouched: the count and the first and last N2 spellings are as before.
        QCOMPARE(world->lesson.WordCount, 38);
        QCOMPARE(world->lesson.Words(1).Spelling, QStringLiteral("N2w1"));
        QCOMPARE(world->lesson.Words(38).Spelling, QStringLiteral("N2w38"));
        // The key and the title still follow the clicked lesson, although its words never loaded.
        QCOMPARE(world->lesson.LessonKey, lessonOption(lesson)->key);
        QVERIFY(world->lesson.LessonTitle != titleBefore || lesson == 1);
        // A good lesson still loads afterwards.
        menu()->Option1[0]->click();
        menu()->Command5->click();
        switcher->settle();
        QCOMPARE(exercise()->mode, 0);
        QCOMPARE(world->lesson.WordCount, 30);
    }

    void startWithoutALessonAsksForOne()
    {
        menu()->Command4->click();
        menu()->Command5->click();
        // No switch is queued, and with no lesson chosen the key stays empty.
        QVERIFY(!switcher->hasPendingSwitch());
        QCOMPARE(world->alerts.messages, QStringList{"レッスンを選んでから Start をクリックして下さい。"});
        QVERIFY(menu()->Frame6->isVisible());
        QVERIFY(world->lesson.LessonKey.isEmpty());
    }

    void aModeWithoutItsScreenSaysSo()
    {
        // A switcher that has no screen for the game.
        auto limited = std::make_unique<ScreenSwitcher>([this] { ++programEnds; });
        Services limitedServices{world->lesson, world->player, world->alerts, world->random, *limited, appDir.path()};
        // This FileDlg1 has no additions and its switcher no mode factory at all; mode button 4 is
        // the game, named in the alert.
        limited->setMenuFactory([&] { return std::make_unique<FileDlg1>(limitedServices, memory); });
        limited->showMenu();
        limited->settle();
        auto *limitedMenu = dynamic_cast<FileDlg1 *>(limited->current());
        limitedMenu->Option2[4]->click();
        limitedMenu->Command4->click();
        limitedMenu->Option1[0]->click();
        limitedMenu->Command5->click();
        QVERIFY(!limited->hasPendingSwitch());
        QCOMPARE(world->alerts.messages, QStringList{"「間違い探し」はまだ準備中です。\r別の練習を選んで下さい。"});
        QVERIFY(limitedMenu->Frame6->isVisible());
        // The table stays empty: Start was refused before N1 was loaded.
        QCOMPARE(world->lesson.WordCount, 0);
    }

    // Additions put their menus after the end item, in order, on every visit
    // of the menu, and say nothing about a lesson unless they have something
    // to say.
    void additionsFollowTheEndItemAndAddTooltipLines()
    {
        ListAddition record(QStringLiteral("記録(&R)")), lists(QStringLiteral("単語リスト(&L)"));
        // backToMenu builds a fresh FileDlg1, which reads these two additions in this order.
        additions = {&record, &lists};
        backToMenu();
        QStringList captions;
        for (QAction *action : menu()->menuBar()->actions())
            captions << action->text();
        // The end item comes first and the additions follow in vector order.
        QCOMPARE(captions, (QStringList{"終了(&E)", "記録(&R)", "単語リスト(&L)"}));
        // addMenu ran once, for the one menu built since the additions were set.
        QCOMPARE(record.hosts.size(), 1);

        menu()->Option2[1]->click();  // the word test
        // Lesson index 2 is N3; the additions' lines are joined with a newline in their order,
        // each ending in the mode code of mode button 1.
        QCOMPARE(menu()->lessonToolTip(2),
                 QStringLiteral("記録(&R) N3 %1\n単語リスト(&L) N3 %1").arg(modeOption(1)->modeCode));
        record.tips = false;
        // An empty answer drops its line rather than leaving a blank one.
        QCOMPARE(menu()->lessonToolTip(2), QStringLiteral("単語リスト(&L) N3 %1").arg(modeOption(1)->modeCode));
        lists.tips = false;
        QCOMPARE(menu()->lessonToolTip(2), QString());
        QCOMPARE(menu()->lessonToolTip(22), QString());
    }

    // An addition's lesson goes into the word table as a loaded one does
    // and opens the mode chosen on the menu, from either panel; a lesson the
    // table cannot hold opens nothing and says why.
    void anAdditionStartsItsOwnLesson_data()
    {
        // Counts 1 to 60 fit the table; the rows with 0 and 61 expect the menu to stay, with one
        // alert.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("lessonPanel");
        QTest::newRow("three words, mode panel") << 3 << false;
        QTest::newRow("sixty words, lesson panel") << 60 << true;
        QTest::newRow("no words") << 0 << false;
        QTest::newRow("sixty-one words") << 61 << true;
    }

    void anAdditionStartsItsOwnLesson()
    {
        QFETCH(int, count);
        QFETCH(bool, lessonPanel);
        ListAddition lists(QStringLiteral("単語リスト(&L)"));
        lists.words = wordsFor(QStringLiteral("L1"), count);
        additions = {&lists};
        start(3, 1);  // the quiz on N2, so the table holds a lesson already
        backToMenu();
        if (lessonPanel)
            menu()->Command4->click();
        // Bar action 0 is the end item, so action 1 is this addition's menu and its action 0 is
        // 開く; trigger runs it as a click would.
        menu()->menuBar()->actions().at(1)->menu()->actions().at(0)->trigger();
        const bool fits = count >= 1 && count <= 60;
        // startLesson reports whether it took the words: true for 3 and 60, false for 0 and 61.
        QCOMPARE(lists.started, fits);
        // A switch queued by startLesson happens only on settle.
        switcher->settle();
        if (!fits) {
            QVERIFY(menu());
            QCOMPARE(world->alerts.messages.size(), 1);
            // A refused list leaves the N2 file loaded before.
            QCOMPARE(world->lesson.LessonKey, QStringLiteral("N2.dat"));
            QCOMPARE(world->lesson.WordCount, 38);
            return;
        }
        QVERIFY(exercise());
        // The mode comes from memory: button 3's code, not the button's index.
        QCOMPARE(exercise()->mode, modeOption(3)->modeCode);
        // The key is the one the addition passed, with no .dat added.
        QCOMPARE(world->lesson.LessonKey, QStringLiteral("L1"));
        QCOMPARE(world->lesson.LessonTitle, QStringLiteral("自分の単語"));
        QCOMPARE(world->lesson.WordCount, count);
        QCOMPARE(world->lesson.Words(count).Spelling, QStringLiteral("L1w%1").arg(count));
    }
};

QTEST_MAIN(MenuTest)
#include "test_menu.moc"

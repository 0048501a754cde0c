// The word test taken by ear: its rules by tables, then the screen click by
// click and key by key with the fake player, whose sounds run until the test
// ends them, over real recording files in a temporary folder.

#include "screens/ListenRules.h"
#include "screens/TTest.h"
#include "app/ListenChoice.h"
#include "frame/Geometry.h"
#include "frame/HeldKeys.h"
#include "screens/FileDlg1.h"
#include "support/Fakes.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using WordList = QList<QPair<QString, QString>>;
using ListenRules::Hearing;
using ListenRules::Refusal;

const WordList kThreeWords{{QStringLiteral("犬"), QStringLiteral("dog")},
                           {QStringLiteral("ねこ"), QStringLiteral("cat")},
                           {QStringLiteral("本"), QStringLiteral("book")}};

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// A test by ear over fakes, its lesson's recordings (and the cues) lying in
// a temporary MDA folder, or for an own list in a folder of the list's own.
// The shuffle's fallback draw keeps the lesson's order.
struct EarRun {
    QTemporaryDir dir;
    FakeWorld world;
    std::unique_ptr<TTest> screen;

    // silent: spellings without a recording. ownList: the recordings lie in
    // the list's own folder, as an own list's do.
    explicit EarRun(const WordList &words, const QStringList &silent = {}, bool ownList = false, bool audible = true)
    {
        const QString mda = dir.filePath(QStringLiteral("MDA/"));
        const QString own = dir.filePath(QStringLiteral("L1/"));
        QDir().mkpath(mda);
        QDir().mkpath(own);
        for (const auto &[meaning, spelling] : words) {
            if (!silent.contains(spelling))
                touch((ownList ? own : mda) + spelling + QStringLiteral(".mp3"));
        }
        world.setWords(words);
        world.lesson.LessonKey = ownList ? QStringLiteral("L1") : QStringLiteral("N1");
        world.lesson.SoundDir = mda;
        if (ownList)
            world.lesson.ListSoundDirs = {own};
        world.player.audible = audible;
        screen = std::make_unique<TTest>(world.services, true);
    }

    TTest &t() { return *screen; }
    FakePlayer &player() { return world.player; }

    void answer(const QString &typed)
    {
        QTest::keyClicks(screen->Text1, typed);
        QTest::keyClick(screen->Text1, Qt::Key_Return);
    }
};

}  // namespace

class TestListen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        installHeldKeyFilter();
    }

    // --- the rules ---

    void whenTheTestByEarCanBeTaken_data()
    {
        QTest::addColumn<bool>("audible");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("silent");
        QTest::addColumn<int>("refusal");
        QTest::newRow("every word heard") << true << false << 30 << 0 << int(Refusal::None);
        QTest::newRow("no sound") << false << false << 30 << 0 << int(Refusal::NoSound);
        QTest::newRow("no sound outweighs a missing recording") << false << false << 30 << 3 << int(Refusal::NoSound);
        QTest::newRow("shipped lesson, one recording missing")
            << true << false << 30 << 1 << int(Refusal::MissingRecording);
        QTest::newRow("own list, some silent: left out") << true << true << 10 << 9 << int(Refusal::None);
        QTest::newRow("own list, all silent") << true << true << 10 << 10 << int(Refusal::NoRecordings);
        QTest::newRow("own list, all heard") << true << true << 10 << 0 << int(Refusal::None);
    }

    void whenTheTestByEarCanBeTaken()
    {
        QFETCH(bool, audible);
        QFETCH(bool, own);
        QFETCH(int, words);
        QFETCH(int, silent);
        QFETCH(int, refusal);
        QCOMPARE(int(ListenRules::refusal(audible, own, words, silent)), refusal);
        // Every refusal says why in one box and that the word test opens.
        const QString message = ListenRules::refusalMessage(Refusal(refusal), QStringLiteral("dog"));
        QCOMPARE(message.isEmpty(), refusal == int(Refusal::None));
        if (!message.isEmpty())
            QVERIFY(message.contains(QStringLiteral("単語のテスト")));
    }

    void whatAPressToHearDoes_data()
    {
        QTest::addColumn<int>("heard");
        QTest::addColumn<int>("hearing");
        QTest::addColumn<int>("leftBefore");
        QTest::newRow("not heard yet (the cue plays)") << 0 << int(Hearing::First) << 3;
        QTest::newRow("heard once") << 1 << int(Hearing::Replay) << 3;
        QTest::newRow("one replay used") << 2 << int(Hearing::Replay) << 2;
        QTest::newRow("two used") << 3 << int(Hearing::Replay) << 1;
        QTest::newRow("all three used") << 4 << int(Hearing::Refused) << 0;
        QTest::newRow("pressed again after a refusal") << 9 << int(Hearing::Refused) << 0;
    }

    void whatAPressToHearDoes()
    {
        QFETCH(int, heard);
        QFETCH(int, hearing);
        QFETCH(int, leftBefore);
        QCOMPARE(int(ListenRules::pressToHear(heard)), hearing);
        QCOMPARE(ListenRules::replaysLeft(heard), leftBefore);
    }

    void wordsWithoutARecordingGoLast_data()
    {
        QTest::addColumn<QStringList>("spellings");
        QTest::addColumn<QStringList>("silent");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("heard");
        const QStringList abcd{"a", "b", "c", "d"};
        QTest::newRow("all heard: order kept") << abcd << QStringList() << abcd << 4;
        QTest::newRow("first silent") << abcd << QStringList{"a"} << QStringList{"b", "c", "d", "a"} << 3;
        QTest::newRow("two silent, each group in its order")
            << abcd << QStringList{"a", "c"} << QStringList{"b", "d", "a", "c"} << 2;
        QTest::newRow("none heard") << abcd << abcd << abcd << 0;
    }

    void wordsWithoutARecordingGoLast()
    {
        QFETCH(QStringList, spellings);
        QFETCH(QStringList, silent);
        QFETCH(QStringList, order);
        QFETCH(int, heard);
        LessonState lesson;
        for (int i = 0; i < spellings.size(); ++i)
            lesson.Words(i + 1) = WordEntry{QStringLiteral("意味%1").arg(i), spellings[i]};
        lesson.WordCount = static_cast<int>(spellings.size());
        QCOMPARE(ListenRules::putHeardWordsFirst(lesson, [&](const QString &s) { return !silent.contains(s); }), heard);
        QStringList now;
        for (int i = 1; i <= lesson.WordCount; ++i)
            now << lesson.Words(i).Spelling;
        QCOMPARE(now, order);
        // Each meaning moved with its word.
        for (int i = 1; i <= lesson.WordCount; ++i)
            QCOMPARE(lesson.Words(i).Meaning, QStringLiteral("意味%1").arg(spellings.indexOf(now[i - 1])));
    }

    // A recording is looked for where the player looks: the list's own
    // folder first, then MDA; a list's word named like a cue never takes the
    // cue.
    void aRecordingIsFoundWhereThePlayerLooks_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("ownList");
        QTest::addColumn<bool>("exists");
        QTest::newRow("shipped word in MDA") << "dog" << false << true;
        QTest::newRow("shipped word missing") << "cow" << false << false;
        QTest::newRow("own word in its folder") << "zebu" << true << true;
        QTest::newRow("own list, word only in MDA") << "dog" << true << true;
        QTest::newRow("own list, word named like a cue") << "no" << true << false;
    }

    void aRecordingIsFoundWhereThePlayerLooks()
    {
        QFETCH(QString, spelling);
        QFETCH(bool, ownList);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("MDA"));
        QDir().mkpath(dir.filePath("L1"));
        QVERIFY(touch(dir.filePath("MDA/dog.mp3")));
        QVERIFY(touch(dir.filePath("MDA/no.mp3")));
        QVERIFY(touch(dir.filePath("L1/zebu.mp3")));
        LessonState lesson;
        lesson.SoundDir = dir.filePath("MDA/");
        if (ownList)
            lesson.ListSoundDirs = {dir.filePath("L1/")};
        QCOMPARE(ListenRules::recordingExists(lesson, spelling), exists);
    }

    // --- the screen ---

    void theMeaningIsHiddenAndTheFirstWordSpoken()
    {
        EarRun run(kThreeWords);
        QVERIFY(run.t().byEar());
        QCOMPARE(run.t().Label4->text(), ListenRules::meaningPlaceText());
        QCOMPARE(run.player().played, QStringList{"dog.mp3"});
        QCOMPARE(run.world.runLog.lines, QStringList{"start 5 N1"});
        QVERIFY(run.t().ReplayHint->isVisibleTo(&run.t()));
        QCOMPARE(run.t().ReplayHint->text(), ListenRules::replayHint(3));
        QVERIFY(run.player().hearsEnds());
    }

    // The next word is spoken once the answer's cue has ended, not before.
    void theNextWordWaitsForTheCuesEnd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cue");
        QTest::addColumn<QString>("slot");
        QTest::newRow("right") << "dog"
                               << "OK.mp3"
                               << "〇  dog";
        QTest::newRow("wrong") << "Dog"
                               << "no.mp3"
                               << "×  dog";
        QTest::newRow("empty") << ""
                               << "no.mp3"
                               << "×  dog";
    }

    void theNextWordWaitsForTheCuesEnd()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cue);
        QFETCH(QString, slot);
        EarRun run(kThreeWords);
        run.answer(typed);
        QCOMPARE(run.player().played, (QStringList{"dog.mp3", cue}));
        QCOMPARE(run.t().Label3->text(), QStringLiteral(" 2)"));
        QCOMPARE(run.t().Label6[0]->text(), slot);
        QCOMPARE(run.t().Label6[0]->toolTip(), QStringLiteral("犬"));
        QCOMPARE(run.t().Label4->text(), ListenRules::answeredText("犬", "dog"));
        QVERIFY(run.t().Text1->text().isEmpty());
        // The cue ends: now the word.
        QVERIFY(run.player().endSound());
        QCOMPARE(run.player().played, (QStringList{"dog.mp3", cue, "cat.mp3"}));
        // The word's own end starts nothing.
        QVERIFY(run.player().endSound());
        QCOMPARE(run.player().played.size(), 3);
        // The meaning's place keeps the answered word until the next answer.
        QCOMPARE(run.t().Label4->text(), ListenRules::answeredText("犬", "dog"));
        run.answer("cat");
        QCOMPARE(run.t().Label4->text(), ListenRules::answeredText("ねこ", "cat"));
        QCOMPARE(run.t().Label6[1]->toolTip(), QStringLiteral("ねこ"));
    }

    // Without its cue the answer beeps and the next word comes at once.
    void aMissingCueLetsTheNextWordComeAtOnce()
    {
        EarRun run(kThreeWords);
        run.player().missing.insert(QStringLiteral("OK.mp3"));
        run.answer("dog");
        QCOMPARE(run.world.alerts.beeps, 1);
        QCOMPARE(run.player().played, (QStringList{"dog.mp3", "cat.mp3"}));
        QCOMPARE(run.t().correctCount(), 1);
    }

    // F5 and the speaker button: three replays after the first playing,
    // then 「もう聞けません」 in the meaning's place and nothing played, no box.
    void threeReplaysThenRefused_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("speaker button") << false;
    }

    void threeReplaysThenRefused()
    {
        QFETCH(bool, byKey);
        EarRun run(kThreeWords);
        const auto press = [&] {
            if (byKey)
                QTest::keyClick(run.t().Text1, Qt::Key_F5);
            else
                run.t().Command4->click();
        };
        QTest::keyClicks(run.t().Text1, "do");
        for (int replay = 1; replay <= ListenRules::kReplays; ++replay) {
            press();
            QCOMPARE(run.player().played.size(), 1 + replay);
            QCOMPARE(run.player().played.last(), QStringLiteral("dog.mp3"));
            QCOMPARE(run.t().ReplayHint->text(), ListenRules::replayHint(ListenRules::kReplays - replay));
        }
        press();
        QCOMPARE(run.player().played.size(), 4);
        QCOMPARE(run.t().Label4->text(), QStringLiteral("もう聞けません"));
        QVERIFY(run.world.alerts.messages.isEmpty());
        // The typing goes on where it was.
        QCOMPARE(run.t().Text1->text(), QStringLiteral("do"));
        QVERIFY(run.t().Text1->hasFocus() || !run.t().isActiveWindow());
        // The next word has its replays afresh.
        QTest::keyClicks(run.t().Text1, "g");
        QTest::keyClick(run.t().Text1, Qt::Key_Return);
        run.player().endSound();
        press();
        QCOMPARE(run.player().played.mid(5), (QStringList{"cat.mp3", "cat.mp3"}));
    }

    // A held F5 hears the word once: its repeats are dropped.
    void aHeldF5CountsOnce()
    {
        EarRun run(kThreeWords);
        run.t().show();
        QVERIFY(QTest::qWaitForWindowExposed(&run.t()));
        QKeyEvent first(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(run.t().Text1, &first);
        for (int i = 0; i < 5; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(run.t().Text1, &repeat);
        }
        QCOMPARE(run.player().played, (QStringList{"dog.mp3", "dog.mp3"}));
        QCOMPARE(run.t().timesHeard(), 2);
    }

    // Pressed while the cue still plays, the next word is heard at once as
    // its first playing: no replay is spent, and the cue's end plays nothing.
    void hearingDuringTheCueIsTheFirstPlaying()
    {
        EarRun run(kThreeWords);
        run.answer("dog");
        QTest::keyClick(run.t().Text1, Qt::Key_F5);
        QCOMPARE(run.player().played, (QStringList{"dog.mp3", "OK.mp3", "cat.mp3"}));
        QCOMPARE(run.t().ReplayHint->text(), ListenRules::replayHint(3));
        QVERIFY(run.player().endSound());
        QCOMPARE(run.player().played.size(), 3);
    }

    // After the last answer the score box comes; its cue's end plays nothing,
    // and a fresh run speaks its first word again.
    void theRunEndsWithTheScoreAndStartsAfresh()
    {
        EarRun run(kThreeWords);
        run.answer("dog");
        run.player().endSound();
        run.answer("cat");
        run.player().endSound();
        run.answer("bok");
        QCOMPARE(run.world.alerts.messages, QStringList{"あなたの点数は \r 66 点です"});
        QVERIFY(!run.t().ReplayHint->isVisible());
        QVERIFY(run.t().Label4->text().isEmpty());
        run.player().endSound();
        QCOMPARE(run.player().played.last(), QStringLiteral("no.mp3"));
        QTest::keyClick(run.t().Text1, Qt::Key_F5);
        QCOMPARE(run.player().played.last(), QStringLiteral("no.mp3"));
        QCOMPARE(run.world.runLog.lines, (QStringList{"start 5 N1", "answer dog right", "answer cat right",
                                                      "answer book wrong", "finished 66"}));

        run.t().Command5->click();
        QCOMPARE(run.player().played.last(), QStringLiteral("dog.mp3"));
        QCOMPARE(run.t().Label4->text(), ListenRules::meaningPlaceText());
        QVERIFY(run.t().Label6[0]->toolTip().isEmpty());
        QCOMPARE(run.world.runLog.lines.last(), QStringLiteral("start 5 N1"));
    }

    // Without sound, or with a shipped recording missing, one box says why
    // and the word test opens as it is.
    void whenItCannotBeTakenTheWordTestOpens_data()
    {
        QTest::addColumn<bool>("audible");
        QTest::addColumn<QStringList>("silent");
        QTest::addColumn<bool>("ownList");
        QTest::addColumn<QString>("says");
        QTest::newRow("no sound") << false << QStringList() << false << "音が出ない";
        QTest::newRow("a shipped recording missing") << true << QStringList{"cat"} << false << "「cat」の音声ファイル";
        QTest::newRow("an own list without recordings")
            << true << QStringList{"dog", "cat", "book"} << true << "音声のある単語がない";
    }

    void whenItCannotBeTakenTheWordTestOpens()
    {
        QFETCH(bool, audible);
        QFETCH(QStringList, silent);
        QFETCH(bool, ownList);
        QFETCH(QString, says);
        EarRun run(kThreeWords, silent, ownList, audible);
        // Told once the screen is on show, not under it as it is made.
        QVERIFY(run.world.alerts.messages.isEmpty());
        QTRY_COMPARE(run.world.alerts.messages.size(), 1);
        QVERIFY2(run.world.alerts.messages[0].contains(says), qPrintable(run.world.alerts.messages[0]));
        QVERIFY(!run.t().byEar());
        QCOMPARE(run.t().Label4->text(), QStringLiteral("犬"));
        QVERIFY(run.player().played.isEmpty());
        QVERIFY(!run.t().ReplayHint->isVisibleTo(&run.t()));
        QCOMPARE(run.world.runLog.lines.first().section(' ', 0, 1), QStringLiteral("start 1"));
        QCOMPARE(run.t().questionCount(), 3);
        // F5 is nothing to the word test.
        QTest::keyClick(run.t().Text1, Qt::Key_F5);
        QVERIFY(run.player().played.isEmpty());
    }

    // An own list's word without a recording is left out: asked last never,
    // counted neither in the questions nor in the score.
    void anOwnListsSilentWordIsLeftOut()
    {
        EarRun run(kThreeWords, {"cat"}, true);
        QVERIFY(run.t().byEar());
        QCOMPARE(run.t().questionCount(), 2);
        QTRY_COMPARE(run.world.alerts.messages, QStringList{ListenRules::leftOutMessage(1, 2)});
        run.answer("dog");
        run.player().endSound();
        QCOMPARE(run.player().played.last(), QStringLiteral("book.mp3"));
        run.answer("book");
        QCOMPARE(run.world.alerts.messages.last(),
                 QStringLiteral("あなたの点数は \r 100 点です\r") + ListenRules::scoreNote(1, 2));
        QVERIFY(!run.world.runLog.lines.join('\n').contains("cat"));
        QCOMPARE(run.world.runLog.lines.last(), QStringLiteral("finished 100"));
    }

    // The screen stops listening to the player when it goes.
    void theScreenStopsListeningWhenItGoes()
    {
        EarRun run(kThreeWords);
        run.answer("dog");
        run.screen.reset();
        QVERIFY(!run.player().hearsEnds());
        QVERIFY(run.player().endSound());  // nothing left to call
    }

    // --- the menu ---

    // 聞き取り makes the word test, and only it, open by ear; the lesson
    // tooltips ask for the listening record.
    void theMenuOpensTheTestByEar_data()
    {
        QTest::addColumn<int>("optionIndex");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("opens");
        QTest::newRow("word test, checked") << 3 << true << "mode 5";
        QTest::newRow("word test, unchecked") << 3 << false << "mode 1";
        QTest::newRow("flash cards, checked") << 0 << true << "mode 2";
        QTest::newRow("practice, checked") << 2 << true << "mode 0";
    }

    void theMenuOpensTheTestByEar()
    {
        QFETCH(int, optionIndex);
        QFETCH(bool, listening);
        QFETCH(QString, opens);
        class ModeTip final : public MenuAddition {
        public:
            void addMenu(QMenuBar &, MenuHost &) override {}
            QString lessonToolTip(const QString &, int mode) const override { return QString::number(mode); }
        } tip;
        FakeWorld world;
        world.nav.available.insert(ModeCode::Listen);
        world.lesson.Listening = listening;
        MenuMemory memory;
        FileDlg1 menu(world.services, memory, {&tip});
        menu.Option2_Click(optionIndex);
        QCOMPARE(QStringLiteral("mode ") + menu.lessonToolTip(0), opens);
        menu.Command4_Click();
        menu.Option1_Click(0);
        world.nav.requests.clear();
        QVERIFY(menu.startLesson("N1", "Ｌｅｓｓｏｎ １", {{"犬", "dog"}}));
        QCOMPARE(world.nav.requests, QStringList{opens});
    }

    // The checkable item on the bar, named for a screen reader, with its
    // access key; the choice is remembered from one start to the next.
    void theChoiceIsOnTheBarAndRemembered()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("config/settings.ini");
        FakeWorld world;
        MenuMemory memory;
        {
            ListenChoice choice(world.lesson, file);
            QVERIFY(!world.lesson.Listening);
            FileDlg1 menu(world.services, memory, {&choice});
            QAction *item = nullptr;
            for (QAction *action : menu.menuBar()->actions())
                if (action->text() == QStringLiteral("聞き取り(&K)"))
                    item = action;
            QVERIFY(item);
            QVERIFY(item->isCheckable());
            QVERIFY(!item->isChecked());
            item->trigger();
            QVERIFY(world.lesson.Listening);
        }
        LessonState later;
        ListenChoice again(later, file);
        QVERIFY(later.Listening);
        FileDlg1 menu(world.services, memory, {&again});
        const QList<QAction *> actions = menu.menuBar()->actions();
        QVERIFY(std::any_of(actions.begin(), actions.end(), [](QAction *a) { return a->isChecked(); }));
        again.choose(false);
        LessonState third;
        ListenChoice once(third, file);
        QVERIFY(!third.Listening);
    }
};

QTEST_MAIN(TestListen)
#include "test_listen.moc"

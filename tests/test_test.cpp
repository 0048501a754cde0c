// The word test, driven click by click and key by key with a fake player,
// recorded boxes and a scripted shuffle.

#include "screens/TTest.h"
#include "screens/TestRules.h"
#include "app/App.h"
#include "frame/Geometry.h"
#include "support/Fakes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using WordList = QList<QPair<QString, QString>>;

// The Japanese word is shown and its English spelling is expected; "Japan" begins with a capital
// letter, for the case tests.
const WordList kThreeWords{{QStringLiteral("りんご"), QStringLiteral("apple")},
                           {QStringLiteral("ねこ"), QStringLiteral("cat")},
                           {QStringLiteral("日本"), QStringLiteral("Japan")}};

// A draw that makes Int(count × r) + 1 come out as `index`.
float drawFor(int index, int count)
{
    // Takes the middle of the index's range so that float rounding cannot land on a boundary:
    // index 3 of 3 gives 2.5/3, 3 × 0.833 = 2.5, Int 2, plus 1 is 3; index 1 gives 0.5, Int 0,
    // plus 1 is 1.
    return (static_cast<float>(index) - 0.5f) / static_cast<float>(count);
}

// Word i is spelt "w" and two letters ("wab" for 1), which the key filter
// lets through as typed (a 7 would not be).
QString spellingFor(int i)
{
    // Two letters in base 26: i = 1 gives "wab", i = 60 gives "wci" (60 / 26 = 2, 60 % 26 = 8);
    // the spellings stay distinct for i below 676.
    return QStringLiteral("w") + QChar(u'a' + i / 26) + QChar(u'a' + i % 26);
}

WordList numberedWords(int count)
{
    // Words are numbered from 1, shown as "語1", "語2" and so on, each with its generated spelling.
    WordList words;
    for (int i = 1; i <= count; ++i)
        words.append({QStringLiteral("語%1").arg(i), spellingFor(i)});
    return words;
}

// Every box is recorded together with what the screen showed when it came up.
class WatchingAlerts final : public Alerts {
public:
    // Records the text before running the hook, so the hook sees the screen as it is while the box
    // is up.
    void message(const QString &text) override
    {
        messages << text;
        if (onMessage)
            onMessage();
    }
    // Every question is answered no.
    bool question(const QString &) override { return false; }
    void beep() override { ++beeps; }

    QStringList messages;
    int beeps = 0;
    std::function<void()> onMessage;
};

// A test screen over fakes. The random source's fallback draw 0 swaps entry 1
// with itself at every step, so unless draws are queued the lesson is asked
// in its own order.
struct TestRun {
    FakeWorld world;
    WatchingAlerts alerts;
    // Built from the world's fakes, with WatchingAlerts in place of the world's own; world and
    // alerts are declared first, so they exist when this member is built.
    Services services{world.lesson, world.player, alerts, world.random, world.nav, world.services.appDir};
    // Declared last so that it is destroyed before the fakes it refers to.
    std::unique_ptr<TTest> screen;

    explicit TestRun(const WordList &words, std::initializer_list<float> shuffleDraws = {})
    {
        world.setWords(words);
        world.lesson.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ ３");
        // The draws are queued before the screen is built, because building it already shuffles
        // and asks the first word.
        world.random.values.assign(shuffleDraws.begin(), shuffleDraws.end());
        screen = std::make_unique<TTest>(services);
    }

    TTest &t() { return *screen; }

    // Types the answer into the box key by key and presses Enter.
    void answer(const QString &typed)
    {
        // Key by key, so the screen's key filter sees each character, as it would with a learner
        // typing.
        QTest::keyClicks(screen->Text1, typed);
        QTest::keyClick(screen->Text1, Qt::Key_Return);
    }
};

}  // namespace

class TestWordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void score_data();
    void score();
    void rightAnswer_data();
    void rightAnswer();
    void questionNumberAndResultCaption();
    void resultSlotPositions_data();
    void resultSlotPositions();

    void layoutWhenOpened();
    void opensOnTheFirstShuffledWord();
    void answerIsJudgedAndListed_data();
    void answerIsJudgedAndListed();
    void sevenIsRefusedWithAHint();
    void cancelEmptiesTheBox();
    void speakerPlaysTheAskedWord();
    void missingCueBeepsAndTheTestGoesOn_data();
    void missingCueBeepsAndTheTestGoesOn();
    void scoreBoxThenFinishedState();
    void enterIgnoredOnceFinished();
    void restartStartsAFreshRun();
    void lessonWithoutWordsScoresZero();
    void lessonLongerThanTheListIsAskedInFull();
};

void TestWordTest::score_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("message");

    // 24 × 100 / 30 is 80 exactly; 29 of 30 is 96.67 and is cut down to 96, not rounded to 97.
    QTest::newRow("24 of 30") << 24 << 30 << 80 << "あなたの点数は \r 80 点です";
    QTest::newRow("29 of 30 rounds down") << 29 << 30 << 96 << "あなたの点数は \r 96 点です";
    QTest::newRow("30 of 30") << 30 << 30 << 100 << "あなたの点数は \r 100 点です";
    QTest::newRow("0 of 30") << 0 << 30 << 0 << "あなたの点数は \r 0 点です";
    // Dividing first, 29 / 50 = 0.58 becomes 57.99… after × 100 in floating point and is cut to
    // 57; multiplying first would give 58.
    QTest::newRow("29 of 50 divides first") << 29 << 50 << 57 << "あなたの点数は \r 57 点です";
    // No words scores 0 rather than dividing by zero.
    QTest::newRow("no words") << 0 << 0 << 0 << "あなたの点数は \r 0 点です";
}

void TestWordTest::score()
{
    QFETCH(int, right);
    QFETCH(int, words);
    QFETCH(int, score);
    QFETCH(QString, message);
    QCOMPARE(TestRules::testScore(right, words), score);
    QCOMPARE(TestRules::scoreMessage(score), message);
}

void TestWordTest::rightAnswer_data()
{
    // Exact comparison: case, blanks at either end and full-width letters all make an answer
    // wrong; only a blank inside matching the spelling passes.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<bool>("right");

    QTest::newRow("same") << "apple"
                          << "apple" << true;
    QTest::newRow("with blank inside") << "ice cream"
                                       << "ice cream" << true;
    QTest::newRow("case only") << "Apple"
                               << "apple" << false;
    QTest::newRow("capital missing") << "japan"
                                     << "Japan" << false;
    QTest::newRow("trailing blank") << "apple "
                                    << "apple" << false;
    QTest::newRow("leading blank") << " apple"
                                   << "apple" << false;
    QTest::newRow("empty") << ""
                           << "apple" << false;
    QTest::newRow("full-width letters") << "ａｐｐｌｅ"
                                        << "apple" << false;
}

void TestWordTest::rightAnswer()
{
    QFETCH(QString, typed);
    QFETCH(QString, spelling);
    QFETCH(bool, right);
    QCOMPARE(TestRules::isRightAnswer(typed, spelling), right);
}

void TestWordTest::questionNumberAndResultCaption()
{
    // A leading blank, the number, then a closing parenthesis, with no padding for two digits.
    QCOMPARE(TestRules::questionNumber(1), QStringLiteral(" 1)"));
    QCOMPARE(TestRules::questionNumber(58), QStringLiteral(" 58)"));
    // Ideographic number zero or multiplication sign, then two plain blanks.
    QCOMPARE(TestRules::resultCaption(true, QStringLiteral("cat")), QStringLiteral("\u3007  cat"));
    QCOMPARE(TestRules::resultCaption(false, QStringLiteral("cat")), QStringLiteral("\u00D7  cat"));
    QCOMPARE(TestRules::sevenHint(), QStringLiteral(" ' はShiftキーと７を同時に押してください！"));
}

void TestWordTest::resultSlotPositions_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QPoint>("twips");

    // The first eleven tops step unevenly by 270 to 300 twips.
    const QList<std::pair<int, int>> uneven{{0, 0},    {1, 270},  {2, 555},  {3, 840},  {4, 1125}, {5, 1410},
                                            {6, 1710}, {7, 1995}, {8, 2280}, {9, 2565}, {10, 2850}};
    for (const auto &[slot, top] : uneven)
        QTest::addRow("slot %d", slot) << slot << true << QPoint(4920, top);
    // From slot 11 the tops step evenly by 240: slot 27 is at 3120 + 16 × 240 = 6960.
    QTest::newRow("slot 11") << 11 << true << QPoint(4920, 3120);
    QTest::newRow("slot 12") << 12 << true << QPoint(4920, 3360);
    QTest::newRow("slot 27") << 27 << true << QPoint(4920, 6960);
    // The second column starts at 7080 with slot 28 at the top: slot 57 is at 29 × 240 = 6960.
    QTest::newRow("slot 28") << 28 << true << QPoint(7080, 0);
    QTest::newRow("slot 29") << 29 << true << QPoint(7080, 240);
    QTest::newRow("slot 57") << 57 << true << QPoint(7080, 6960);
    // Only slots 0 to 57 have a place; anything outside gives no value.
    QTest::newRow("slot 58") << 58 << false << QPoint();
    QTest::newRow("slot -1") << -1 << false << QPoint();
}

void TestWordTest::resultSlotPositions()
{
    QFETCH(int, slot);
    QFETCH(bool, exists);
    QFETCH(QPoint, twips);
    const std::optional<QPoint> at = TestRules::resultSlotTwips(slot);
    QCOMPARE(at.has_value(), exists);
    if (exists)
        QCOMPARE(*at, twips);
}

void TestWordTest::layoutWhenOpened()
{
    TestRun run(kThreeWords);
    TTest &t = run.t();

    // Places, texts and fonts are in the layout table; here the lesson's
    // title and the colours.
    QCOMPARE(t.Label2->text(), QStringLiteral("Ｌｅｓｓｏｎ ３"));

    // Background colours are checked in the Window role and the answer box in Base, the role a
    // line edit fills its field with.
    QCOMPARE(t.Label2->palette().color(QPalette::Window), rgb(0, 255, 0));
    QCOMPARE(t.Label3->palette().color(QPalette::Window), rgb(255, 128, 0));
    QCOMPARE(t.Label4->palette().color(QPalette::Window), rgb(128, 255, 255));
    QCOMPARE(t.Label5->palette().color(QPalette::Window), rgb(255, 128, 128));
    QCOMPARE(t.Text1->palette().color(QPalette::Base), rgb(255, 192, 128));
    QCOMPARE(t.Label7->palette().color(QPalette::WindowText), rgb(255, 255, 0));
    QVERIFY(!t.Label7->autoFillBackground());

    // The result list: 58 hidden slots, the second column clipped at the
    // window's right edge.
    QCOMPARE(t.Label6.size(), 58);
    for (QLabel *slot : t.Label6)
        QVERIFY(slot->isHidden());
    // The last slot's right edge lies beyond the surface's, which is the clipping the comment
    // above describes.
    QVERIFY(t.Label6[57]->geometry().right() > t.surface()->rect().right());
    // The slots are filled in the window's Base colour.
    QCOMPARE(t.Label6[0]->palette().color(QPalette::Window), t.palette().color(QPalette::Base));

    // Answering controls on show, the fresh-run button hidden, and the
    // answer box first in the tab order with the input method off.
    QVERIFY(!t.Text1->isHidden() && !t.Command1->isHidden() && !t.Command2->isHidden() && !t.Command4->isHidden());
    QVERIFY(t.Command5->isHidden());
    QCOMPARE(t.focusWidget(), t.Text1);
    const QList<QWidget *> tabOrder{t.Text1, t.Command1, t.Command2, t.Command3, t.Command4, t.Command5};
    // Checks each neighbouring pair in the focus chain, so the whole order from Text1 to Command5
    // is covered.
    for (int i = 0; i + 1 < tabOrder.size(); ++i)
        QCOMPARE(tabOrder[i]->nextInFocusChain(), tabOrder[i + 1]);
    QVERIFY(!t.Text1->testAttribute(Qt::WA_InputMethodEnabled));

    // Labels lie below the box and the buttons.
    QWidget *form = t.surface();
    const QList<QObject *> order = form->children();
    // Earlier children are stacked below later ones, so the labels must come before the box and
    // the buttons.
    QVERIFY(order.indexOf(t.Label6.last()) < order.indexOf(t.Text1));
    QVERIFY(order.indexOf(t.Label5) < order.indexOf(t.Command4));
}

void TestWordTest::opensOnTheFirstShuffledWord()
{
    // The shuffle swaps 1 with 3, then 2 with 2, then 3 with 3.
    TestRun run(kThreeWords,
                {drawFor(1, 3), drawFor(3, 3), drawFor(2, 3), drawFor(2, 3), drawFor(3, 3), drawFor(3, 3)});
    TTest &t = run.t();

    // The random source is seeded once, when the screen opens.
    QCOMPARE(run.world.random.seeds, 1);
    QCOMPARE(t.wordIndex(), 1);
    QCOMPARE(t.Label3->text(), QStringLiteral(" 1)"));
    QCOMPARE(t.Label4->text(), QStringLiteral("日本"));
    QVERIFY(t.Text1->text().isEmpty());  // the design text is gone
    // The recording path is built from the English spelling under the lesson's MDA folder.
    QCOMPARE(run.world.lesson.SoundFile, QStringLiteral("/fake/MDA/Japan.mp3"));
    // The word is neither shown nor played until the learner asks for it.
    QVERIFY(run.world.player.calls.isEmpty());
    for (QLabel *label : {t.Label2, t.Label3, t.Label4, t.Label5, t.Label7})
        QVERIFY(!label->text().contains(QStringLiteral("Japan")));
    QVERIFY(run.alerts.messages.isEmpty());
}

void TestWordTest::answerIsJudgedAndListed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("right");

    QTest::newRow("right by Enter") << "apple" << true << true;
    QTest::newRow("right by OK") << "apple" << false << true;
    QTest::newRow("case only, by Enter") << "Apple" << true << false;
    QTest::newRow("trailing blank, by OK") << "apple " << false << false;
    QTest::newRow("empty box, by Enter") << "" << true << false;
    QTest::newRow("empty box, by OK") << "" << false << false;
    QTest::newRow("another word") << "cat" << true << false;
}

void TestWordTest::answerIsJudgedAndListed()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(bool, right);

    TestRun run(kThreeWords);
    TTest &t = run.t();
    QTest::keyClicks(t.Text1, typed);
    QCOMPARE(t.Text1->text(), typed);

    // Enter and the OK button must lead to the same verdict.
    if (byEnter)
        QTest::keyClick(t.Text1, Qt::Key_Return);
    else
        t.Command1->click();

    const QString cue = right ? QStringLiteral("OK.mp3") : QStringLiteral("no.mp3");
    // The player is closed before the cue is opened, and the cue is played at once.
    QCOMPARE(run.world.player.calls,
             QStringList({QStringLiteral("close"), QStringLiteral("open /fake/MDA/") + cue, QStringLiteral("play")}));
    QCOMPARE(t.correctCount(), right ? 1 : 0);
    // The correct spelling is listed, never what was typed.
    QVERIFY(!t.Label6[0]->isHidden());
    // The slot shows the expected spelling, so a wrong typed word never appears in it.
    QCOMPARE(t.Label6[0]->text(), (right ? QStringLiteral("〇  ") : QStringLiteral("×  ")) + QStringLiteral("apple"));
    QVERIFY(t.Label6[1]->isHidden());

    // On to the next word whatever the verdict.
    QCOMPARE(t.wordIndex(), 2);
    QCOMPARE(t.Label3->text(), QStringLiteral(" 2)"));
    QCOMPARE(t.Label4->text(), QStringLiteral("ねこ"));
    QVERIFY(t.Text1->text().isEmpty());
    // The next word's recording is prepared, but the player plays only the cue.
    QCOMPARE(run.world.lesson.SoundFile, QStringLiteral("/fake/MDA/cat.mp3"));
    QCOMPARE(t.focusWidget(), t.Text1);
    QVERIFY(run.alerts.messages.isEmpty());
    QCOMPARE(run.alerts.beeps, 0);
}

void TestWordTest::sevenIsRefusedWithAHint()
{
    TestRun run({{QStringLiteral("～しない"), QStringLiteral("don't")}});
    TTest &t = run.t();
    const QString hint = QStringLiteral(" ' はShiftキーと７を同時に押してください！");

    QTest::keyClicks(t.Text1, QStringLiteral("don"));
    // The key filter refuses the 7, shows the hint and keeps the box as it was.
    QTest::keyClick(t.Text1, Qt::Key_7);
    QCOMPARE(run.alerts.messages, QStringList{hint});
    QCOMPARE(t.Text1->text(), QStringLiteral("don"));

    // The 7 of the number pad is the same character.
    QTest::keyClick(t.Text1, Qt::Key_7, Qt::KeypadModifier);
    QCOMPARE(run.alerts.messages, QStringList({hint, hint}));
    QCOMPARE(t.Text1->text(), QStringLiteral("don"));

    // Shift with 7 on a Japanese keyboard is the apostrophe: typed as usual.
    QTest::keyClick(t.Text1, Qt::Key_Apostrophe, Qt::ShiftModifier);
    QTest::keyClicks(t.Text1, QStringLiteral("t"));
    QCOMPARE(t.Text1->text(), QStringLiteral("don't"));
    QCOMPARE(run.alerts.messages.size(), 2);

    // Other digits pass.
    QTest::keyClicks(t.Text1, QStringLiteral("68"));
    QCOMPARE(t.Text1->text(), QStringLiteral("don't68"));
    QCOMPARE(run.alerts.messages.size(), 2);

    // Nothing was judged on the way.
    QCOMPARE(t.wordIndex(), 1);
    // No key sent here judged an answer or called the player.
    QVERIFY(run.world.player.calls.isEmpty());

    // The handler itself discards the code.
    int code = 55;
    t.Text1_KeyPress(code);
    QCOMPARE(code, 0);
    code = 39;
    t.Text1_KeyPress(code);
    QCOMPARE(code, 39);
}

void TestWordTest::cancelEmptiesTheBox()
{
    TestRun run(kThreeWords);
    TTest &t = run.t();
    QTest::keyClicks(t.Text1, QStringLiteral("appl"));
    // Cancel clears only the box: same word, no sound, focus back in the box.
    t.Command2->click();
    QVERIFY(t.Text1->text().isEmpty());
    QCOMPARE(t.focusWidget(), t.Text1);
    QCOMPARE(t.wordIndex(), 1);
    QVERIFY(run.world.player.calls.isEmpty());
}

void TestWordTest::speakerPlaysTheAskedWord()
{
    TestRun run(kThreeWords);
    TTest &t = run.t();
    t.Command4->click();
    // Unlike a cue, the loudspeaker opens the word's file without closing the player first.
    QCOMPARE(run.world.player.calls, QStringList({QStringLiteral("open /fake/MDA/apple.mp3"), QStringLiteral("play")}));
    QCOMPARE(t.focusWidget(), t.Text1);

    // After an answer the loudspeaker says the next word, not the cue.
    run.answer(QStringLiteral("apple"));
    // Cleared, so that only the loudspeaker's calls are compared below.
    run.world.player.calls.clear();
    t.Command4_Click();
    QCOMPARE(run.world.player.calls, QStringList({QStringLiteral("open /fake/MDA/cat.mp3"), QStringLiteral("play")}));

    // A word without a recording stays silent.
    run.world.player.missing.insert(QStringLiteral("cat.mp3"));
    run.world.player.played.clear();
    t.Command4_Click();
    QVERIFY(run.world.player.played.isEmpty());
    QCOMPARE(run.alerts.beeps, 0);
}

void TestWordTest::missingCueBeepsAndTheTestGoesOn_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("beeps");  // of the three answers: right, wrong, right

    // With OK.mp3 missing, both right answers beep; with no.mp3 missing, only the wrong one does;
    // with both missing, all three do.
    QTest::newRow("OK.mp3") << QStringList{"OK.mp3"} << 2;
    QTest::newRow("no.mp3") << QStringList{"no.mp3"} << 1;
    QTest::newRow("both cues") << QStringList{"OK.mp3", "no.mp3"} << 3;
}

void TestWordTest::missingCueBeepsAndTheTestGoesOn()
{
    QFETCH(QStringList, missing);
    QFETCH(int, beeps);

    TestRun run(kThreeWords);
    TTest &t = run.t();
    for (const QString &file : missing)
        run.world.player.missing.insert(file);

    // Each answer is judged, listed and followed by the next question, the
    // beep in place of a cue that cannot be opened.
    run.answer(QStringLiteral("apple"));
    QCOMPARE(t.wordIndex(), 2);
    QCOMPARE(t.Label4->text(), QStringLiteral("ねこ"));
    QVERIFY(t.Text1->text().isEmpty());
    t.Command4_Click();  // the loudspeaker names the word asked, not a cue
    QCOMPARE(run.world.player.calls.last(), QStringLiteral("play"));
    QCOMPARE(run.world.player.calls.at(run.world.player.calls.size() - 2), QStringLiteral("open /fake/MDA/cat.mp3"));
    // "dog" is wrong for ねこ, so the verdicts are right, wrong, right.
    run.answer(QStringLiteral("dog"));
    run.answer(QStringLiteral("Japan"));

    QCOMPARE(run.alerts.beeps, beeps);
    QCOMPARE(t.correctCount(), 2);
    QCOMPARE(t.Label6[0]->text(), QStringLiteral("〇  apple"));
    QCOMPARE(t.Label6[1]->text(), QStringLiteral("×  cat"));
    QCOMPARE(t.Label6[2]->text(), QStringLiteral("〇  Japan"));
    // 2 of 3 scores 66, and the box shows once, after the third answer.
    QCOMPARE(run.alerts.messages, QStringList{TestRules::scoreMessage(66)});
    QVERIFY(!t.Command5->isHidden());
    for (const QString &file : missing)
        QVERIFY(!run.world.player.played.contains(file));
}

void TestWordTest::scoreBoxThenFinishedState()
{
    TestRun run(kThreeWords);
    TTest &t = run.t();
    bool answeringOnShow = false;
    // Captures the controls at the moment the box is up: the answering controls are still visible
    // and the fresh-run button is still hidden.
    run.alerts.onMessage = [&] {
        answeringOnShow = !t.Text1->isHidden() && !t.Command1->isHidden() && !t.Command2->isHidden()
                          && !t.Command4->isHidden() && t.Command5->isHidden();
    };

    run.answer(QStringLiteral("apple"));
    // Wrong by case only, so it is listed as ×  cat.
    run.answer(QStringLiteral("Cat"));
    QVERIFY(run.alerts.messages.isEmpty());
    run.answer(QStringLiteral("Japan"));

    // 2 of 3: 66 (rounded down), the box up over the answering controls.
    QCOMPARE(run.alerts.messages, QStringList{QStringLiteral("あなたの点数は \r 66 点です")});
    QVERIFY(answeringOnShow);
    QCOMPARE(t.score(), 66);
    QCOMPARE(t.correctCount(), 2);
    // One past the last of the three words.
    QCOMPARE(t.wordIndex(), 4);

    QVERIFY(!t.Command5->isHidden());
    QVERIFY(t.Text1->isHidden() && t.Command1->isHidden() && t.Command2->isHidden() && t.Command4->isHidden());
    QVERIFY(t.Label4->text().isEmpty());
    // The question number stays on the last word asked, while the word itself is cleared.
    QCOMPARE(t.Label3->text(), QStringLiteral(" 3)"));
    QCOMPARE(t.Label6[0]->text(), QStringLiteral("〇  apple"));
    QCOMPARE(t.Label6[1]->text(), QStringLiteral("×  cat"));
    QCOMPARE(t.Label6[2]->text(), QStringLiteral("〇  Japan"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!t.Label6[i]->isHidden());
    QVERIFY(t.Label6[3]->isHidden());
    // The door and the menu item still lead out; the run ended by itself,
    // so the player is kept and no screen is asked for.
    QVERIFY(!t.Command3->isHidden());
    // Ending by itself neither frees the player nor asks the navigator for a screen.
    QCOMPARE(run.world.player.count(QStringLiteral("free")), 0);
    QVERIFY(run.world.nav.requests.isEmpty());
}

void TestWordTest::enterIgnoredOnceFinished()
{
    TestRun run({{QStringLiteral("ねこ"), QStringLiteral("cat")}});
    TTest &t = run.t();
    t.show();
    // Shown and exposed, so real focus and key events pass through the window.
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    run.answer(QStringLiteral("cat"));
    QCOMPARE(run.alerts.messages.size(), 1);
    const QStringList playerCalls = run.world.player.calls;

    QTest::keyClick(t.Text1, Qt::Key_Return);
    // With Text1 hidden, focus may have moved elsewhere, so Enter also goes to whichever widget
    // holds it, or to the screen if none does.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &t, Qt::Key_Return);
    QTest::keyClick(&t, Qt::Key_Enter);
    t.Command1_Click();
    // 13 is the code of the Enter key.
    int code = 13;
    t.Text1_KeyPress(code);
    // Left unchanged, because the handler takes Enter only while a question is open.
    QCOMPARE(code, 13);  // not taken: no question is open

    QCOMPARE(run.alerts.messages.size(), 1);
    QCOMPARE(run.world.player.calls, playerCalls);
    QCOMPARE(t.wordIndex(), 2);
    QCOMPARE(t.correctCount(), 1);
    QCOMPARE(t.score(), 100);
    QVERIFY(!t.Command5->isHidden() && t.Text1->isHidden());
    QVERIFY(run.world.nav.requests.isEmpty());
}

void TestWordTest::restartStartsAFreshRun()
{
    TestRun run(kThreeWords);
    TTest &t = run.t();
    run.answer(QStringLiteral("apple"));
    run.answer(QStringLiteral("cat"));
    // "x" is wrong, so the first run ends at 2 of 3, scoring 66.
    run.answer(QStringLiteral("x"));
    QCOMPARE(t.score(), 66);
    QCOMPARE(run.world.random.seeds, 1);

    // The new shuffle swaps 1 with 2, then leaves 2 and 3 in place.
    run.world.random.values = {drawFor(1, 3), drawFor(2, 3), drawFor(2, 3),
                               drawFor(2, 3), drawFor(3, 3), drawFor(3, 3)};
    t.Command5->click();

    // The fresh run seeds the random source again.
    QCOMPARE(run.world.random.seeds, 2);
    QCOMPARE(t.wordIndex(), 1);
    QCOMPARE(t.correctCount(), 0);
    QCOMPARE(t.score(), 0);
    for (QLabel *slot : t.Label6)
        QVERIFY(slot->isHidden());
    QVERIFY(!t.Text1->isHidden() && !t.Command1->isHidden() && !t.Command2->isHidden() && !t.Command4->isHidden());
    QVERIFY(t.Command5->isHidden());
    QCOMPARE(t.Label3->text(), QStringLiteral(" 1)"));
    QCOMPARE(t.Label4->text(), QStringLiteral("ねこ"));
    QCOMPARE(run.world.lesson.SoundFile, QStringLiteral("/fake/MDA/cat.mp3"));
    QCOMPARE(t.focusWidget(), t.Text1);
    // Still the first run's box only: starting a fresh run shows no message.
    QCOMPARE(run.alerts.messages.size(), 1);

    // The fresh run is judged and listed from its first slot.
    run.answer(QStringLiteral("cat"));
    QCOMPARE(t.Label6[0]->text(), QStringLiteral("〇  cat"));
    QCOMPARE(t.correctCount(), 1);
    QCOMPARE(t.Label4->text(), QStringLiteral("りんご"));
}

void TestWordTest::lessonWithoutWordsScoresZero()
{
    // With no words, the score box appears as the screen opens, and the finished state follows at
    // once.
    TestRun run(WordList{});
    TTest &t = run.t();

    QCOMPARE(run.alerts.messages, QStringList{QStringLiteral("あなたの点数は \r 0 点です")});
    QCOMPARE(t.score(), 0);
    QVERIFY(!t.Command5->isHidden());
    QVERIFY(t.Text1->isHidden() && t.Command1->isHidden());
    QVERIFY(run.world.player.calls.isEmpty());

    // A fresh run ends the same way.
    t.Command5->click();
    // A fresh run on the empty lesson shows the box a second time and stays finished.
    QCOMPARE(run.alerts.messages.size(), 2);
    QVERIFY(!t.Command5->isHidden());
    QVERIFY(run.world.nav.requests.isEmpty());
}

void TestWordTest::lessonLongerThanTheListIsAskedInFull()
{
    // 60 words, more than the 58 slots: every word is still asked, but only the first 58 verdicts
    // get a slot.
    TestRun run(numberedWords(60));
    TTest &t = run.t();

    for (int i = 1; i <= 60; ++i) {
        QCOMPARE(t.Label3->text(), TestRules::questionNumber(i));
        QCOMPARE(t.Label4->text(), QStringLiteral("語%1").arg(i));
        // All answers are right except the last, so 59 of 60 gives 98.33, cut to 98.
        run.answer(i == 60 ? QStringLiteral("wrong") : spellingFor(i));
    }

    QCOMPARE(t.correctCount(), 59);
    QCOMPARE(run.alerts.messages, QStringList{TestRules::scoreMessage(98)});
    // The last slot holds word 58; words 59 and 60 are judged but not listed.
    QCOMPARE(t.Label6[57]->text(), QStringLiteral("〇  ") + spellingFor(58));
    for (QLabel *slot : t.Label6)
        QVERIFY(!slot->isHidden());
    // One play per answer, for the 60 cues; the loudspeaker was never used.
    QCOMPARE(run.world.player.count(QStringLiteral("play")), 60);
}

QTEST_MAIN(TestWordTest)
#include "test_test.moc"

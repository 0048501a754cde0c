// The missing-letters quiz, driven click by click and tick by tick with a
// scripted random source, a fake player and recorded boxes.

#include "screens/QuizRules.h"
#include "screens/TQuiz.h"
#include "screens/Verdict.h"
#include "app/App.h"
#include "frame/Geometry.h"
#include "support/Fakes.h"
#include "support/Layouts.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using WordList = QList<QPair<QString, QString>>;

// A draw that makes floor(r × length) + 1 come out as `position`.
float drawFor(int position, int length)
{
    // The half-step offset lands the draw mid-slot, so floor(r × length) + 1 gives back
    // `position`: for position 3 of 3, r = 2.5 / 3, r × 3 = 2.5, floor is 2, plus 1 is 3.
    return (static_cast<float>(position) - 0.5f) / static_cast<float>(length);
}

int buttonFor(QChar letter)
{
    // Lower-cases first, so 'C' and 'c' both map to button 2; the result is a letter-button index
    // from 0 to 25 only for a to z.
    return letter.toLower().unicode() - u'a';
}

// A quiz on `words` whose load-time shuffle leaves them in order (every entry
// swapped with itself), followed by the given hidden-position draws; once
// those run out every draw is 0, which hides the first character.
struct QuizRun {
    // Holds the scripted random source, fake player, recorded alerts and navigation, and the
    // lesson the quiz reads and writes; the tests inspect its records after each action.
    FakeWorld world;
    // Built last in the constructor, so the load-time shuffle reads the draws queued above.
    std::unique_ptr<TQuiz> quiz;

    explicit QuizRun(const WordList &words, std::initializer_list<float> hiddenDraws = {})
    {
        world.setWords(words);
        const int n = static_cast<int>(words.size());
        // Each shuffle step takes two draws as a pair of positions to swap; pushing drawFor(k, n)
        // twice makes the pair (k, k). For two words that queues 0.25, 0.25, 0.75, 0.75, giving
        // the swaps (1,1) and (2,2).
        for (int k = 1; k <= n; ++k) {
            world.random.values.push_back(drawFor(k, n));
            world.random.values.push_back(drawFor(k, n));
        }
        // These come after all shuffle draws, so Start reads them as the hidden position of each
        // question in turn.
        for (float r : hiddenDraws)
            world.random.values.push_back(r);
        quiz = std::make_unique<TQuiz>(world.services);
    }

    TQuiz &q() { return *quiz; }
    // Calls the timer slot directly rather than waiting on the QTimer, so each call stands for one
    // second whether or not Timer1 is running.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            quiz->Timer1_Timer();
    }
};

// The meaning is fixed because these tests only look at the spelling and what is hidden in it.
WordList oneWord(const QString &spelling)
{
    return {{QStringLiteral("意味"), spelling}};
}

}  // namespace

class TestQuiz : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test, so font-size and layout comparisons all see the same font
    // substitutions.
    void initTestCase() { installFontSubstitutions(); }

    void wordFontSize_data();
    void wordFontSize();
    void rightLetter_data();
    void rightLetter();

    void startPanelBeforeStart();
    void startAsksTheFirstShuffledWord();
    void countdownPerSpeed_data();
    void countdownPerSpeed();
    void pressJudgesOnceAndPausesThreeTicks_data();
    void pressJudgesOnceAndPausesThreeTicks();
    void missingCueBeepsAndTheQuizGoesOn_data();
    void missingCueBeepsAndTheQuizGoesOn();
    void pressBeforeStartIsIgnored();
    void longWordIsAskedAndFits();
    void separatorStartingWordHidesItsFirstLetter();
    void keyboardLetters_data();
    void keyboardLetters();
    void verdictAfterTheLastWord_data();
    void verdictAfterTheLastWord();
    void noSecondVerdict();
};

void TestQuiz::wordFontSize_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("points");
    // Rows sit on both sides of each step (8/9, 11/12, 13/14, 17/18), plus 34 for the longest word
    // used below, where the size bottoms out at 40.
    const QList<std::pair<int, double>> table{{1, 85},  {5, 85},  {8, 85},  {9, 75},  {11, 75}, {12, 60},
                                              {13, 60}, {14, 50}, {17, 50}, {18, 40}, {20, 40}, {34, 40}};
    for (const auto &[length, points] : table)
        QTest::addRow("%d characters", length) << length << points;
}

void TestQuiz::wordFontSize()
{
    QFETCH(int, length);
    QFETCH(double, points);
    QCOMPARE(QuizRules::wordFontSize(length), points);
}

void TestQuiz::rightLetter_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<bool>("right");

    // The hidden character may be upper case while the pressed one is always lower case; matching
    // ignores that case.
    QTest::newRow("same letter") << "j"
                                 << "j" << true;
    QTest::newRow("upper-case hidden") << "j"
                                       << "J" << true;
    QTest::newRow("upper-case Z") << "z"
                                  << "Z" << true;
    QTest::newRow("other letter") << "k"
                                  << "j" << false;
    QTest::newRow("other upper-case letter") << "k"
                                             << "J" << false;
    QTest::newRow("separator hidden") << "a"
                                      << "'" << false;
    QTest::newRow("blank hidden") << "a"
                                  << " " << false;
    // '@' is the code just below 'A', and adding 32 to it gives '`', not 'a', so pressing 'a' must
    // still be wrong.
    QTest::newRow("code 64 plus 32 is no letter") << "a"
                                                  << "@" << false;
    // An empty hidden string never matches any press.
    QTest::newRow("nothing hidden") << "a"
                                    << "" << false;
}

void TestQuiz::rightLetter()
{
    QFETCH(QString, pressed);
    QFETCH(QString, hidden);
    QFETCH(bool, right);
    QCOMPARE(QuizRules::isRightLetter(pressed, hidden), right);
}

void TestQuiz::startPanelBeforeStart()
{
    QuizRun run(oneWord(QStringLiteral("apple")));
    TQuiz &quiz = run.q();

    // Places, captions and fonts are in the layout table.
    QCOMPARE(quiz.secondsPerQuestion(), 3);
    QVERIFY(quiz.Option1[1]->isChecked());
    QVERIFY(!quiz.Option1[0]->isChecked() && !quiz.Option1[2]->isChecked());
    QVERIFY(!quiz.Frame1->isHidden());
    QVERIFY(quiz.Label2->isHidden() && quiz.Label4->isHidden() && quiz.Label6->isHidden());
    QVERIFY(!quiz.Timer1->isActive());
    // The timer is set to one-second ticks but does not run until Start.
    QCOMPARE(quiz.Timer1->interval(), 1000);

    QCOMPARE(quiz.Command1.size(), 26);

    // The start panel covers the letter buttons under it, and A sticks out.
    QWidget *form = quiz.surface();
    // Index 2 is C; its centre lies under the start panel, so childAt returns the panel or one of
    // its children.
    const QPoint underPanel = quiz.Command1[2]->geometry().center();  // C
    QWidget *top = form->childAt(underPanel);
    QVERIFY(top == quiz.Frame1 || quiz.Frame1->isAncestorOf(top));
    // A point 2 pixels inside A's top-left corner is not covered, so A alone can still be clicked
    // before Start.
    QCOMPARE(form->childAt(quiz.Command1[0]->geometry().topLeft() + QPoint(2, 2)), quiz.Command1[0]);

    // The random source is seeded only once, at load, before any question is drawn.
    QCOMPARE(run.world.random.seeds, 1);  // shuffled once at load
    QVERIFY(run.world.player.calls.isEmpty());
}

void TestQuiz::startAsksTheFirstShuffledWord()
{
    FakeWorld world;
    world.setWords(
        {{QStringLiteral("りんご"), QStringLiteral("apple")}, {QStringLiteral("ねこ"), QStringLiteral("cat")}});
    // The shuffle swaps 1 with 2, then 2 with 2; "cat" hides its 3rd letter.
    world.random.values = {0.1f, 0.9f, 0.9f, 0.9f, drawFor(3, 3)};
    TQuiz quiz(world.services);

    quiz.Command3_Click();

    QVERIFY(quiz.Frame1->isHidden());
    QVERIFY(!quiz.Label2->isHidden() && !quiz.Label4->isHidden() && !quiz.Label6->isHidden());
    QCOMPARE(quiz.questionIndex(), 1);
    QCOMPARE(quiz.Label2->text(), QStringLiteral("ねこ"));
    QCOMPARE(quiz.Label1->text(), QStringLiteral("ca□"));
    QCOMPARE(quiz.hiddenLetter(), QStringLiteral("t"));
    // The countdown shows the medium speed of 3 seconds, right-aligned to two characters.
    QCOMPARE(quiz.Label3->text(), QStringLiteral(" 3"));
    QCOMPARE(quiz.Label1->font().pixelSize(), layoutFont(Face::Mincho, 85).pixelSize());
    // The sound file is the spelling plus ".mp3" under the lesson's sound folder, and it plays as
    // soon as the question appears.
    QCOMPARE(world.lesson.SoundFile, QStringLiteral("/fake/MDA/cat.mp3"));
    QCOMPARE(world.player.played, QStringList{QStringLiteral("cat.mp3")});
    QVERIFY(quiz.Timer1->isActive());
    // The word label keeps its place at the centre of the layout.
    const QRect layout = layoutRect(quizLayout(), "Label1");
    QCOMPARE(quiz.Label1->y(), layout.y());
    QVERIFY(qAbs(quiz.Label1->geometry().center().x() - layout.center().x()) <= 1);
}

void TestQuiz::countdownPerSpeed_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("shown");  // at the start, then after each tick

    // Each list holds the starting count, then the label after every tick; the last entry is the
    // next question's full count.
    QTest::newRow("fast") << 0 << QStringList{" 2", " 1", " 2"};
    QTest::newRow("medium") << 1 << QStringList{" 3", " 2", " 1", " 3"};
    QTest::newRow("slow") << 2 << QStringList{" 5", " 4", " 3", " 2", " 1", " 5"};
}

void TestQuiz::countdownPerSpeed()
{
    QFETCH(int, option);
    QFETCH(QStringList, shown);
    QuizRun run({{QStringLiteral("一"), QStringLiteral("one")}, {QStringLiteral("二"), QStringLiteral("two")}});
    TQuiz &quiz = run.q();

    quiz.Option1[option]->click();
    quiz.Command3_Click();
    QCOMPARE(quiz.Label3->text(), shown.first());
    // After as many ticks as the speed has seconds, the question has moved on, so a count of 0
    // never appears.
    for (int i = 1; i < shown.size(); ++i) {
        QCOMPARE(quiz.questionIndex(), 1);
        run.ticks(1);
        QCOMPARE(quiz.Label3->text(), shown[i]);
    }
    // The zero was never shown: the unanswered question gave way at once.
    QCOMPARE(quiz.questionIndex(), 2);
    // The queued draws have run out, so the second word hides its first character.
    QCOMPARE(quiz.Label1->text(), QStringLiteral("□wo"));
    QCOMPARE(quiz.correctCount(), 0);
    QVERIFY(run.world.alerts.messages.isEmpty());
}

void TestQuiz::pressJudgesOnceAndPausesThreeTicks_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("hidden");  // position drawn
    QTest::addColumn<QChar>("first");
    QTest::addColumn<QChar>("second");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<int>("counted");
    QTest::addColumn<QString>("cue");

    // The columns give the speed option, the word, the drawn hidden position, two presses, then
    // the feedback text, count and cue sound expected after the first press.
    QTest::newRow("right at 2 s") << 0 << "apple" << 2 << QChar('p') << QChar('p') << "GOOD !!" << 1 << "OK.mp3";
    QTest::newRow("wrong at 2 s") << 0 << "apple" << 2 << QChar('x') << QChar('p') << "apple" << 0 << "no.mp3";
    // Position 5 of "apple" is 'e', so the first press is right and the later 'a' changes nothing.
    QTest::newRow("right then wrong at 3 s")
        << 1 << "apple" << 5 << QChar('e') << QChar('a') << "GOOD !!" << 1 << "OK.mp3";
    QTest::newRow("wrong twice at 5 s") << 2 << "apple" << 1 << QChar('b') << QChar('c') << "apple" << 0 << "no.mp3";
    QTest::newRow("capital answered by its letter")
        << 1 << "Japan" << 1 << QChar('j') << QChar('j') << "GOOD !!" << 1 << "OK.mp3";
    // Neither press can match the non-letter at position 3, so the wrong cue plays and the word is
    // shown again.
    QTest::newRow("blank before hyphen cannot be right")
        << 1 << "x -ray" << 3 << QChar('x') << QChar('r') << "x -ray" << 0 << "no.mp3";
}

void TestQuiz::pressJudgesOnceAndPausesThreeTicks()
{
    QFETCH(int, option);
    QFETCH(QString, word);
    QFETCH(int, hidden);
    QFETCH(QChar, first);
    QFETCH(QChar, second);
    QFETCH(QString, feedback);
    QFETCH(int, counted);
    QFETCH(QString, cue);

    QuizRun run({{QStringLiteral("意味"), word}, {QStringLiteral("次"), QStringLiteral("next")}},
                {drawFor(hidden, static_cast<int>(word.size()))});
    TQuiz &quiz = run.q();
    quiz.Option1_Click(option);
    quiz.Command3_Click();
    // One tick first, so the countdown is partway down when the press comes.
    run.ticks(1);
    const QString countdown = quiz.Label3->text();
    // Clears the player log so only the calls made by the press are compared.
    run.world.player.calls.clear();

    quiz.Command1[buttonFor(first)]->click();

    // The cue is played by closing the current sound, opening the cue and playing it, in that
    // order.
    QCOMPARE(run.world.player.calls,
             QStringList({QStringLiteral("close"), QStringLiteral("open /fake/MDA/") + cue, QStringLiteral("play")}));
    QCOMPARE(run.world.lesson.SoundFile, QStringLiteral("/fake/MDA/") + cue);
    QCOMPARE(quiz.Label1->text(), feedback);
    QCOMPARE(quiz.correctCount(), counted);
    QVERIFY(quiz.answered());
    // The press does not reset or redraw the countdown; only the next tick does.
    QCOMPARE(quiz.Label3->text(), countdown);  // the press leaves the countdown label alone

    // Only the first press of a question counts.
    quiz.Command1_Click(buttonFor(second));
    QCOMPARE(run.world.player.calls.size(), 3);
    QCOMPARE(quiz.Label1->text(), feedback);
    QCOMPARE(quiz.correctCount(), counted);

    // Three ticks of pause, whatever the speed.
    run.ticks(1);
    QCOMPARE(quiz.Label3->text(), QStringLiteral(" 2"));
    run.ticks(1);
    QCOMPARE(quiz.Label3->text(), QStringLiteral(" 1"));
    QCOMPARE(quiz.questionIndex(), 1);
    run.ticks(1);
    // The third tick of the pause moves on to the next question and clears the answered flag.
    QCOMPARE(quiz.questionIndex(), 2);
    QCOMPARE(quiz.Label1->text(), QStringLiteral("□ext"));
    QVERIFY(!quiz.answered());
    QCOMPARE(quiz.correctCount(), counted);
}

void TestQuiz::missingCueBeepsAndTheQuizGoesOn_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QChar>("pressed");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<int>("counted");

    QTest::newRow("OK.mp3") << "OK.mp3" << QChar('c') << "GOOD !!" << 1;
    QTest::newRow("no.mp3") << "no.mp3" << QChar('q') << "cat" << 0;
}

void TestQuiz::missingCueBeepsAndTheQuizGoesOn()
{
    QFETCH(QString, missing);
    QFETCH(QChar, pressed);
    QFETCH(QString, feedback);
    QFETCH(int, counted);

    QuizRun run(oneWord(QStringLiteral("cat")));
    TQuiz &quiz = run.q();
    quiz.Command3_Click();
    run.ticks(1);
    // Marked missing only after Start, so the word's own sound still played normally.
    run.world.player.missing.insert(missing);

    // Judged as after a cue, with the beep in its place.
    quiz.Command1_Click(buttonFor(pressed));
    QCOMPARE(run.world.alerts.beeps, 1);
    QVERIFY(quiz.answered());
    QCOMPARE(quiz.correctCount(), counted);
    QCOMPARE(quiz.Label1->text(), feedback);
    // The three-second pause is set even though the cue could not play.
    QCOMPARE(quiz.secondsLeft(), 3);
    QVERIFY(run.world.player.played.filter(missing).isEmpty());

    // A second press is not judged again; the pause runs out into the verdict.
    quiz.Command1_Click(buttonFor(pressed));
    QCOMPARE(run.world.alerts.beeps, 1);
    run.ticks(3);
    // With one word, a right answer scores 100 and a wrong one 0; the verdict is followed by one
    // request for the menu.
    QCOMPARE(run.world.alerts.messages, QStringList{verdictMessage(counted * 100)});
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
}

void TestQuiz::pressBeforeStartIsIgnored()
{
    QuizRun run(oneWord(QStringLiteral("apple")));
    TQuiz &quiz = run.q();

    // A reaches the handler through a real click because it is not covered by the start panel.
    quiz.Command1[0]->click();  // A sticks out past the start panel
    // Index 25 is Z; both presses and both ticks come before Start and must change nothing.
    quiz.Command1_Click(25);
    run.ticks(2);

    QVERIFY(quiz.pressedLetter().isEmpty());
    QVERIFY(run.world.player.calls.isEmpty());
    QCOMPARE(run.world.alerts.beeps, 0);
    QCOMPARE(quiz.correctCount(), 0);
    // Question index 0 means no question has been asked yet.
    QCOMPARE(quiz.questionIndex(), 0);
    QVERIFY(quiz.Label1->text().isEmpty());

    quiz.Command3_Click();
    // The shuffle used up all queued draws, so a draw of 0 hides the first 'a', and button 0
    // answers it.
    QCOMPARE(quiz.Label1->text(), QStringLiteral("□pple"));
    quiz.Command1_Click(0);
    QCOMPARE(quiz.correctCount(), 1);
}

void TestQuiz::longWordIsAskedAndFits()
{
    const QString word = QStringLiteral("supercalifragilisticexpialidocious");  // 34 characters
    // Position 30 of this word is the 'c' in "...docious", which shows as index 29 in the masked
    // string.
    QuizRun run(oneWord(word), {drawFor(30, static_cast<int>(word.size()))});
    TQuiz &quiz = run.q();
    quiz.Command3_Click();

    QCOMPARE(quiz.hiddenLetter(), QStringLiteral("c"));
    QVERIFY(quiz.letters().size() >= 35);
    QString masked = word;
    masked[29] = QChar(u'□');
    QCOMPARE(quiz.Label1->text(), masked);
    // The font is no larger than the 40-point size the table gives for 34 characters.
    QVERIFY(quiz.Label1->font().pixelSize() <= layoutFont(Face::Mincho, 40).pixelSize());
    QVERIFY(quiz.surface()->rect().contains(quiz.Label1->geometry()));

    quiz.Command1_Click(buttonFor(u'c'));
    QCOMPARE(quiz.correctCount(), 1);
    // The label must still fit inside the form after it switches to the feedback text.
    QVERIFY(quiz.surface()->rect().contains(quiz.Label1->geometry()));
}

void TestQuiz::separatorStartingWordHidesItsFirstLetter()
{
    // The draw picks position 1, the apostrophe, yet the box lands on 't', the first letter.
    QuizRun run(oneWord(QStringLiteral("'tis")), {drawFor(1, 4)});
    TQuiz &quiz = run.q();
    quiz.Command3_Click();

    QCOMPARE(quiz.Label1->text(), QStringLiteral("'□is"));
    quiz.Command1_Click(buttonFor(u't'));
    QCOMPARE(quiz.Label1->text(), QStringLiteral("GOOD !!"));
    QCOMPARE(quiz.correctCount(), 1);
}

void TestQuiz::keyboardLetters_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("playerCalls");

    // The last column counts player calls: 3 is the close, open and play of a cue, and 0 means the
    // key was not judged.
    QTest::newRow("right letter") << true << int(Qt::Key_P) << int(Qt::NoModifier) << "GOOD !!" << 1 << 3;
    QTest::newRow("with Shift") << true << int(Qt::Key_P) << int(Qt::ShiftModifier) << "GOOD !!" << 1 << 3;
    QTest::newRow("wrong letter") << true << int(Qt::Key_X) << int(Qt::NoModifier) << "apple" << 0 << 3;
    QTest::newRow("Ctrl chord is no letter") << true << int(Qt::Key_P) << int(Qt::ControlModifier) << "a□ple" << 0 << 0;
    QTest::newRow("digit is no letter") << true << int(Qt::Key_1) << int(Qt::NoModifier) << "a□ple" << 0 << 0;
    // Before Start no word is shown, so the label stays empty.
    QTest::newRow("before Start") << false << int(Qt::Key_P) << int(Qt::NoModifier) << "" << 0 << 0;
}

void TestQuiz::keyboardLetters()
{
    QFETCH(bool, started);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    QFETCH(int, counted);
    QFETCH(int, playerCalls);

    QuizRun run(oneWord(QStringLiteral("apple")), {drawFor(2, 5)});
    TQuiz &quiz = run.q();
    quiz.show();
    if (started)
        quiz.Command3_Click();
    run.world.player.calls.clear();

    // Typed while a letter button has the focus: the key reaches the screen.
    QTest::keyClick(quiz.Command1[0], static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(quiz.Label1->text(), shown);
    QCOMPARE(quiz.correctCount(), counted);
    QCOMPARE(run.world.player.calls.size(), playerCalls);
}

void TestQuiz::verdictAfterTheLastWord_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("score");

    // The score is the share right out of 100: 24 of 30 gives 80.
    QTest::newRow("24 of 30") << 30 << 24 << 80;
    QTest::newRow("1 of 2") << 2 << 1 << 50;
    QTest::newRow("all of 3") << 3 << 3 << 100;
    QTest::newRow("none of 3") << 3 << 0 << 0;
}

void TestQuiz::verdictAfterTheLastWord()
{
    QFETCH(int, words);
    QFETCH(int, right);
    QFETCH(int, score);

    WordList list;
    // Spellings start with a to z in turn, and wrap back to 'a' at the 27th word.
    for (int i = 0; i < words; ++i)
        list.append({QStringLiteral("語%1").arg(i), QString(QChar(u'a' + i % 26)) + QStringLiteral("ord")});
    QuizRun run(list);  // every question hides the first letter
    TQuiz &quiz = run.q();
    quiz.Option1_Click(0);
    quiz.Command3_Click();

    for (int i = 0; i < words; ++i) {
        QCOMPARE(quiz.questionIndex(), i + 1);
        const int letter = i % 26;
        // A wrong press uses the next letter, wrapping z to a, so it never matches the hidden
        // first letter.
        quiz.Command1_Click(i < right ? letter : (letter + 1) % 26);
        QVERIFY(run.world.alerts.messages.isEmpty());
        // Three pause ticks after each answer move on to the next question; after the last word
        // they lead to the verdict.
        run.ticks(3);
    }

    QCOMPARE(quiz.correctCount(), right);
    QCOMPARE(run.world.alerts.messages, QStringList{verdictMessage(score)});
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
    QCOMPARE(run.world.player.count(QStringLiteral("free")), 0);
    QVERIFY(!quiz.Timer1->isActive());
}

void TestQuiz::noSecondVerdict()
{
    // A lesson without words: Start goes straight to the verdict, scored 0.
    QuizRun empty(WordList{});
    // With no words there is no question to ask, so Start goes straight to the verdict, with no
    // sound played and the timer stopped.
    empty.q().Command3_Click();
    QCOMPARE(empty.world.alerts.messages, QStringList{verdictMessage(0)});
    QVERIFY(verdictMessage(0).startsWith(QStringLiteral("あなたは＜＜＜＜  0 点 ＞＞＞＞です")));
    QCOMPARE(empty.world.nav.requests, QStringList{QStringLiteral("menu")});
    QVERIFY(empty.world.player.calls.isEmpty());
    QVERIFY(!empty.q().Timer1->isActive());

    // Ticks and presses that still arrive after the verdict do nothing.
    QuizRun run(oneWord(QStringLiteral("cat")));
    TQuiz &quiz = run.q();
    quiz.Command3_Click();
    // No press is made, so at medium speed the third tick moves past the only word and the verdict
    // follows.
    run.ticks(3);
    QCOMPARE(run.world.alerts.messages.size(), 1);
    QVERIFY(!quiz.Timer1->isActive());
    // The player log and countdown are saved here so the later ticks, click and key can be shown
    // to leave them unchanged.
    const QStringList playerCalls = run.world.player.calls;
    const QString countdown = quiz.Label3->text();

    run.ticks(10);
    quiz.Command1_Click(2);
    // The key goes to the form itself, unlike the test above that sends it through a button.
    QTest::keyClick(&quiz, Qt::Key_C);

    QCOMPARE(run.world.alerts.messages.size(), 1);
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
    QCOMPARE(run.world.player.calls, playerCalls);
    QCOMPARE(quiz.Label3->text(), countdown);
    // The index stays one past the last word, as the verdict left it.
    QCOMPARE(quiz.questionIndex(), 2);
    QCOMPARE(run.world.alerts.beeps, 0);
}

QTEST_MAIN(TestQuiz)
#include "test_quiz.moc"

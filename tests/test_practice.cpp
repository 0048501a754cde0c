// Word practice, driven key by key and click by click with a fake player,
// recorded boxes and a scripted shuffle; the hand-over to the quiz runs
// through the real screen switcher.

#include "screens/PracticeRules.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "app/App.h"
#include "frame/Geometry.h"
#include "core/LessonFile.h"
#include "support/Fakes.h"
#include "support/SwitchedWorld.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using WordList = QList<QPair<QString, QString>>;

// A draw that makes floor(r × count) + 1 come out as `index`.
float drawFor(int index, int count)
{
    // The minus one half puts r×count in the middle of the wanted step. For index 2 of 3 words r
    // is 0.5, so r×3 is 1.5, floor gives 1 and plus one gives 2. The half step of room on each
    // side keeps float rounding from tipping floor onto a neighbouring index.
    return (static_cast<float>(index) - 0.5f) / static_cast<float>(count);
}

// A practice on `words` whose load-time shuffle leaves them in order (every
// entry swapped with itself).
struct PracticeRun {
    // Declared before study, so the world outlives the screen built from its services, because
    // members are destroyed in reverse order.
    FakeWorld world;
    std::unique_ptr<TStudy> study;

    // The default title is full-width text. Tests that check the title set their own.
    explicit PracticeRun(const WordList &words, const QString &title = QStringLiteral("Ｌｅｓｓｏｎ ３"))
    {
        world.setWords(words);
        world.lesson.LessonTitle = title;
        const int n = static_cast<int>(words.size());
        // Two equal draws per word make each swap pair (k, k), so the shuffle leaves the list in
        // order. opensAtTheFirstShuffledWord feeds six draws to three words in the same pairs.
        // With no words the loop adds nothing.
        for (int k = 1; k <= n; ++k) {
            world.random.values.push_back(drawFor(k, n));
            world.random.values.push_back(drawFor(k, n));
        }
        // Built last because constructing TStudy loads the lesson and uses up the scripted draws.
        // The seed count and first word checked straight after construction in
        // opensAtTheFirstShuffledWord show this.
        study = std::make_unique<TStudy>(world.services);
    }

    // study is set in the constructor and never reset, so the dereference always has a screen
    // behind it.
    TStudy &s() { return *study; }
};

// Word i gets meaning 意味i and spelling wordi, so a test can name any word by its number. A count
// of zero or less gives an empty list.
WordList numberedWords(int count)
{
    WordList words;
    for (int i = 1; i <= count; ++i)
        words.append({QStringLiteral("意味%1").arg(i), QStringLiteral("word%1").arg(i)});
    return words;
}

// Meaning comes first, spelling second. With PracticeRun's in-order shuffle, word 1 is apple, word
// 2 cat and word 3 dog.
const WordList kThreeWords{{QStringLiteral("りんご"), QStringLiteral("apple")},
                           {QStringLiteral("ねこ"), QStringLiteral("cat")},
                           {QStringLiteral("いぬ"), QStringLiteral("dog")}};

// isHidden reads each label's own hidden flag, not whether the window is on screen, so it works on
// a study never shown. A slot that is shown but blank still adds an empty string, which is how
// hidingTheSpelling sees a hidden word's place in the list.
QStringList visibleSlots(TStudy &study)
{
    QStringList shown;
    for (QLabel *slot : study.Label7)
        if (!slot->isHidden())
            shown << slot->text();
    return shown;
}

}  // namespace

class TestPractice : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before any test slot, so the substitutions hold for every
    // layout and geometry check below.
    void initTestCase() { installFontSubstitutions(); }

    // QtTest runs each _data slot before its test and then runs the test once per row.
    void judgeEntry_data();
    void judgeEntry();
    void listSlots_data();
    void listSlots();
    void wordNumber_data();
    void wordNumber();

    void opensAtTheFirstShuffledWord();
    void typing_data();
    void typing();
    void missingCueBeepsAndThePracticeGoesOn_data();
    void missingCueBeepsAndThePracticeGoesOn();
    void steppingAtBothEnds();
    void listAfterBackAndForth();
    void longLessonPractisesEveryWord();
    void lessonWithoutWords();
    void hidingTheSpelling();
    void loudspeaker();
    void wordBoxRefusesTheInputMethod();
    void menuToPracticeToQuiz();
};

void TestPractice::judgeEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<int>("entry");
    const int open = int(PracticeRules::Entry::Open), copied = int(PracticeRules::Entry::Copied),
              overlong = int(PracticeRules::Entry::Overlong);

    // The rows fix the rule. Copied is given only for an exact match, with case and trailing
    // blanks counted. Overlong is given once the entry is two or more characters longer than the
    // spelling, e.g. dogsx (5) against cat (3), even when it starts with the copy, as catxx does.
    // Everything else, including one character over, stays Open.
    QTest::newRow("exact copy") << "apple"
                                << "apple" << copied;
    QTest::newRow("wrong case") << "Apple"
                                << "apple" << open;
    QTest::newRow("trailing blank") << "apple "
                                    << "apple" << open;
    QTest::newRow("beginning") << "app"
                               << "apple" << open;
    QTest::newRow("one too long") << "dogs"
                                  << "cat" << open;
    QTest::newRow("two too long") << "dogsx"
                                  << "cat" << overlong;
    QTest::newRow("copy with two more") << "catxx"
                                        << "cat" << overlong;
    QTest::newRow("phrase copy") << "ice cream"
                                 << "ice cream" << copied;
    // An empty entry is Open even against an empty spelling, so an empty box never counts as a
    // copy. Against an empty spelling the length rule makes a Open and ab Overlong.
    QTest::newRow("empty box") << ""
                               << "cat" << open;
    QTest::newRow("empty box, empty spelling") << ""
                                               << "" << open;
    QTest::newRow("one character, empty spelling") << "a"
                                                   << "" << open;
    QTest::newRow("two characters, empty spelling") << "ab"
                                                    << "" << overlong;
}

void TestPractice::judgeEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, spelling);
    QFETCH(int, entry);
    QCOMPARE(int(PracticeRules::judgeEntry(typed, spelling)), entry);
}

void TestPractice::listSlots_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QRect>("twips");  // Left, Top, Width, Height of the slot

    // The slot is the word number minus one. Each column holds 29 slots 240 twips apart, so word
    // 29 sits at 28 × 240 = 6720, and the second column starts 2040 twips further right, at 7560.
    // A height of 300 exceeds the 240 step, so neighbouring slots overlap by 60.
    QTest::newRow("word 1") << 1 << 0 << QRect(5520, 0, 1980, 300);
    QTest::newRow("word 2") << 2 << 1 << QRect(5520, 240, 1980, 300);
    QTest::newRow("word 29, first column bottom") << 29 << 28 << QRect(5520, 6720, 1980, 300);
    QTest::newRow("word 30, second column top") << 30 << 29 << QRect(7560, 0, 1980, 300);
    QTest::newRow("word 58, the last slot") << 58 << 57 << QRect(7560, 6720, 1980, 300);
    // Words past 58, and word 0, get slot -1 and an empty rect, because two columns of 29 make up
    // the whole list.
    QTest::newRow("word 59 has no slot") << 59 << -1 << QRect();
    QTest::newRow("word 60 has no slot") << 60 << -1 << QRect();
    QTest::newRow("no word") << 0 << -1 << QRect();
}

void TestPractice::listSlots()
{
    QFETCH(int, word);
    QFETCH(int, slot);
    QFETCH(QRect, twips);
    QCOMPARE(PracticeRules::listSlotFor(word), slot);
    // A null rect in the data stands for no slot. All others go through twipsRect before the
    // comparison, so the rows can keep the layout's own twip figures.
    const QRect expected = twips.isNull() ? QRect() : twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
    QCOMPARE(PracticeRules::listSlotRect(slot), expected);
}

void TestPractice::wordNumber_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("text");
    // There is no padding to a fixed width: the text is a blank, the number and a closing
    // parenthesis, so " 1)" is one character shorter than " 12)".
    QTest::newRow("1") << 1 << " 1)";
    QTest::newRow("12") << 12 << " 12)";
    QTest::newRow("60") << 60 << " 60)";
}

void TestPractice::wordNumber()
{
    QFETCH(int, word);
    QFETCH(QString, text);
    QCOMPARE(PracticeRules::wordNumberText(word), text);
}

void TestPractice::opensAtTheFirstShuffledWord()
{
    FakeWorld world;
    world.setWords(kThreeWords);
    world.lesson.LessonTitle = QStringLiteral("基　本　単　語 2");
    // The shuffle swaps 1 with 3, then 2 with 2, then 1 with 1: dog, cat, apple.
    world.random.values = {0.1f, 0.9f, 0.5f, 0.5f, 0.1f, 0.1f};
    TStudy study(world.services);

    // Exactly one seeding, done while the screen is constructed.
    QCOMPARE(world.random.seeds, 1);

    // The six draws turn the list into dog, cat, apple, so word 1 on show is dog, with meaning いぬ.
    QCOMPARE(study.wordIndex(), 1);
    QCOMPARE(study.Label2->text(), QStringLiteral("基　本　単　語 2"));
    QCOMPARE(study.Label3->text(), QStringLiteral(" 1)"));
    QCOMPARE(study.Label6->text(), QStringLiteral("いぬ"));
    QCOMPARE(study.Label4->text(), QStringLiteral("dog"));
    QVERIFY(study.Text1->text().isEmpty());
    // The list holds only words already reached. The other 57 labels exist but stay hidden.
    QCOMPARE(visibleSlots(study), QStringList{QStringLiteral("dog")});
    QVERIFY(!study.Label7[0]->isHidden());
    QCOMPARE(study.Label7.size(), 58);
    // The word's sound is prepared, not played.
    QCOMPARE(world.lesson.SoundFile, QStringLiteral("/fake/MDA/dog.mp3"));
    QVERIFY(world.player.calls.isEmpty());
    QCOMPARE(world.alerts.beeps, 0);

    // The hint greyed out, and the colours (texts, tooltips and places are
    // in the layout table).
    QVERIFY(!study.Label8->isEnabled());
    // A label that does not fill its background yields an invalid QColor, so each comparison below
    // also proves that autoFillBackground is on.
    const auto ground = [](QLabel *label) {
        return label->autoFillBackground() ? label->palette().color(QPalette::Window) : QColor();
    };
    QCOMPARE(ground(study.Label2), rgb(0, 255, 0));
    QCOMPARE(ground(study.Label3), rgb(255, 128, 0));
    QCOMPARE(ground(study.Label5), rgb(255, 128, 0));
    QCOMPARE(ground(study.Label8), rgb(255, 255, 0));
    QCOMPARE(study.Label8->palette().color(QPalette::Active, QPalette::WindowText), rgb(192, 0, 0));
    QCOMPARE(ground(study.Label7[0]), rgb(255, 255, 255));
    QCOMPARE(ground(study.Label6), QApplication::palette().color(QPalette::Base));
    QCOMPARE(study.Label4->frameShape(), QFrame::Box);

    // The box has the focus, and Tab walks the controls in their order.
    QCOMPARE(study.focusWidget(), study.Text1);
    // The walk skips widgets with a NoFocus policy, such as the labels. Picture1 and Picture2 must
    // take focus to appear in this chain.
    const QList<QWidget *> tabOrder{study.Text1,    study.Picture1, study.Picture2,
                                    study.Command3, study.Command4, study.Command5};
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i) {
        QWidget *next = tabOrder[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, tabOrder[i + 1]);
    }
}

void TestPractice::typing_data()
{
    // Each step is typed key by key into the box, except "⌫" (Backspace),
    // "◀" (left triangle) and "=text" (the whole text put in at once, as a
    // paste does).
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("cues");  // cue files played, in order
    QTest::addColumn<QString>("left");      // the box afterwards

    // In applepie, apple is judged a copy, plays OK.mp3 and empties the box, leaving pie. catcat
    // copies twice. dogsx becomes two over at its fifth key, plays no.mp3 and is wiped.
    QTest::newRow("exact copy") << "apple" << QStringList{"apple"} << QStringList{"OK.mp3"} << "";
    QTest::newRow("wrong case") << "apple" << QStringList{"Apple"} << QStringList{} << "Apple";
    QTest::newRow("copy, then typing on") << "apple" << QStringList{"applepie"} << QStringList{"OK.mp3"} << "pie";
    QTest::newRow("copied twice") << "cat" << QStringList{"catcat"} << QStringList{"OK.mp3", "OK.mp3"} << "";
    QTest::newRow("one character too long") << "cat" << QStringList{"dogs"} << QStringList{} << "dogs";
    QTest::newRow("two characters too long") << "cat" << QStringList{"dogsx"} << QStringList{"no.mp3"} << "";
    // setText hands over the whole text in one change, so caterpillar is judged once, as Overlong.
    // Typed key by key, it would first pass through cat, an exact copy.
    QTest::newRow("pasted far too long") << "cat" << QStringList{"=caterpillar"} << QStringList{"no.mp3"} << "";
    // Emptying the box by Backspace or by the left triangle plays no cue, even with an empty
    // spelling, because an empty entry is always Open.
    QTest::newRow("learner empties the box") << "cat" << QStringList{"x", "⌫"} << QStringList{} << "";
    QTest::newRow("screen empties the box") << "cat" << QStringList{"ca", "◀"} << QStringList{} << "";
    QTest::newRow("empty spelling, learner empties the box") << "" << QStringList{"a", "⌫"} << QStringList{} << "";
    QTest::newRow("empty spelling, screen empties the box") << "" << QStringList{"a", "◀"} << QStringList{} << "";
    QTest::newRow("empty spelling, one character") << "" << QStringList{"a"} << QStringList{} << "a";
    QTest::newRow("empty spelling, two characters") << "" << QStringList{"ab"} << QStringList{"no.mp3"} << "";
}

void TestPractice::typing()
{
    QFETCH(QString, spelling);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, cues);
    QFETCH(QString, left);

    PracticeRun run({{QStringLiteral("意味"), spelling}, {QStringLiteral("次"), QStringLiteral("next")}});
    TStudy &study = run.s();
    study.show();
    // Command4 hides the spelling, so Label4 stays blank unless a copy or the left triangle shows
    // the word again. shownAfresh below works out which.
    study.Command4_Click();  // a right copy shows the spelling again

    for (const QString &step : steps) {
        if (step == QStringLiteral("⌫"))
            QTest::keyClick(study.Text1, Qt::Key_Backspace);
        else if (step == QStringLiteral("◀"))
            study.Picture1->click();
        else if (step.startsWith(u'='))
            study.Text1->setText(step.mid(1));
        else
            QTest::keyClicks(study.Text1, step);
    }

    QCOMPARE(run.world.player.played, cues);
    QCOMPARE(study.Text1->text(), left);
    QCOMPARE(study.wordIndex(), 1);
    QCOMPARE(run.world.alerts.beeps, 0);
    // Every cue was closed before and played after its open.
    QCOMPARE(run.world.player.count(QStringLiteral("close")), cues.size());
    QCOMPARE(run.world.player.count(QStringLiteral("play")), cues.size());
    // For example, wrong case plays nothing and has no ◀, so Label4 stays empty. screen empties
    // the box has ◀, so the spelling is back.
    const bool shownAfresh = cues.contains(QStringLiteral("OK.mp3")) || steps.contains(QStringLiteral("◀"));
    QCOMPARE(study.Label4->text(), shownAfresh ? spelling : QString());
    QCOMPARE(study.Label6->text(), QStringLiteral("意味"));
    QCOMPARE(study.Label3->text(), QStringLiteral(" 1)"));
}

void TestPractice::missingCueBeepsAndThePracticeGoesOn_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("spellingShown");  // the spelling label afterwards

    // A right copy shows the word afresh; a wiped entry leaves it hidden.
    QTest::newRow("OK.mp3, a right copy") << "OK.mp3"
                                          << "apple"
                                          << "apple";
    // pearsxy is 7 characters against apple's 5, two over, so it is Overlong and is wiped while
    // the spelling stays hidden.
    QTest::newRow("no.mp3, an overlong entry") << "no.mp3"
                                               << "pearsxy"
                                               << "";
}

void TestPractice::missingCueBeepsAndThePracticeGoesOn()
{
    QFETCH(QString, missing);
    QFETCH(QString, typed);
    QFETCH(QString, spellingShown);

    PracticeRun run(kThreeWords);
    TStudy &study = run.s();
    study.Command4_Click();
    // Added after the hide, so the missing file only affects cues from the typing that follows.
    run.world.player.missing.insert(missing);

    QTest::keyClicks(study.Text1, typed);

    // The beep stands in for the cue, and the entry is dealt with as after it.
    QCOMPARE(run.world.alerts.beeps, 1);
    QVERIFY(run.world.player.played.isEmpty());
    QVERIFY(study.Text1->text().isEmpty());
    QCOMPARE(study.Label4->text(), spellingShown);
    QCOMPARE(study.wordIndex(), 1);

    // The next entries are judged as usual.
    QTest::keyClicks(study.Text1, QStringLiteral("apple"));
    QVERIFY(study.Text1->text().isEmpty());
    QTest::keyClicks(study.Text1, QStringLiteral("pearsxy"));
    QVERIFY(study.Text1->text().isEmpty());
    QCOMPARE(run.world.alerts.beeps, 2);
}

void TestPractice::steppingAtBothEnds()
{
    PracticeRun run(kThreeWords);
    TStudy &study = run.s();

    // The left triangle on word 1 keeps word 1 and shows it afresh.
    study.Command4_Click();
    QTest::keyClicks(study.Text1, QStringLiteral("ap"));
    study.Command3->setFocus();
    study.Picture1->click();
    QCOMPARE(study.wordIndex(), 1);
    QCOMPARE(study.Label3->text(), QStringLiteral(" 1)"));
    QCOMPARE(study.Label4->text(), QStringLiteral("apple"));
    QVERIFY(study.Text1->text().isEmpty());
    QCOMPARE(study.focusWidget(), study.Text1);

    // The right triangle on an earlier word shows the next word.
    const QStringList meanings{QStringLiteral("ねこ"), QStringLiteral("いぬ")};
    for (int word = 2; word <= 3; ++word) {
        // Typing x before each step checks that a step wipes the box, and focus on Command5 checks
        // that focus comes back to the box.
        QTest::keyClicks(study.Text1, QStringLiteral("x"));
        study.Command5->setFocus();
        study.Picture2->click();
        QCOMPARE(study.wordIndex(), word);
        QCOMPARE(study.Label3->text(), QStringLiteral(" %1)").arg(word));
        QCOMPARE(study.Label6->text(), meanings[word - 2]);
        QCOMPARE(study.Label4->text(), run.world.lesson.Words(word).Spelling);
        QCOMPARE(run.world.lesson.SoundFile,
                 QStringLiteral("/fake/MDA/") + run.world.lesson.Words(word).Spelling + QStringLiteral(".mp3"));
        QVERIFY(study.Text1->text().isEmpty());
        QCOMPARE(study.focusWidget(), study.Text1);
        QVERIFY(run.world.alerts.messages.isEmpty());
        QVERIFY(run.world.nav.requests.isEmpty());
    }

    // On the last word it ends the practice: the message, then the quiz,
    // with the player still prepared.
    study.Picture2->click();
    QCOMPARE(run.world.alerts.messages, QStringList{QStringLiteral("これで単語の練習は終わりです。")});
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("mode %1").arg(ModeCode::Quiz)});
    QCOMPARE(run.world.player.count(QStringLiteral("free")), 0);
    QVERIFY(run.world.player.calls.isEmpty());
}

void TestPractice::listAfterBackAndForth()
{
    PracticeRun run(numberedWords(5));
    TStudy &study = run.s();

    // Three forward steps reach word 4. Three back steps return to word 1, and a fourth back step
    // stays on it.
    study.Picture2_Click();
    study.Picture2_Click();
    study.Picture2_Click();  // word 4
    for (int i = 0; i < 3; ++i)
        study.Picture1_Click();
    study.Picture1_Click();  // stays on word 1
    QCOMPARE(study.wordIndex(), 1);
    const QStringList reached{"word1", "word2", "word3", "word4"};
    QCOMPARE(visibleSlots(study), reached);

    // Forward again over visited words: each slot keeps its own spelling.
    study.Picture2_Click();
    study.Picture2_Click();
    QCOMPARE(study.wordIndex(), 3);
    QCOMPARE(visibleSlots(study), reached);
    for (int slot = 0; slot < 4; ++slot)
        QCOMPARE(study.Label7[slot]->geometry(), PracticeRules::listSlotRect(slot));
    QVERIFY(study.Label7[4]->isHidden());
}

void TestPractice::longLessonPractisesEveryWord()
{
    PracticeRun run(numberedWords(60));
    TStudy &study = run.s();

    // 59 clicks take word 1 to word 60.
    for (int word = 2; word <= 60; ++word)
        study.Picture2_Click();

    QCOMPARE(study.wordIndex(), 60);
    QCOMPARE(study.Label3->text(), QStringLiteral(" 60)"));
    QCOMPARE(study.Label6->text(), QStringLiteral("意味60"));
    QCOMPARE(study.Label4->text(), QStringLiteral("word60"));
    QTest::keyClicks(study.Text1, QStringLiteral("word60"));
    QCOMPARE(run.world.player.played, QStringList{QStringLiteral("OK.mp3")});

    // The list stops at its 58 slots, all inside the window.
    const QStringList shown = visibleSlots(study);
    QCOMPARE(shown.size(), 58);
    QCOMPARE(shown.last(), QStringLiteral("word58"));
    QCOMPARE(study.Label7.size(), 58);
    const QList<QLabel *> labels = study.surface()->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->isHidden() && label != study.Label8)
            QVERIFY2(study.surface()->rect().contains(label->geometry()), qPrintable(label->text()));
    }

    // Back to 59, forward to 60, and a second forward click on the last word ends the practice
    // with one message and one request for mode 3.
    study.Picture1_Click();
    QCOMPARE(study.wordIndex(), 59);
    study.Picture2_Click();
    study.Picture2_Click();
    QCOMPARE(run.world.alerts.messages, QStringList{QStringLiteral("これで単語の練習は終わりです。")});
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("mode 3")});
}

void TestPractice::lessonWithoutWords()
{
    // An earlier lesson of the run left its words in the table.
    FakeWorld world;
    world.setWords(kThreeWords);
    // WordCount is 0 while the table still holds three words, so the screen must go by the count.
    world.lesson.WordCount = 0;
    TStudy study(world.services);

    // The word number shows 1, but the meaning, the spelling and the list stay blank.
    QCOMPARE(study.Label3->text(), QStringLiteral(" 1)"));
    QVERIFY(study.Label6->text().isEmpty());
    QVERIFY(study.Label4->text().isEmpty());
    QVERIFY(visibleSlots(study).isEmpty());
    QCOMPARE(world.lesson.Words(1).Spelling, QStringLiteral("apple"));  // untouched

    // The stale spelling apple is not judged a copy, since the lesson has no words.
    QTest::keyClicks(study.Text1, QStringLiteral("apple"));
    QVERIFY(!world.player.played.contains(QStringLiteral("OK.mp3")));

    // With no words, the first forward click already passes the last word and ends the practice.
    study.Picture2_Click();
    QCOMPARE(world.alerts.messages, QStringList{QStringLiteral("これで単語の練習は終わりです。")});
    QCOMPARE(world.nav.requests, QStringList{QStringLiteral("mode 3")});
}

void TestPractice::hidingTheSpelling()
{
    PracticeRun run(kThreeWords);
    TStudy &study = run.s();
    // Moves to word 2. Focus goes to Command5 so the check below shows the hide hands it back to
    // the box.
    study.Picture2_Click();
    study.Command5->setFocus();

    study.Command4->click();
    QVERIFY(study.Label4->text().isEmpty());
    QCOMPARE(study.Label6->text(), QStringLiteral("ねこ"));
    QCOMPARE(study.Label3->text(), QStringLiteral(" 2)"));
    // The list would give the word away: its slot stays, blank.
    QCOMPARE(visibleSlots(study), QStringList({"apple", ""}));
    QCOMPARE(study.focusWidget(), study.Text1);
    QVERIFY(run.world.player.calls.isEmpty());

    // Typing and a wrong entry leave it hidden; a right copy shows it again,
    // in the list too.
    QTest::keyClicks(study.Text1, QStringLiteral("ca"));
    QVERIFY(study.Label4->text().isEmpty());
    QCOMPARE(visibleSlots(study), QStringList({"apple", ""}));
    // ca stays Open and keeps the word hidden. The final t makes cat an exact copy, which shows it
    // in the label and fills its slot again.
    QTest::keyClicks(study.Text1, QStringLiteral("t"));
    QCOMPARE(study.Label4->text(), QStringLiteral("cat"));
    QCOMPARE(visibleSlots(study), QStringList({"apple", "cat"}));
    QCOMPARE(study.wordIndex(), 2);

    // A word left while hidden gets its slot back, forward or back; the word
    // then on show is not hidden.
    study.Command4_Click();
    study.Picture2_Click();
    QCOMPARE(visibleSlots(study), QStringList({"apple", "cat", "dog"}));
    QCOMPARE(study.Label4->text(), QStringLiteral("dog"));
    study.Command4_Click();
    QCOMPARE(visibleSlots(study), QStringList({"apple", "cat", ""}));
    study.Picture1_Click();
    QCOMPARE(visibleSlots(study), QStringList({"apple", "cat", "dog"}));
    QCOMPARE(study.Label4->text(), QStringLiteral("cat"));

    // On the first word the left triangle shows the same word afresh.
    study.Picture1_Click();
    study.Command4_Click();
    QCOMPARE(visibleSlots(study), QStringList({"", "cat", "dog"}));
    study.Picture1_Click();
    QCOMPARE(visibleSlots(study), QStringList({"apple", "cat", "dog"}));
}

void TestPractice::loudspeaker()
{
    PracticeRun run(kThreeWords);
    TStudy &study = run.s();
    study.Picture1->setFocus();

    // The loudspeaker opens the shown word's recording from the MDA folder, plays it, and returns
    // focus to the box.
    study.Command5->click();
    QCOMPARE(run.world.player.calls, QStringList({QStringLiteral("open /fake/MDA/apple.mp3"), QStringLiteral("play")}));
    QCOMPARE(run.world.player.played, QStringList{QStringLiteral("apple.mp3")});
    QCOMPARE(study.focusWidget(), study.Text1);

    // A missing recording stays silent; only the focus moves.
    run.world.player.missing.insert(QStringLiteral("cat.mp3"));
    study.Picture2_Click();
    study.Command3->setFocus();
    // A missing cue beeps, but a missing recording plays nothing and beeps nothing.
    study.Command5_Click();
    QCOMPARE(run.world.player.played, QStringList{QStringLiteral("apple.mp3")});
    QCOMPARE(run.world.alerts.beeps, 0);
    QCOMPARE(study.focusWidget(), study.Text1);

    // After a right copy the word's recording is what the button plays.
    QTest::keyClicks(study.Text1, QStringLiteral("cat"));
    // Cleared after the typing. The copy's OK.mp3 was the last file opened, yet the button reopens
    // cat.mp3, not the cue.
    run.world.player.missing.clear();
    study.Command5_Click();
    QCOMPARE(run.world.player.played.last(), QStringLiteral("cat.mp3"));
}

void TestPractice::wordBoxRefusesTheInputMethod()
{
    PracticeRun run(kThreeWords);
    TStudy &study = run.s();
    // The window is shown and made active, because QGuiApplication::focusObject reports the
    // focused widget of the focused window only.
    study.show();
    study.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&study));
    QCOMPARE(QGuiApplication::focusObject(), study.Text1);

    // What an input method asks the focused box before it turns itself on.
    QVERIFY(!study.Text1->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
    QCOMPARE(query.value(Qt::ImEnabled).toBool(), false);
    QVERIFY(Qt::InputMethodHints(query.value(Qt::ImHints).toInt()).testFlag(Qt::ImhLatinOnly));

    // A composition sent anyway (full-width letters, then their commit)
    // never reaches the box's text.
    QInputMethodEvent preedit(QStringLiteral("ａｐｐ"), {});
    QCoreApplication::sendEvent(study.Text1, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ａｐｐｌｅ"));
    QCoreApplication::sendEvent(study.Text1, &commit);
    QVERIFY(study.Text1->text().isEmpty());

    // Plain keys still type the half-width letters the word is judged by.
    QTest::keyClicks(study.Text1, QStringLiteral("apple"));
    QCOMPARE(run.world.player.played, QStringList{QStringLiteral("OK.mp3")});
}

void TestPractice::menuToPracticeToQuiz()
{
    // The lesson file goes to Data/N1.dat under the folder handed to SwitchedWorld, with two
    // words.
    QTemporaryDir appDir;
    QVERIFY(QDir(appDir.path()).mkpath(QStringLiteral("Data")));
    QFile lessonFile(appDir.filePath(QStringLiteral("Data/N1.dat")));
    QVERIFY(lessonFile.open(QIODevice::WriteOnly));
    lessonFile.write(*encodeLesson(
        {{QStringLiteral("月曜日"), QStringLiteral("Monday")}, {QStringLiteral("火曜日"), QStringLiteral("Tuesday")}}));
    lessonFile.close();

    SwitchedWorld program(appDir.path());
    FakeWorld &world = program.world;
    ScreenSwitcher &switcher = program.switcher;
    QVERIFY(switcher.hasMode(ModeCode::Practice));

    switcher.showMenu();
    switcher.settle();
    // Screens change only on settle, so current() is the menu only after it.
    auto *menu = dynamic_cast<FileDlg1 *>(switcher.current());
    QVERIFY(menu);
    menu->Option2[2]->click();  // "単語の練習"
    QCOMPARE(menu->Option2[2]->text(), QStringLiteral("単語の練習"));
    menu->Command4->click();
    menu->Option1[0]->click();
    menu->Command5->click();
    switcher.settle();

    auto *study = dynamic_cast<TStudy *>(switcher.current());
    QVERIFY(study);
    QVERIFY(world.alerts.messages.isEmpty());  // no "not ready" box
    QCOMPARE(study->Label2->text(), QStringLiteral("Ｌｅｓｓｏｎ １"));
    QCOMPARE(world.random.seeds, 1);
    // Whatever word the shuffle put first; its spelling typed exactly plays OK.mp3.
    const QString first = study->Label4->text();
    QTest::keyClicks(study->Text1, first);
    QCOMPARE(world.player.played, QStringList{QStringLiteral("OK.mp3")});

    // With two words, the first forward click only reaches word 2. The second ends the practice
    // and queues the switch.
    study->Picture2->click();
    QVERIFY(!switcher.hasPendingSwitch());
    study->Picture2->click();
    QCOMPARE(world.alerts.messages, QStringList{QStringLiteral("これで単語の練習は終わりです。")});
    QVERIFY(switcher.hasPendingSwitch());
    QVERIFY(study->isHidden());
    // The study is hidden at once but stays current until settle runs the queued switch.
    QCOMPARE(switcher.current(), study);  // gone only on the next turn

    switcher.settle();
    auto *quiz = dynamic_cast<TQuiz *>(switcher.current());
    QVERIFY(quiz);
    QVERIFY(quiz->isVisible());
    // The same lesson, shuffled afresh; the player was never released.
    QCOMPARE(world.random.seeds, 2);
    QCOMPARE(world.lesson.WordCount, 2);
    QCOMPARE(world.lesson.LessonTitle, QStringLiteral("Ｌｅｓｓｏｎ １"));
    QCOMPARE(world.player.count(QStringLiteral("free")), 0);
    QCOMPARE(world.player.calls.first(), QStringLiteral("init"));
    QCOMPARE(world.player.count(QStringLiteral("init")), 1);
    QVERIFY(!quiz->Frame1->isHidden());

    // Command3 takes the quiz to question 1 without ending the program.
    quiz->Command3_Click();
    QCOMPARE(quiz->questionIndex(), 1);
    QCOMPARE(program.programEnds, 0);
}

QTEST_MAIN(TestPractice)
#include "test_practice.moc"

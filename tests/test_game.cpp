// The find-the-mistake game: its planting and click rules by table, and the
// screen driven click by click and tick by tick with a scripted random
// source, a fake player and recorded boxes.

#include "screens/GameRules.h"
#include "screens/TMACHI.h"
#include "screens/Verdict.h"
#include "app/App.h"
#include "frame/Geometry.h"
#include "support/Fakes.h"
#include "support/Layouts.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using WordList = QList<QPair<QString, QString>>;

// A draw that makes floor(r × length) + 1 come out as `position`.
float drawFor(int position, int length)
{
    // The middle of the position's slot, (position − 0.5) / length, keeps r × length half a unit
    // away from any whole number, so float rounding can't tip floor() onto a neighbour: position 2
    // of 3 gives r = 0.5, r × 3 = 1.5, floor 1, plus 1 is 2. Positions 1..length give draws inside
    // [0, 1).
    return (static_cast<float>(position) - 0.5f) / static_cast<float>(length);
}

// A draw that makes 97 + floor(r × 26) come out as `letter`.
float letterDraw(QChar letter)
{
    // Letters map to slots 1..26: "c" is slot 3, r = 2.5/26, floor(2.5) = 2, and 97 + 2 = 99, the
    // code of "c". Only lower-case a..z give a slot in range.
    return drawFor(letter.unicode() - u'a' + 1, 26);
}

// One planted mistake as the test scripts the draws, before the game's own rules move it off a
// non-letter or away from the letter it would replace.
struct Plant {
    int position;  // 1-based position drawn
    QChar letter;  // letter drawn
};

// A game on `words` whose load-time shuffle leaves them in order (every entry
// swapped with itself), followed by the planting draws of each word shown;
// once those run out every draw is 0: the first character, replaced by "a"
// (by "c" when it is "a").
struct GameRun {
    // The services the screen is built on; the tests read its random queue, player calls, alerts
    // and navigation requests after driving the game.
    FakeWorld world;
    // Held by pointer so the screen is built only after every draw has been queued, since the
    // shuffle at load takes its draws during construction.
    std::unique_ptr<TMACHI> game;

    // plants pair each planting with the length of the word it is for, in the order the words are
    // asked; the length scales the position draw, so a wrong length lands the planting on another
    // position.
    explicit GameRun(const WordList &words, const QList<QPair<int, Plant>> &plants = {})
    {
        world.setWords(words);
        const int n = static_cast<int>(words.size());
        // Two draws of k for entry k of n make each swap pair an entry with itself: with n = 3 the
        // queue starts 1/6, 1/6, 1/2, 1/2, 5/6, 5/6.
        for (int k = 1; k <= n; ++k) {
            world.random.values.push_back(drawFor(k, n));
            world.random.values.push_back(drawFor(k, n));
        }
        // Each planting adds its position draw and then its letter draw, the two draws the game
        // takes for each word it shows.
        for (const auto &[length, plant] : plants) {
            world.random.values.push_back(drawFor(plant.position, length));
            world.random.values.push_back(letterDraw(plant.letter));
        }
        game = std::make_unique<TMACHI>(world.services);
    }

    TMACHI &g() { return *game; }
    // Calls the timer slot directly, one call per tick, so the tests step the one-second countdown
    // without waiting on the real timer.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            game->Timer1_Timer();
    }
    // The word as the letter labels show it.
    QString shown() const
    {
        // Hidden labels are skipped, so the unused labels past the word add nothing; a blank
        // character's label is visible and adds its blank.
        QString word;
        for (const QLabel *label : game->Label1)
            if (!label->isHidden())
                word += label->text();
        return word;
    }
    // After an answer the letters are hidden and this reads 0; while a word is up it equals the
    // word's length.
    int visibleLetters() const
    {
        int count = 0;
        for (const QLabel *label : game->Label1)
            count += label->isHidden() ? 0 : 1;
        return count;
    }
    // Reads the lesson entry at the game's current question index, which is the word on screen
    // while a question runs.
    QString spellingAsked() const { return world.lesson.Words(game->questionIndex()).Spelling; }
};

// Meanings are numbered 語1, 語2, … in list order; only the spellings matter to the rules tested
// here.
WordList wordsOf(const QStringList &spellings)
{
    WordList list;
    for (int i = 0; i < spellings.size(); ++i)
        list.append({QStringLiteral("語%1").arg(i + 1), spellings[i]});
    return list;
}

WordList oneWord(const QString &spelling)
{
    return wordsOf({spelling});
}

// The lesson spellings the game shows (15 characters at most) of one
// lesson source file, in file order.
QStringList lessonSpellings(const QString &path)
{
    // An unreadable file yields an empty list, which the data function reports as a failure for
    // that file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList spellings;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // section(tab, 1) keeps everything after the first tab, so a line without a tab gives an
        // empty spelling and is skipped; trimming drops a trailing carriage return and blanks
        // around the spelling.
        const QString spelling = line.section(QLatin1Char('\t'), 1).trimmed();
        // Words longer than the 15 labels are skipped by the game, so they are left out here to
        // keep this list in step with the words asked.
        if (!spelling.isEmpty() && GameRules::fitsLetterLabels(spelling))
            spellings << spelling;
    }
    return spellings;
}

// The word's row of the screen drawn with the letters shown in `alone`
// (all others hidden), as 32-bit pixels.
QImage rowWith(TMACHI &game, int alone)
{
    // Index −1 matches no label and hides them all, giving the row with no letters drawn.
    // Visibility is left changed; callers put it back.
    for (int i = 0; i < game.Label1.size(); ++i)
        game.Label1[i]->setVisible(i == alone);
    QWidget *form = game.surface();
    // The strip spans the whole form at the first label's top and height, so it only holds every
    // letter while all labels share that row.
    const QRect row(0, game.Label1[0]->y(), form->width(), game.Label1[0]->height());
    // RGB32 lets callers read each scanline as QRgb values and compare two grabs pixel by pixel.
    return form->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns of the word's row where each shown letter's ink lies, found
// by drawing the screen with that letter alone and with no letter at all:
// the first and last column whose pixels differ, {-1, -1} for no ink. Ink
// is looked for within 24 px of the letter's label.
QVector<QPair<int, int>> inkColumns(TMACHI &game, int length)
{
    // Visibility is saved first because every grab changes it, and restored at the end so the
    // game's state is as it was.
    QVector<bool> shown;
    for (QLabel *label : game.Label1)
        shown << !label->isHidden();
    // The letter-free row is the background each grab is compared against; any pixel that differs
    // is that letter's ink, anti-aliased edges included.
    const QImage empty = rowWith(game, -1);
    QVector<QPair<int, int>> columns;
    for (int i = 0; i < length; ++i) {
        const QImage alone = rowWith(game, i);
        const QRect box = game.Label1[i]->geometry();
        // The search reaches 24 px past the label on each side, clamped to the image, so ink
        // spilling out of its label is still found and can be reported by readabilityFault.
        const int from = std::max(0, box.left() - 24);
        const int to = std::min(alone.width() - 1, box.right() + 24);
        QPair<int, int> ink{-1, -1};
        for (int y = 0; y < alone.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(alone.constScanLine(y));
            const auto *e = reinterpret_cast<const QRgb *>(empty.constScanLine(y));
            for (int x = from; x <= to; ++x) {
                if (a[x] != e[x]) {
                    // The first differing column seen starts the range and later rows can only
                    // widen it, giving the leftmost and rightmost ink over all rows.
                    ink.first = ink.first < 0 ? x : std::min(ink.first, x);
                    ink.second = std::max(ink.second, x);
                }
            }
        }
        columns << ink;
    }
    for (int i = 0; i < game.Label1.size(); ++i)
        game.Label1[i]->setVisible(shown[i]);
    return columns;
}

// What is wrong with how the game shows its current word, or nothing: every
// character with ink in its own label, no two neighbours' ink overlapping,
// the same gap between every two neighbours' ink (within a pixel), the word
// inside the window, and the centre of each drawn letter under that letter.
QString readabilityFault(TMACHI &game, const QString &shown, const QVector<QPair<int, int>> &ink)
{
    const int length = static_cast<int>(shown.size());
    QWidget *form = game.surface();
    QList<int> gaps;
    // first starts at the form's width and last at −1 so the first non-blank letter sets both; a
    // word of blanks only keeps them there and passes the window check.
    int first = form->width();
    int last = -1;
    for (int i = 0; i < length; ++i) {
        const QRect box = game.Label1[i]->geometry();
        const bool blank = shown.at(i).isSpace();
        // A blank must leave no ink and every other character must leave some; ink[i].first < 0
        // means none was found.
        if (blank != (ink[i].first < 0))
            return QStringLiteral("letter %1 \"%2\": ink %3").arg(i).arg(shown.at(i)).arg(ink[i].first);
        if (!blank && (ink[i].first < box.left() || ink[i].second > box.right()))
            return QStringLiteral("letter %1: ink %2..%3 outside its label %4..%5")
                .arg(i)
                .arg(ink[i].first)
                .arg(ink[i].second)
                .arg(box.left())
                .arg(box.right());
        // A blank has no ink, so its label's centre is used; for a letter the middle of its ink
        // columns is used, e.g. ink 40..56 gives 48.
        const int x = blank ? box.center().x() : (ink[i].first + ink[i].second) / 2;
        // childAt returns the topmost widget at that point, so a neighbouring label lying over
        // this letter's ink centre fails here, as a click there would reach the neighbour.
        if (form->childAt(QPoint(x, box.center().y())) != game.Label1[i])
            return QStringLiteral("letter %1: its centre %2 lies under another control").arg(i).arg(x);
        if (blank)
            continue;
        first = std::min(first, ink[i].first);
        last = std::max(last, ink[i].second);
        // A gap is measured only to a next character with ink, so a blank breaks the run and the
        // gaps on either side of it are not compared with each other.
        if (i + 1 < length && ink[i + 1].first >= 0) {
            if (ink[i + 1].first <= ink[i].second)
                return QStringLiteral("letters %1 and %2 overlap").arg(i).arg(i + 1);
            // The gap counts the columns strictly between two inks: ink ending at 50 and the next
            // starting at 59 leave 8.
            gaps << ink[i + 1].first - ink[i].second - 1;
        }
    }
    // Ink in column 0 or in the last column counts as touching the window's edge.
    if (first < 1 || last >= form->width() - 1)
        return QStringLiteral("ink from %1 to %2 in a window %3 wide").arg(first).arg(last).arg(form->width());
    // Gaps may differ by one pixel at most: 8, 8, 9 passes, 7, 9 fails, and the message then lists
    // every gap.
    if (!gaps.isEmpty()
        && *std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()) > 1)
        return QStringLiteral("uneven gaps %1")
            .arg(QStringList([&] {
                     QStringList list;
                     for (int gap : gaps)
                         list << QString::number(gap);
                     return list;
                 }())
                     .join(QLatin1Char(' ')));
    return {};
}

}  // namespace

class TestGame : public QObject {
    Q_OBJECT

private slots:
    // Layout faces are mapped onto the installed faces before any screen is built, so every test
    // draws and measures the same glyphs.
    void initTestCase() { installFontSubstitutions(); }

    // These first slots test the rule functions on their own, with no screen; the rest drive a
    // whole screen through GameRun.
    void planting_data();
    void planting();
    void plantedLetterIsAlwaysAnotherLowerCaseLetter();
    void letterLefts();
    void labelAt_data();
    void labelAt();
    void wordLayout_data();
    void wordLayout();

    void startPanelBeforeStart();
    void startShowsTheFirstWordWithItsPlantedLetter();
    void fifteenLettersEachJudgedByItsIndex_data();
    void fifteenLettersEachJudgedByItsIndex();
    void longWordsAreSkippedAndNotCounted_data();
    void longWordsAreSkippedAndNotCounted();
    void unansweredWordIsRevealedThenReplaced_data();
    void unansweredWordIsRevealedThenReplaced();
    void answerStaysUpFourTicksWhenRightThreeWhenWrong_data();
    void answerStaysUpFourTicksWhenRightThreeWhenWrong();
    void clickAfterTheRevealIsIgnored_data();
    void clickAfterTheRevealIsIgnored();
    void markShowsRightOrWrong_data();
    void markShowsRightOrWrong();
    void missingCueBeepsAndTheGameGoesOn_data();
    void missingCueBeepsAndTheGameGoesOn();
    void verdictOverTheWordsAsked_data();
    void verdictOverTheWordsAsked();
    void nothingRunsAfterTheVerdict();
    void lessonWordsAreReadable_data();
    void lessonWordsAreReadable();
    void plantedLetterLooksLikeTheOthers();
    void clickOnEachDrawnLetterJudgesIt_data();
    void clickOnEachDrawnLetterJudgesIt();
};

void TestGame::planting_data()
{
    // Each row gives the draws as scripted, then the position, letter and word the rules end with
    // after moving the planting.
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("drawnPosition");
    QTest::addColumn<QChar>("drawnLetter");
    QTest::addColumn<int>("position");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("shown");

    // A drawn letter equal to the one it would replace is changed (e to g, x to z, y to s, z to
    // t); the comparison is case-sensitive, so "Z" drawn as "z" keeps "z", and a replaced capital
    // becomes lower case.
    QTest::newRow("another letter stays") << "cat" << 2 << QChar('u') << 2 << QChar('u') << "cut";
    QTest::newRow("e drawn as e moves to g") << "red" << 2 << QChar('e') << 2 << QChar('g') << "rgd";
    QTest::newRow("x drawn as x moves to z") << "box" << 3 << QChar('x') << 3 << QChar('z') << "boz";
    QTest::newRow("y drawn as y becomes s") << "day" << 3 << QChar('y') << 3 << QChar('s') << "das";
    QTest::newRow("z drawn as z becomes t") << "zoo" << 1 << QChar('z') << 1 << QChar('t') << "too";
    QTest::newRow("capital Z drawn as z stays z") << "Zoo" << 1 << QChar('z') << 1 << QChar('z') << "zoo";
    QTest::newRow("capital replaced by lower case") << "Japan" << 1 << QChar('k') << 1 << QChar('k') << "kapan";
    // A non-letter drawn steps back one place, and only once: in "x -ray" the hyphen at 3 steps
    // back to the blank at 2, which is then replaced. At a word's start it moves forward to the
    // first letter instead, as in "'tis" and " -x".
    QTest::newRow("o'clock moves from 2 to 1") << "o'clock" << 2 << QChar('a') << 1 << QChar('a') << "a'clock";
    QTest::newRow("blank steps back") << "ice cream" << 4 << QChar('e') << 3 << QChar('g') << "icg cream";
    QTest::newRow("hyphen steps back") << "T-shirt" << 2 << QChar('b') << 1 << QChar('b') << "b-shirt";
    QTest::newRow("blank before hyphen is replaced") << "x -ray" << 3 << QChar('q') << 2 << QChar('q') << "xq-ray";
    QTest::newRow("leading apostrophe moves to first letter") << "'tis" << 1 << QChar('t') << 2 << QChar('v') << "'vis";
    QTest::newRow("leading blank and hyphen move to first letter")
        << " -x" << 1 << QChar('m') << 3 << QChar('m') << " -m";
    // Position 15 is the last of the labels, the top of the position draw's range for a 15-letter
    // word.
    QTest::newRow("last of fifteen") << "abcdefghijklmno" << 15 << QChar('o') << 15 << QChar('q') << "abcdefghijklmnq";
}

void TestGame::planting()
{
    QFETCH(QString, word);
    QFETCH(int, drawnPosition);
    QFETCH(QChar, drawnLetter);
    QFETCH(int, position);
    QFETCH(QChar, letter);
    QFETCH(QString, shown);

    // Both draws are scaled as the game scales them: the position draw by this word's length, the
    // letter draw over a..z.
    const GameRules::Planting planting =
        GameRules::plantMistake(word, drawFor(drawnPosition, static_cast<int>(word.size())), letterDraw(drawnLetter));
    QCOMPARE(planting.position, position);
    QCOMPARE(planting.letter, letter);
    QCOMPARE(GameRules::plantedWord(word, planting), shown);
}

void TestGame::plantedLetterIsAlwaysAnotherLowerCaseLetter()
{
    // Every character a word may hold, against every letter the draw can give,
    // and the extreme draws.
    const QString characters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ' -");
    // 0 and the largest float below 1 are the ends of the draw's range [0, 1); with the 26 letter
    // draws every outcome of the letter draw is tried.
    QList<float> draws{0.0f, std::nextafter(1.0f, 0.0f)};
    for (QChar c = u'a'; c <= u'z'; c = QChar(c.unicode() + 1))
        draws << letterDraw(c);
    // Capitals, the apostrophe, the blank and the hyphen are included because a planting can land
    // on them; the result must still be a lower-case letter differing from the replaced character.
    for (QChar replaced : characters) {
        for (float r : draws) {
            const QChar planted = GameRules::wrongLetter(replaced, r);
            QVERIFY2(planted >= u'a' && planted <= u'z', qPrintable(QString(replaced)));
            QVERIFY2(planted != replaced, qPrintable(QString(replaced)));
        }
    }
    // At the ends of the range the letter draw gives "a" and "z"; "q" is replaced so that neither
    // end collides with it.
    QCOMPARE(GameRules::wrongLetter(u'q', 0.0f), QChar(u'a'));
    QCOMPARE(GameRules::wrongLetter(u'q', std::nextafter(1.0f, 0.0f)), QChar(u'z'));
}

void TestGame::letterLefts()
{
    // Left edges in twips of the 15 letter slots: each step is 480 except 540 from the fifth to
    // the sixth and 420 from the seventh to the eighth.
    const QList<int> lefts{12, 492, 972, 1452, 1932, 2472, 2952, 3372, 3852, 4332, 4812, 5292, 5772, 6252, 6732};
    for (int i = 0; i < lefts.size(); ++i)
        QCOMPARE(GameRules::letterLeftTwips(i), lefts[i]);
    // Indices outside 0..14 give −1, and a word fits only with at most 15 characters.
    QCOMPARE(GameRules::letterLeftTwips(-1), -1);
    QCOMPARE(GameRules::letterLeftTwips(15), -1);
    QVERIFY(GameRules::fitsLetterLabels(QStringLiteral("abcdefghijklmno")));
    QVERIFY(!GameRules::fitsLetterLabels(QStringLiteral("abcdefghijklmnop")));
}

void TestGame::labelAt_data()
{
    QTest::addColumn<QVector<QRect>>("labels");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("index");

    // A wide letter at 0..55 reaches over a narrow one at 32..50.
    const QVector<QRect> wideThenNarrow{QRect(0, 0, 56, 66), QRect(32, 0, 19, 66), QRect(64, 0, 30, 66)};
    // With QRect centres 27 and 41, x 45 lies 18 and 4 from them and goes to the narrow label; x
    // 33 lies 6 and 8 from them and goes to the wide one.
    QTest::newRow("only the first") << wideThenNarrow << QPoint(10, 30) << 0;
    QTest::newRow("overlap nearer the narrow one") << wideThenNarrow << QPoint(45, 30) << 1;
    QTest::newRow("overlap nearer the wide one") << wideThenNarrow << QPoint(33, 30) << 0;
    QTest::newRow("right part of the wide one") << wideThenNarrow << QPoint(53, 30) << 0;
    QTest::newRow("between labels") << wideThenNarrow << QPoint(60, 30) << -1;
    QTest::newRow("below every label") << wideThenNarrow << QPoint(40, 80) << -1;
    // The empty rectangle contains no point, so the wide label alone holds x 45.
    QTest::newRow("hidden label passed over") << QVector<QRect>{QRect(0, 0, 56, 66), QRect()} << QPoint(45, 30) << 0;
    // Centres 19 and 39 both lie 10 from x 29, and the left label wins.
    QTest::newRow("tie goes to the left one")
        << QVector<QRect>{QRect(0, 0, 40, 66), QRect(20, 0, 40, 66)} << QPoint(29, 30) << 0;
    QTest::newRow("no labels") << QVector<QRect>{} << QPoint(1, 1) << -1;
}

void TestGame::labelAt()
{
    QFETCH(QVector<QRect>, labels);
    QFETCH(QPoint, point);
    QFETCH(int, index);
    QCOMPARE(GameRules::labelAt(labels, point), index);
}

void TestGame::wordLayout_data()
{
    using Places = QVector<GameRules::LetterPlace>;
    using Inks = QVector<GameRules::Ink>;
    // Each Ink is its offset from the pen and its width; layOutWord gets 1 as the run's left, so
    // the first ink starts at column 1.
    QTest::addColumn<Inks>("inks");
    QTest::addColumn<int>("runRight");
    QTest::addColumn<int>("gap");
    QTest::addColumn<Places>("places");  // pen, ink left, box left, box width

    // Ink 30 wide drawn 3 right of the pen, 17 wide 2 right of it, and so on.
    QTest::newRow("one letter") << Inks{{3, 30}} << 500 << 8 << Places{{-2, 1, -3, 38}};
    // Each ink starts a gap after the last: 1 + 30 + 8 = 39, then 39 + 17 + 8 = 64, so boxes 38,
    // 25 and 65 wide meet at 35 and 60.
    QTest::newRow("even gaps whatever the widths")
        << Inks{{3, 30}, {2, 17}, {2, 57}} << 500 << 8 << Places{{-2, 1, -3, 38}, {37, 39, 35, 25}, {62, 64, 60, 65}};
    QTest::newRow("ink left of the pen") << Inks{{-4, 18}, {1, 20}} << 500 << 8
                                         << Places{{5, 1, -3, 26}, {26, 27, 23, 28}};
    // A blank's entry keeps its width in the run: the third ink starts at 19 + 19 + 8 = 46.
    QTest::newRow("a blank keeps its room")
        << Inks{{2, 10}, {0, 19}, {2, 10}} << 500 << 8 << Places{{-1, 1, -3, 18}, {19, 19, 15, 27}, {44, 46, 42, 18}};
    // With a gap of 5 each box takes 2 columns left of its ink and 3 to the right: box from −1, 15
    // wide.
    QTest::newRow("odd gap: the extra pixel on the right")
        << Inks{{0, 10}, {0, 10}} << 500 << 5 << Places{{1, 1, -1, 15}, {16, 16, 14, 15}};
    // runRight is one past the last ink column allowed: inks 1..50 and 59..108 end just before
    // 109, so the gap stays 8.
    QTest::newRow("exactly fits") << Inks{{0, 50}, {0, 50}} << 1 + 50 + 8 + 50 << 8
                                  << Places{{1, 1, -3, 58}, {59, 59, 55, 58}};
    // 150 ink columns and two gaps must fit the 160 columns before 161, so the gap drops to 5 and
    // the inks start at 1, 56 and 111.
    QTest::newRow("too wide: the gap narrows")
        << Inks{{0, 50}, {0, 50}, {0, 50}} << 161 << 8 << Places{{1, 1, -1, 55}, {56, 56, 54, 55}, {111, 111, 109, 55}};
    // Where even a gap of 1 can't fit, the gap stays 1 and the run passes runRight: inks at 1 and
    // 52, each box starting at its ink.
    QTest::newRow("far too wide: one pixel")
        << Inks{{0, 50}, {0, 50}} << 60 << 8 << Places{{1, 1, 1, 51}, {52, 52, 52, 51}};
    QTest::newRow("no letters") << Inks{} << 500 << 8 << Places{};
}

void TestGame::wordLayout()
{
    QFETCH(QVector<GameRules::Ink>, inks);
    QFETCH(int, runRight);
    QFETCH(int, gap);
    QFETCH(QVector<GameRules::LetterPlace>, places);

    // Fields are compared one by one so a failure names the letter and the field that differs.
    const QVector<GameRules::LetterPlace> laid = GameRules::layOutWord(inks, 1, runRight, gap);
    QCOMPARE(laid.size(), places.size());
    for (int i = 0; i < laid.size(); ++i) {
        const QString at = QStringLiteral("letter %1").arg(i);
        QVERIFY2(laid[i].pen == places[i].pen, qPrintable(at + QStringLiteral(" pen %1").arg(laid[i].pen)));
        QVERIFY2(laid[i].inkLeft == places[i].inkLeft, qPrintable(at + QStringLiteral(" ink %1").arg(laid[i].inkLeft)));
        QVERIFY2(laid[i].boxLeft == places[i].boxLeft, qPrintable(at + QStringLiteral(" box %1").arg(laid[i].boxLeft)));
        QVERIFY2(laid[i].boxWidth == places[i].boxWidth,
                 qPrintable(at + QStringLiteral(" box width %1").arg(laid[i].boxWidth)));
        // Neighbouring boxes meet, neither overlapping nor leaving a hole.
        if (i > 0)
            QCOMPARE(laid[i].boxLeft, laid[i - 1].boxLeft + laid[i - 1].boxWidth);
    }
}

void TestGame::startPanelBeforeStart()
{
    GameRun run(oneWord(QStringLiteral("apple")));
    TMACHI &game = run.g();

    // Places, captions and fonts are in the layout table.
    QCOMPARE(game.secondsPerQuestion(), 5);
    // Before Start every lesson word counts; long words are dropped from the count only once play
    // begins.
    QCOMPARE(game.wordsAsked(), 1);
    QCOMPARE(run.world.random.seeds, 1);  // shuffled once at load

    QVERIFY(!game.Frame1->isHidden());
    // The medium option is checked at first, matching the 5 seconds a question.
    QVERIFY(game.Option1[1]->isChecked() && !game.Option1[0]->isChecked() && !game.Option1[2]->isChecked());

    QCOMPARE(game.Label1.size(), 15);
    for (QLabel *label : game.Label1)
        QVERIFY(label->isHidden());
    QVERIFY(!game.Label2->isHidden() && game.Label2->text().isEmpty());
    QVERIFY(game.Label3->isHidden() && game.Label6->isHidden() && game.Label7->isHidden());
    QVERIFY(game.Label5[0]->isHidden() && game.Label5[1]->isHidden());
    QVERIFY(!game.Timer1->isActive());
    QCOMPARE(game.Timer1->interval(), 1000);

    // The start panel lies above the letter row, and the picture button,
    // which stands inside the panel's area, above the panel (below Start).
    QWidget *form = game.surface();
    // A point at the sixth letter slot's left edge resolves to the panel or a widget inside it, so
    // the panel is on top there.
    QWidget *top = form->childAt(twipsRect(2472, 2520, 100, 100).center());
    QVERIFY(top == game.Frame1 || game.Frame1->isAncestorOf(top));
    const QRect back = game.Command1->geometry();
    // The bottom-centre of the picture button resolves to the button itself, so the panel does not
    // cover it.
    QCOMPARE(form->childAt(QPoint(back.center().x(), back.bottom())), game.Command1);

    // Ticks and clicks before Start do nothing.
    run.ticks(2);
    game.Label1_Click(0);
    QVERIFY(run.world.player.calls.isEmpty());
    QCOMPARE(game.questionIndex(), 0);
}

void TestGame::startShowsTheFirstWordWithItsPlantedLetter()
{
    FakeWorld world;
    world.setWords(
        {{QStringLiteral("りんご"), QStringLiteral("apple")}, {QStringLiteral("ねこ"), QStringLiteral("cat")}});
    // The shuffle swaps 1 with 2, then 2 with 2; "cat" gets an "o" for its "a".
    world.random.values = {0.1f, 0.9f, 0.9f, 0.9f, drawFor(2, 3), letterDraw(u'o')};
    TMACHI game(world.services);

    // The fast option gives 3 seconds, which is why the countdown shows " 3".
    game.Option1[0]->click();
    game.Command2->click();

    QVERIFY(game.Frame1->isHidden());
    QVERIFY(!game.Label3->isHidden() && !game.Label7->isHidden());
    QVERIFY(!game.Label5[0]->isHidden() && !game.Label5[1]->isHidden());
    // Questions count from 1: the index is 0 before Start and 1 once the first word shows.
    QCOMPARE(game.questionIndex(), 1);
    QCOMPARE(game.Label2->text(), QStringLiteral("ねこ"));
    QCOMPARE(game.Label3->text(), QStringLiteral(" 3"));
    QCOMPARE(game.mistakePos(), 2);
    // letters() is read from index 1: index 0 and the index after "cot"'s last letter hold empty
    // strings.
    QCOMPARE(game.letters().mid(0, 5), (QStringList{"", "c", "o", "t", ""}));
    QCOMPARE(game.letters().size(), 21);

    // One character a label, in the labels of their own index only.
    for (int i = 0; i < 15; ++i)
        QCOMPARE(game.Label1[i]->isHidden(), i >= 3);
    QCOMPARE(game.Label1[0]->text(), QStringLiteral("c"));
    QCOMPARE(game.Label1[1]->text(), QStringLiteral("o"));
    QCOMPARE(game.Label1[2]->text(), QStringLiteral("t"));
    // One run from where the first label stands, each letter's box
    // meeting the next.
    QCOMPARE(game.Label1[0]->y(), layoutRect(gameLayout(), "Label1[0]").y());
    // The first label's box starts left of the 12-twip slot edge; in layOutWord's rows too a box
    // reaches half a gap left of its ink.
    QVERIFY(game.Label1[0]->x() < twipsToPixels(12));
    QCOMPARE(game.Label1[1]->x(), game.Label1[0]->geometry().right() + 1);
    QCOMPARE(game.Label1[2]->x(), game.Label1[1]->geometry().right() + 1);
    QCOMPARE(game.Label1[0]->font().pixelSize(), layoutFont(Face::PMincho, 49.8, true).pixelSize());
    QVERIFY(game.Label1[0]->font().bold());
    QCOMPARE(game.Label1[0]->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    QVERIFY(game.Label6->isHidden());

    QCOMPARE(world.lesson.SoundFile, QStringLiteral("/fake/MDA/cat.mp3"));
    QCOMPARE(world.player.played, QStringList{QStringLiteral("cat.mp3")});
    QVERIFY(game.Timer1->isActive());
    // Six draws were queued, four for the shuffle and two for the word shown, and all have been
    // taken.
    QVERIFY(world.random.values.empty());  // two draws for the word, no more
}

void TestGame::fifteenLettersEachJudgedByItsIndex_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("planted");  // 1-based position
    QTest::addColumn<int>("clicked");  // label index
    QTest::addColumn<bool>("right");

    const QString fifteen = QStringLiteral("abcdefghijklmno");
    for (int clicked = 0; clicked < 15; ++clicked)
        QTest::addRow("planted 15, label %d", clicked) << fifteen << 15 << clicked << (clicked == 14);
    QTest::newRow("planted 1, label 0") << fifteen << 1 << 0 << true;
    QTest::newRow("planted 8, label 7") << fifteen << 8 << 7 << true;
    QTest::newRow("planted 8, label 8") << fifteen << 8 << 8 << false;
    // In "ice cream" position 7 is the second "e" while label 3 holds the blank; in "T-shirt"
    // position 5 is "i", held by label 4.
    QTest::newRow("the blank is a label of its own") << "ice cream" << 7 << 3 << false;
    QTest::newRow("the hyphen is a label of its own") << "T-shirt" << 5 << 1 << false;
    QTest::newRow("beside the hyphen") << "T-shirt" << 5 << 4 << true;
}

void TestGame::fifteenLettersEachJudgedByItsIndex()
{
    QFETCH(QString, word);
    QFETCH(int, planted);
    QFETCH(int, clicked);
    QFETCH(bool, right);

    const int length = static_cast<int>(word.size());
    // The planted letter is "z", which none of these words hold, so the rules never move it and
    // the word shows with position planted − 1 set to "z".
    GameRun run(oneWord(word), {{length, {planted, u'z'}}});
    TMACHI &game = run.g();
    game.Command2_Click();

    QCOMPARE(run.visibleLetters(), length);
    QString expected = word;
    expected[planted - 1] = u'z';
    QCOMPARE(run.shown(), expected);
    for (int i = 1; i < length; ++i)
        QCOMPARE(game.Label1[i]->x(), game.Label1[i - 1]->geometry().right() + 1);
    // The word's own sound at Start is cleared so the expected list holds only the click's cue.
    run.world.player.calls.clear();

    game.Label1_Click(clicked);

    QCOMPARE(game.clickedIndex(), clicked);
    QCOMPARE(game.correctCount(), right ? 1 : 0);
    const QString cue = right ? QStringLiteral("OK.mp3") : QStringLiteral("no.mp3");
    // The cue is closed, opened from the media folder and played, in that order.
    QCOMPARE(run.world.player.calls,
             QStringList({QStringLiteral("close"), QStringLiteral("open /fake/MDA/") + cue, QStringLiteral("play")}));
    QCOMPARE(run.visibleLetters(), 0);
    QVERIFY(!game.Label6->isHidden());
    QCOMPARE(game.Label6->text(), word);
    QVERIFY(game.surface()->rect().contains(game.Label6->geometry()));
}

void TestGame::longWordsAreSkippedAndNotCounted_data()
{
    QTest::addColumn<QStringList>("spellings");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("wordsAsked");

    const QString w15 = QStringLiteral("abcdefghijklmno");
    const QString w16 = QStringLiteral("abcdefghijklmnop");
    const QString w20 = QStringLiteral("internationalization").left(20);

    QTest::newRow("15 shown, 16 skipped") << QStringList{w15, w16, "cat"} << QStringList{w15, "cat"} << 2;
    QTest::newRow("several in a row") << QStringList{"dog", w16, w20, w16, "cat"} << QStringList{"dog", "cat"} << 2;
    QTest::newRow("first word long") << QStringList{w16, "dog"} << QStringList{"dog"} << 1;
    QTest::newRow("last words long") << QStringList{"dog", "cat", w16, w20} << QStringList{"dog", "cat"} << 2;
    // With nothing short enough to ask, Start goes straight to the verdict, so the loop reads no
    // word.
    QTest::newRow("only long words") << QStringList{w16, w20} << QStringList{} << 0;
    QTest::newRow("empty lesson") << QStringList{} << QStringList{} << 0;
}

void TestGame::longWordsAreSkippedAndNotCounted()
{
    QFETCH(QStringList, spellings);
    QFETCH(QStringList, asked);
    QFETCH(int, wordsAsked);

    GameRun run(wordsOf(spellings));  // every word gets its first letter replaced
    TMACHI &game = run.g();
    QCOMPARE(game.wordsAsked(), spellings.size());
    game.Command2_Click();

    QStringList seen;
    // The guard stops the loop after 10 words if no verdict comes; each pass answers right and
    // waits out the right answer's ticks so the next word appears.
    for (int guard = 0; guard < 10 && run.world.alerts.messages.isEmpty(); ++guard) {
        seen << run.spellingAsked();
        QCOMPARE(run.visibleLetters(), run.spellingAsked().size());
        game.Label1_Click(0);  // right: the first letter was replaced
        run.ticks(GameRules::kRightAnswerTicks);
    }

    QCOMPARE(seen, asked);
    QCOMPARE(game.wordsAsked(), wordsAsked);
    QCOMPARE(game.correctCount(), asked.size());
    // All right, or nothing to ask: a full score, or 0 and the try-again text.
    QCOMPARE(run.world.alerts.messages, QStringList{verdictMessage(wordsAsked > 0 ? 100 : 0)});
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
    QVERIFY(!game.Timer1->isActive());
}

void TestGame::unansweredWordIsRevealedThenReplaced_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("shown");  // the countdown at the start, then after each tick to the reveal

    // Each option's countdown starts at its seconds and falls by one a tick: fast 3, medium 5,
    // slow 8.
    QTest::newRow("fast") << 0 << QStringList{" 3", " 2", " 1", " 0"};
    QTest::newRow("medium") << 1 << QStringList{" 5", " 4", " 3", " 2", " 1", " 0"};
    QTest::newRow("slow") << 2 << QStringList{" 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1", " 0"};
}

void TestGame::unansweredWordIsRevealedThenReplaced()
{
    QFETCH(int, option);
    QFETCH(QStringList, shown);

    // "dog" gets "u" at 2 and shows "dug"; "cat" has no planting queued, so its draws are 0 and it
    // shows "aat".
    GameRun run(wordsOf({"dog", "cat"}), {{3, {2, u'u'}}});
    TMACHI &game = run.g();
    game.Option1_Click(option);
    game.Command2_Click();
    QCOMPARE(game.Label3->text(), shown.first());
    for (int i = 1; i < shown.size(); ++i) {
        QVERIFY(game.Label6->isHidden());
        run.ticks(1);
        QCOMPARE(game.Label3->text(), shown[i]);
    }

    // At 0: the word is spoken again and its spelling shown; the letters,
    // wrong one included, stay.
    QVERIFY(game.revealed());
    QVERIFY(!game.answered());
    QCOMPARE(game.Label6->text(), QStringLiteral("dog"));
    QVERIFY(!game.Label6->isHidden());
    QCOMPARE(run.shown(), QStringLiteral("dug"));
    // The word sounds twice: once when shown and again at the reveal.
    QCOMPARE(run.world.player.played, (QStringList{"dog.mp3", "dog.mp3"}));

    // Four ticks later the next word, with its full time.
    for (const char *countdown : {" 3", " 2", " 1"}) {
        run.ticks(1);
        QCOMPARE(game.Label3->text(), QString::fromLatin1(countdown));
        QCOMPARE(game.questionIndex(), 1);
    }
    run.ticks(1);
    QCOMPARE(game.questionIndex(), 2);
    // The next word starts with the option's full seconds again.
    QCOMPARE(game.Label3->text(), shown.first());
    QVERIFY(game.Label6->isHidden());
    QVERIFY(!game.revealed());
    QCOMPARE(run.shown(), QStringLiteral("aat"));
    QCOMPARE(game.correctCount(), 0);
    QVERIFY(run.world.alerts.messages.isEmpty());
}

void TestGame::answerStaysUpFourTicksWhenRightThreeWhenWrong_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("counted");
    QTest::addColumn<QStringList>("after");  // the countdown after each tick until the next word

    // After a right click the countdown restarts at 3 and the next word comes on the fourth tick;
    // after a wrong one it shows 2, 1 and the next word comes on the third. The last entry is the
    // next word's own countdown.
    QTest::newRow("right at 3 s") << 0 << 1 << 1 << QStringList{" 3", " 2", " 1", " 3"};
    QTest::newRow("wrong at 3 s") << 0 << 0 << 0 << QStringList{" 2", " 1", " 3"};
    QTest::newRow("right at 8 s") << 2 << 1 << 1 << QStringList{" 3", " 2", " 1", " 8"};
    QTest::newRow("wrong at 8 s") << 2 << 2 << 0 << QStringList{" 2", " 1", " 8"};
}

void TestGame::answerStaysUpFourTicksWhenRightThreeWhenWrong()
{
    QFETCH(int, option);
    QFETCH(int, clicked);
    QFETCH(int, counted);
    QFETCH(QStringList, after);

    GameRun run(wordsOf({"dog", "cat"}), {{3, {2, u'u'}}});
    TMACHI &game = run.g();
    game.Option1_Click(option);
    game.Command2_Click();
    // One tick in, so the click comes with time still left.
    run.ticks(1);
    const QString countdown = game.Label3->text();

    // With "dug" up, label 1 holds the planted "u"; labels 0 and 2 are wrong clicks.
    game.Label1_Click(clicked);
    QVERIFY(game.answered());
    QCOMPARE(game.correctCount(), counted);
    QCOMPARE(game.Label3->text(), countdown);  // the click leaves the countdown label alone
    QCOMPARE(game.Label6->text(), QStringLiteral("dog"));

    // The letters are gone: a second click does nothing.
    game.Label1_Click(1);
    QCOMPARE(game.correctCount(), counted);
    // One close means only the first click sounded a cue.
    QCOMPARE(run.world.player.count(QStringLiteral("close")), 1);

    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(game.questionIndex(), 1);
        run.ticks(1);
        QCOMPARE(game.Label3->text(), after[i]);
    }
    QCOMPARE(game.questionIndex(), 2);
    QVERIFY(!game.answered());
    QVERIFY(game.Label6->isHidden());
    QCOMPARE(run.visibleLetters(), 3);
    QCOMPARE(game.correctCount(), counted);
}

void TestGame::clickAfterTheRevealIsIgnored_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("byMouse");

    QTest::newRow("the planted letter") << 2 << false;
    QTest::newRow("another letter") << 0 << false;
    QTest::newRow("the planted letter, by the mouse") << 2 << true;
}

void TestGame::clickAfterTheRevealIsIgnored()
{
    QFETCH(int, clicked);
    QFETCH(bool, byMouse);

    // "x" planted at 3 makes "dox", so label 2 holds the planted letter.
    GameRun run(wordsOf({"dog", "cat"}), {{3, {3, u'x'}}});
    TMACHI &game = run.g();
    game.Option1_Click(0);
    game.Command2_Click();
    run.ticks(3 + 2);  // revealed at 0, then two of its four ticks
    QVERIFY(game.revealed());
    QCOMPARE(game.secondsLeft(), 2);
    QCOMPARE(run.shown(), QStringLiteral("dox"));
    // The player calls are taken before the click so the test can show the click added none.
    const QStringList playerCalls = run.world.player.calls;

    QLabel *letter = game.Label1[clicked];
    if (byMouse)
        QTest::mouseClick(letter, Qt::LeftButton, Qt::NoModifier, letter->rect().center());
    else
        game.Label1_Click(clicked);

    // Nothing scored, nothing sounded; the letters and the answer stay.
    QVERIFY(!game.answered());
    QCOMPARE(game.correctCount(), 0);
    QCOMPARE(run.world.player.calls, playerCalls);
    QCOMPARE(run.world.alerts.beeps, 0);
    QCOMPARE(run.shown(), QStringLiteral("dox"));
    QVERIFY(!game.Label6->isHidden());
    QCOMPARE(game.secondsLeft(), 2);

    // The reveal's countdown runs on to the next word.
    run.ticks(1);
    QCOMPARE(game.Label3->text(), QStringLiteral(" 1"));
    QCOMPARE(game.questionIndex(), 1);
    run.ticks(1);
    QCOMPARE(game.questionIndex(), 2);
    QCOMPARE(game.correctCount(), 0);
}

namespace {

// The 〇 or × the game shows, when one shows.
QLabel *markShown(TMACHI &game)
{
    // Searches every label of the form, hidden ones skipped, for the circle U+3007 or cross
    // U+00D7; returns the first found, or null when none shows. isVisibleTo lets this work with
    // the window never shown.
    for (QLabel *label : game.surface()->findChildren<QLabel *>()) {
        if (label->isVisibleTo(game.surface())
            && (label->text() == QStringLiteral("\u3007") || label->text() == QStringLiteral("\u00D7")))
            return label;
    }
    return nullptr;
}

// The visible controls of the screen that a widget's rectangle overlaps.
QStringList overlapped(TMACHI &game, QWidget *widget)
{
    QWidget *form = game.surface();
    // Rectangles are mapped into the form's coordinates, since a control may sit inside the start
    // panel or another container.
    const QRect area(widget->mapTo(form, QPoint(0, 0)), widget->size());
    QStringList hit;
    for (QWidget *other : form->findChildren<QWidget *>()) {
        // Hidden controls and the widget itself are skipped; each hit is named by class and
        // position so a failure shows what lies under.
        if (other == widget || !other->isVisibleTo(form))
            continue;
        const QRect rect(other->mapTo(form, QPoint(0, 0)), other->size());
        if (rect.intersects(area))
            hit << QStringLiteral("%1 at %2,%3")
                       .arg(QString::fromLatin1(other->metaObject()->className()))
                       .arg(rect.x())
                       .arg(rect.y());
    }
    return hit;
}

}  // namespace

void TestGame::markShowsRightOrWrong_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("how");  // "right", "wrong" or "time-out"
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("ticksUp");  // ticks until the answer goes

    const QString circle = QStringLiteral("\u3007");
    const QString cross = QStringLiteral("\u00D7");
    QTest::newRow("right") << "dog"
                           << "right" << circle << GameRules::kRightAnswerTicks;
    QTest::newRow("wrong") << "dog"
                           << "wrong" << cross << GameRules::kWrongAnswerTicks;
    QTest::newRow("time-out") << "dog"
                              << "time-out" << cross << GameRules::kRevealTicks;
    // The widest lesson word, and one wider than any.
    QTest::newRow("right, communicate") << "communicate"
                                        << "right" << circle << GameRules::kRightAnswerTicks;
    QTest::newRow("time-out, communicate") << "communicate"
                                           << "time-out" << cross << GameRules::kRevealTicks;
    QTest::newRow("wrong, fifteen W") << "WWWWWWWWWWWWWWW"
                                      << "wrong" << cross << GameRules::kWrongAnswerTicks;
}

void TestGame::markShowsRightOrWrong()
{
    QFETCH(QString, word);
    QFETCH(QString, how);
    QFETCH(QString, mark);
    QFETCH(int, ticksUp);

    const int length = static_cast<int>(word.size());
    // "b" planted at 1 replaces each word's first letter, so label 0 is a right click and label 1
    // a wrong one; "cat" only gives the game a next question to move to.
    GameRun run(wordsOf({word, "cat"}), {{length, {1, u'b'}}});
    TMACHI &game = run.g();
    game.Option1_Click(0);
    game.Command2_Click();
    QVERIFY(!markShown(game));
    run.ticks(1);
    QVERIFY(!markShown(game));

    if (how == QLatin1String("right"))
        game.Label1_Click(0);
    else if (how == QLatin1String("wrong"))
        game.Label1_Click(1);
    else
        run.ticks(2);
    QVERIFY(!game.Label6->isHidden());

    QLabel *shown = markShown(game);
    QVERIFY2(shown, "a mark beside the answer");
    QCOMPARE(shown->text(), mark);
    // The circle is red; the cross is the same blue as the letters.
    QCOMPARE(shown->palette().color(QPalette::WindowText),
             mark == QStringLiteral("\u3007") ? QColor(255, 0, 0) : QColor(0, 0, 192));
    // In a place of its own, inside the window, the answer beside it whole.
    QVERIFY(game.surface()->rect().contains(shown->geometry()));
    const QStringList under = overlapped(game, shown);
    QVERIFY2(under.isEmpty(), qPrintable(under.join(QStringLiteral(", "))));
    QVERIFY(game.surface()->rect().contains(game.Label6->geometry()));
    // The mark's label is wide enough for the whole mark.
    QVERIFY(shown->fontMetrics().horizontalAdvance(mark) <= shown->width());

    // It goes with the answer.
    run.ticks(ticksUp - 1);
    QVERIFY(markShown(game));
    run.ticks(1);
    QCOMPARE(game.questionIndex(), 2);
    QVERIFY(game.Label6->isHidden());
    QVERIFY(!markShown(game));
}

void TestGame::missingCueBeepsAndTheGameGoesOn_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("ticksToNext");

    QTest::newRow("OK.mp3, right click") << "OK.mp3" << 0 << 1 << 4;
    QTest::newRow("no.mp3, wrong click") << "no.mp3" << 1 << 0 << 3;
}

void TestGame::missingCueBeepsAndTheGameGoesOn()
{
    QFETCH(QString, missing);
    QFETCH(int, clicked);
    QFETCH(int, counted);
    QFETCH(int, ticksToNext);

    // Both words are planted: "dog" shows "bog" and "cat" shows "cut".
    GameRun run(wordsOf({"dog", "cat"}), {{3, {1, u'b'}}, {3, {2, u'u'}}});
    TMACHI &game = run.g();
    game.Option1_Click(0);
    game.Command2_Click();
    // The cue goes missing only after Start, so the word's own sound has played and only the
    // click's cue is absent.
    run.world.player.missing.insert(missing);

    // Judged as after a cue, with the beep in its place: the answer shows
    // for the answer's own time.
    game.Label1_Click(clicked);
    // One beep takes the missing cue's place.
    QCOMPARE(run.world.alerts.beeps, 1);
    QVERIFY(game.answered());
    QCOMPARE(game.correctCount(), counted);
    QCOMPARE(game.Label6->text(), QStringLiteral("dog"));
    QVERIFY(!game.Label6->isHidden());
    QCOMPARE(run.visibleLetters(), 0);
    // ticksToNext is the right answer's 4 ticks or the wrong answer's 3.
    run.ticks(ticksToNext - 1);
    QCOMPARE(game.questionIndex(), 1);
    run.ticks(1);
    QCOMPARE(game.questionIndex(), 2);
    QCOMPARE(run.shown(), QStringLiteral("cut"));

    // The next word is played the same way, and the verdict follows.
    game.Label1_Click(1);
    QCOMPARE(game.correctCount(), counted + 1);
    run.ticks(4);
    // Two words asked: one right gives 50, two right 100.
    QCOMPARE(run.world.alerts.messages, QStringList{verdictMessage((counted + 1) * 50)});
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
}

void TestGame::verdictOverTheWordsAsked_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("longWords");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("score");

    // The rows agree with right × 100 / asked cut down to a whole number: 19 of 24 is 79.2 and
    // gives 79, 15 of 19 is 78.9 and gives 78.
    QTest::newRow("24 of 30") << 30 << 0 << 24 << 80;
    QTest::newRow("19 of 24, 6 long words not counted") << 30 << 6 << 19 << 79;
    QTest::newRow("15 of 19, one long word not counted") << 20 << 1 << 15 << 78;
    QTest::newRow("a full table of 60") << 60 << 0 << 60 << 100;
    QTest::newRow("none right") << 3 << 0 << 0 << 0;
}

void TestGame::verdictOverTheWordsAsked()
{
    QFETCH(int, words);
    QFETCH(int, longWords);
    QFETCH(int, right);
    QFETCH(int, score);

    // The long words stand every fifth place.
    QStringList spellings;
    for (int i = 0; i < words; ++i) {
        // Long words fall at each i with i % 5 == 4 within the first longWords groups of five: 30
        // words with 6 long ones put them at 4, 9, …, 29.
        const bool isLong = i % 5 == 4 && i / 5 < longWords;
        // 17 letters, more than the 15 labels hold.
        spellings << (isLong ? QStringLiteral("abcdefghijklmnopq") : QStringLiteral("word"));
    }
    QCOMPARE(spellings.count(QStringLiteral("abcdefghijklmnopq")), longWords);
    // No plantings are queued, so every word's draws are 0 and "word" shows as "aord", its "w"
    // replaced by "a".
    GameRun run(wordsOf(spellings));
    TMACHI &game = run.g();
    game.Option1_Click(0);
    game.Command2_Click();

    const int asked = words - longWords;
    for (int i = 0; i < asked; ++i) {
        QVERIFY(run.world.alerts.messages.isEmpty());
        QCOMPARE(run.shown(), QStringLiteral("aord"));
        if (i < right) {
            game.Label1_Click(0);
            run.ticks(GameRules::kRightAnswerTicks);
        } else {
            // At 3 seconds, 3 ticks reach the reveal and kRevealTicks more end it.
            run.ticks(3 + GameRules::kRevealTicks);  // unanswered
        }
    }

    QCOMPARE(game.wordsAsked(), asked);
    QCOMPARE(game.correctCount(), right);
    QCOMPARE(run.world.alerts.messages, QStringList{verdictMessage(score)});
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
    QCOMPARE(run.world.player.count(QStringLiteral("free")), 0);
}

void TestGame::nothingRunsAfterTheVerdict()
{
    GameRun run(oneWord(QStringLiteral("cat")));
    TMACHI &game = run.g();
    game.Option1_Click(0);
    game.Command2_Click();
    // 3 ticks time the word out and 4 more end its reveal; with the only word done the verdict
    // comes, at 0 since none was right.
    run.ticks(3 + 4);
    QCOMPARE(run.world.alerts.messages, QStringList{verdictMessage(0)});
    QVERIFY(!game.Timer1->isActive());
    const QStringList playerCalls = run.world.player.calls;

    run.ticks(10);
    game.Label1_Click(0);
    game.Command2_Click();

    QCOMPARE(run.world.alerts.messages.size(), 1);
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
    QCOMPARE(run.world.player.calls, playerCalls);
    // The question index stays one past the last word.
    QCOMPARE(game.questionIndex(), 2);
    QCOMPARE(run.world.alerts.beeps, 0);
}

void TestGame::lessonWordsAreReadable_data()
{
    QTest::addColumn<QStringList>("spellings");
    const QDir lessons(QStringLiteral(WORDMILL_SOURCE_DIR "/data/lessons"));
    // Each lesson file named N*.txt is a data row, in name order; fewer than 20 files fails.
    const QStringList files = lessons.entryList({QStringLiteral("N*.txt")}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 20);
    for (const QString &file : files) {
        const QStringList spellings = lessonSpellings(lessons.filePath(file));
        QVERIFY2(!spellings.isEmpty(), qPrintable(file));
        QTest::newRow(qPrintable(file)) << spellings;
    }
}

void TestGame::lessonWordsAreReadable()
{
    QFETCH(QStringList, spellings);

    // Every word twice: with a wide letter planted in its middle, and with a
    // narrow one in its first place. One letter of each is clicked at the
    // centre of its ink, a different one from word to word.
    QStringList faults;
    // Plant{0, 'm'} marks the middle of each word and Plant{1, 'i'} its first place; the position
    // field only chooses between the two here.
    for (const Plant &planting : {Plant{0, u'm'}, Plant{1, u'i'}}) {
        QList<QPair<int, Plant>> plants;
        for (const QString &spelling : spellings) {
            const int length = static_cast<int>(spelling.size());
            // The middle is length / 2 + 1: 5 letters and 4 letters both give 3.
            plants.append({length, {planting.position == 1 ? 1 : length / 2 + 1, planting.letter}});
        }
        // Each pass is a fresh game whose plantings follow the words in order; the identity
        // shuffle keeps spellings[k] the word asked as question k + 1.
        GameRun run(wordsOf(spellings), plants);
        TMACHI &game = run.g();
        game.Option1_Click(0);
        game.Command2_Click();
        // Faults are gathered rather than failed at once, so one run reports every unreadable
        // word.
        for (int k = 0; k < spellings.size(); ++k) {
            const QString shown = run.shown();
            const QVector<QPair<int, int>> ink = inkColumns(game, static_cast<int>(shown.size()));
            const QString fault = readabilityFault(game, shown, ink);
            if (!fault.isEmpty())
                faults << QStringLiteral("\"%1\" shown as \"%2\": %3").arg(spellings[k], shown, fault);

            // k % length moves the clicked letter along from word to word: word 7 with 5 letters
            // clicks label 2.
            const int clicked = k % static_cast<int>(shown.size());
            QLabel *letter = game.Label1[clicked];
            const int x = ink[clicked].first < 0 ? letter->geometry().center().x()
                                                 : (ink[clicked].first + ink[clicked].second) / 2;
            const QPoint centre(x, letter->geometry().center().y());
            // The click goes to whatever widget lies at the ink's centre, so a neighbour covering
            // it shows up as a judged index that doesn't match.
            QWidget *under = game.surface()->childAt(centre);
            if (under)
                QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(game.surface(), centre));
            // A click that judged nothing is reported as −1; one judged on another label, by that
            // label's index.
            if (!game.answered() || game.clickedIndex() != clicked)
                faults << QStringLiteral("\"%1\": a click on letter %2 judged %3")
                              .arg(shown)
                              .arg(clicked)
                              .arg(game.answered() ? game.clickedIndex() : -1);
            // Ticks until the next question is up, or until the verdict after the last word;
            // question k + 1 is word k.
            while (game.questionIndex() == k + 1 && run.world.alerts.messages.isEmpty())
                run.ticks(1);
        }
        // Exactly one verdict a pass, reached only after every word was asked.
        QCOMPARE(run.world.alerts.messages.size(), 1);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestGame::plantedLetterLooksLikeTheOthers()
{
    // "aca" with an "a" planted for the "c" shows three "a"s, drawn pixel
    // for pixel alike: the same face, size, colour and baseline.
    GameRun run(oneWord(QStringLiteral("aca")), {{3, {2, u'a'}}});
    TMACHI &game = run.g();
    game.Command2_Click();
    QCOMPARE(run.shown(), QStringLiteral("aaa"));
    QCOMPARE(game.mistakePos(), 2);

    // Each letter drawn alone over the background: which pixels it changes,
    // and which of them it paints in the letters' own colour, from the left
    // of its ink.
    const QVector<QPair<int, int>> ink = inkColumns(game, 3);
    const QImage empty = rowWith(game, -1);
    QList<QByteArray> drawn;
    for (int i = 0; i < 3; ++i) {
        QLabel *label = game.Label1[i];
        // Font, colour and top are checked first, so a pixel mismatch below comes from the drawing
        // itself.
        QCOMPARE(label->font(), game.Label1[0]->font());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 192));
        QCOMPARE(label->y(), game.Label1[0]->y());
        const QImage alone = rowWith(game, i);
        QByteArray marks;
        for (int y = 0; y < alone.height(); ++y) {
            // Columns are read from each letter's own ink left, so the three patterns line up
            // although the letters stand at different x.
            for (int x = ink[i].first; x <= ink[i].second; ++x) {
                const QRgb pixel = alone.pixel(x, y);
                const bool changed = pixel != empty.pixel(x, y);
                // Alpha is dropped so only colour counts: a pixel exactly the letters' blue is
                // '#', another changed pixel such as an anti-aliased edge is '+', an untouched one
                // '.'.
                const bool solid = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == qRgb(0, 0, 192);
                marks += solid ? '#' : changed ? '+' : '.';
            }
            marks += '\n';
        }
        // More than 20 solid pixels shows a whole letter was drawn, not only an edge.
        QVERIFY(marks.count('#') > 20);
        drawn << marks;
    }
    // Equal patterns mean equal ink widths, shapes and vertical place; different ink widths give
    // byte arrays of different lengths.
    QCOMPARE(drawn[1], drawn[0]);
    QCOMPARE(drawn[2], drawn[0]);
}

void TestGame::clickOnEachDrawnLetterJudgesIt_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("planted");  // 1-based position of a planted "o"

    QTest::newRow("tomato") << "tomato" << 1;
    QTest::newRow("milk") << "milk" << 4;
    QTest::newRow("badminton") << "badminton" << 5;
    QTest::newRow("living room") << "living room" << 9;
    QTest::newRow("Mix") << "Mix" << 1;
}

void TestGame::clickOnEachDrawnLetterJudgesIt()
{
    QFETCH(QString, word);
    QFETCH(int, planted);

    const int length = static_cast<int>(word.size());
    // A fresh game for each letter, since a click ends the word.
    for (int clicked = 0; clicked < length; ++clicked) {
        GameRun run(oneWord(word), {{length, {planted, u'o'}}});
        TMACHI &game = run.g();
        // The window is shown and exposed so the mouse events go through real widget hit-testing.
        game.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game));
        game.Command2_Click();
        const QVector<QPair<int, int>> ink = inkColumns(game, length);
        QLabel *letter = game.Label1[clicked];
        const int x =
            ink[clicked].first < 0 ? letter->geometry().center().x() : (ink[clicked].first + ink[clicked].second) / 2;
        const QPoint centre(x, letter->geometry().center().y());
        QWidget *under = game.surface()->childAt(centre);
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(game.surface(), centre));

        QVERIFY2(game.answered(), qPrintable(QStringLiteral("letter %1").arg(clicked)));
        QCOMPARE(game.clickedIndex(), clicked);
        // mistakePos() is 1-based and reports where the game placed the letter, whatever the rules
        // did with the drawn position.
        QCOMPARE(game.correctCount(), clicked == game.mistakePos() - 1 ? 1 : 0);
    }

    // A press on one letter and a release on another is no click.
    GameRun run(oneWord(word), {{length, {planted, u'o'}}});
    TMACHI &game = run.g();
    game.Command2_Click();
    QLabel *last = game.Label1[length - 1];
    // Pressed on the last label and released on the first, so no label sees both halves of a
    // click.
    QTest::mousePress(last, Qt::LeftButton, Qt::NoModifier, last->rect().center());
    QTest::mouseRelease(game.Label1[0], Qt::LeftButton, Qt::NoModifier, game.Label1[0]->rect().center());
    QVERIFY(!game.answered());
}

QTEST_MAIN(TestGame)
#include "test_game.moc"

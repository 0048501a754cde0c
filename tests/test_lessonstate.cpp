// The shared word table, the shuffle and the random source behind it.

#include "core/LessonState.h"
#include "core/NumberText.h"
#include "core/Random.h"
#include "support/Fakes.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {

// Writes entries 1 to count with meaning "意味N" and spelling "wN" for the same N, so a meaning can
// be rebuilt from its spelling after a shuffle. Slot 0 is never written.
void fill(LessonState &state, int count)
{
    for (int i = 1; i <= count; ++i)
        state.Words(i) = WordEntry{QStringLiteral("意味%1").arg(i), QStringLiteral("w%1").arg(i)};
    state.WordCount = count;
}

// The range is inclusive on both ends and gives an empty list when to is below from, as with 1 to
// 0 for an empty lesson.
QStringList spellings(const LessonState &state, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << state.Words(i).Spelling;
    return list;
}

}  // namespace

class LessonStateTest : public QObject {
    Q_OBJECT

private slots:
    // The table takes indices 0 to 60 inclusive. Index 60 is writable and readable, while 61 and
    // -1 both throw WordIndexError.
    void indicesOutside0To60AreRefused()
    {
        LessonState state;
        state.Words(60).Spelling = QStringLiteral("last");
        QCOMPARE(state.Words(60).Spelling, QStringLiteral("last"));
        QVERIFY_THROWS_EXCEPTION(WordIndexError, state.Words(61));
        QVERIFY_THROWS_EXCEPTION(WordIndexError, state.Words(-1));
    }

    // Each expected index is floor(r × count) + 1. For example 0.55 × 10 = 5.5 gives 6, and the
    // largest float below 1 times 30 stays under 30, which gives 30. With one word any r gives 1.
    void drawIndexCoversOneToCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("r");
        QTest::addColumn<int>("index");
        QTest::newRow("r 0") << 30 << 0.0f << 1;
        QTest::newRow("largest r") << 30 << std::nextafter(1.0f, 0.0f) << 30;
        QTest::newRow("middle") << 10 << 0.55f << 6;
        QTest::newRow("one word") << 1 << 0.999f << 1;
    }

    void drawIndexCoversOneToCount()
    {
        QFETCH(int, count);
        QFETCH(float, r);
        QFETCH(int, index);
        QCOMPARE(drawIndex(count, r), index);
    }

    // A drawn apostrophe steps back one and is then retested, so "rock 'n' roll" goes 6 to blank 5
    // to letter 4. A drawn hyphen or blank steps back only once, so "a'-b" stops on the apostrophe
    // at 2. At position 1 a separator moves forward to the first letter, as in " -x" going 1 to 3.
    // With no letter at all the position stays at 1.
    void letterPositionStepsBackPastSeparators_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("drawn");  // floor(r × n) + 1
        QTest::addColumn<int>("picked");

        QTest::newRow("letter stays") << "apple" << 3 << 3;
        QTest::newRow("first letter") << "apple" << 1 << 1;
        QTest::newRow("apostrophe steps back") << "don't" << 4 << 3;
        QTest::newRow("blank steps back") << "ice cream" << 4 << 3;
        QTest::newRow("hyphen steps back") << "T-shirt" << 2 << 1;
        QTest::newRow("blank before hyphen picks the blank") << "x -ray" << 3 << 2;
        QTest::newRow("apostrophe then blank") << "rock 'n' roll" << 6 << 4;
        QTest::newRow("apostrophe then hyphen") << "a-'b" << 3 << 1;
        QTest::newRow("hyphen then apostrophe is not retested") << "a'-b" << 3 << 2;
        QTest::newRow("two blanks step back once") << "a  b" << 3 << 2;
        QTest::newRow("leading apostrophe moves to first letter") << "'tis" << 1 << 2;
        QTest::newRow("leading hyphen moves to first letter") << "-ism" << 1 << 2;
        QTest::newRow("leading blank and hyphen move to first letter") << " -x" << 1 << 3;
        QTest::newRow("hyphen onto leading blank picks the blank") << " -x" << 2 << 1;
        QTest::newRow("no letter at all") << "'" << 1 << 1;
    }

    void letterPositionStepsBackPastSeparators()
    {
        QFETCH(QString, word);
        QFETCH(int, drawn);
        QFETCH(int, picked);
        const int n = static_cast<int>(word.size());
        // r sits in the middle of the drawn slot so that floor(r × n) + 1 lands on drawn with no
        // rounding at the edges. For "apple", drawn 3 gives r = 0.5, and 0.5 × 5 = 2.5 floors to
        // 2, plus 1 is 3.
        const float r = (static_cast<float>(drawn) - 0.5f) / static_cast<float>(n);
        QCOMPARE(letterPosition(word, r), picked);
    }

    // An empty word has no position to pick, so the result is 0 rather than 1.
    void letterPositionOfAnEmptyWordIsZero() { QCOMPARE(letterPosition(QString(), 0.5f), 0); }

    void shuffleMakesExactlyCountSwapsOfIndependentDraws()
    {
        LessonState state;
        fill(state, 4);
        ScriptedRandom random;
        // swaps (1,4), (2,2), (3,1), (4,2)
        random.values = {0.0f, 0.8f, 0.3f, 0.4f, 0.5f, 0.1f, 0.9f, 0.25f};
        ShuffleWords(state, random);
        // The shuffle seeds exactly once and takes exactly two draws per word, so all eight values
        // are consumed.
        QCOMPARE(random.seeds, 1);
        QVERIFY(random.values.empty());
        QCOMPARE(spellings(state, 1, 4), (QStringList{"w3", "w1", "w4", "w2"}));
    }

    void shuffleKeepsRecordsWholeAndLeavesTheRestAlone_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("no words") << 0;
        QTest::newRow("one word") << 1;
        QTest::newRow("thirty words") << 30;
        QTest::newRow("sixty words") << 60;
    }

    // Only slots 1 to count may move, and each entry moves whole. Slots above count stay in place
    // and slot 0 stays empty. The moved spellings are the same set as before, and with 0 or 1
    // words the order is unchanged.
    void shuffleKeepsRecordsWholeAndLeavesTheRestAlone()
    {
        QFETCH(int, count);
        LessonState state;
        fill(state, 60);
        state.WordCount = count;
        const QStringList before = spellings(state, 1, 60);
        // A fixed clock value makes every row repeat the same draws.
        ClockRandom random([] { return 12345u; });
        ShuffleWords(state, random);
        QStringList after = spellings(state, 1, count);
        for (int i = 1; i <= count; ++i)
            QCOMPARE(state.Words(i).Meaning, QStringLiteral("意味") + state.Words(i).Spelling.mid(1));
        QCOMPARE(spellings(state, count + 1, 60), before.mid(count));
        QCOMPARE(state.Words(0).Spelling, QString());
        std::sort(after.begin(), after.end());
        QStringList expected = before.mid(0, count);
        std::sort(expected.begin(), expected.end());
        QCOMPARE(after, expected);
        if (count <= 1)
            QCOMPARE(spellings(state, 1, count), before.mid(0, count));
    }

    // Two generators seeded from the same clock value must give the same sequence, and every value
    // must lie in [0, 1) over 100000 draws. Reseeding both from the same fixed clock keeps them in
    // step.
    void clockRandomStaysBelowOneAndFollowsItsSeed()
    {
        ClockRandom a([] { return 7u; });
        ClockRandom b([] { return 7u; });
        for (int i = 0; i < 100000; ++i) {
            const float r = a.next();
            QVERIFY(r >= 0.0f && r < 1.0f);
            QCOMPARE(r, b.next());
        }
        a.seedFromClock();
        b.seedFromClock();
        QCOMPARE(a.next(), b.next());
    }

    void initPathsPointsAtTheSoundFolder()
    {
        QTemporaryDir dir;
        LessonState state;
        const QString before = QDir::currentPath();
        InitPaths(state, dir.path());
        // The process's current directory becomes the given folder. It is compared by canonical
        // path so that a temporary folder reached through a link still matches.
        QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
        // SoundDir is the absolute folder path with "/MDA/" appended, ending in a slash so file
        // names can be joined straight on.
        QCOMPARE(state.SoundDir, QDir(dir.path()).absolutePath() + QStringLiteral("/MDA/"));
        // Restores the current directory so that later tests resolve relative paths as before.
        QDir::setCurrent(before);
    }

    // Zero and positive numbers get a leading blank where a negative one gets its minus sign, so 5
    // becomes " 5" and -3 becomes "-3".
    void numberTextHasASignPosition_data()
    {
        QTest::addColumn<long long>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << QStringLiteral(" 0");
        QTest::newRow("one digit") << 5LL << QStringLiteral(" 5");
        QTest::newRow("hundred") << 100LL << QStringLiteral(" 100");
        QTest::newRow("negative") << -3LL << QStringLiteral("-3");
    }

    void numberTextHasASignPosition()
    {
        QFETCH(long long, value);
        QFETCH(QString, text);
        QCOMPARE(numberText(value), text);
    }
};

// No QApplication is made, since nothing here needs one.
QTEST_APPLESS_MAIN(LessonStateTest)
#include "test_lessonstate.moc"

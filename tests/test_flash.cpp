// The flash cards, driven click by click and tick by tick with a scripted
// random source, a fake player and a recording navigator.

#include "screens/Flash.h"
#include "screens/FlashRules.h"
#include "app/App.h"
#include "frame/Geometry.h"
#include "support/Fakes.h"
#include "support/Layouts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using WordList = QList<QPair<QString, QString>>;

// A draw that makes floor(r × count) + 1 come out as `index`.
float drawFor(int index, int count)
{
    // The half step keeps the product away from a whole number, so float rounding cannot tip the
    // result. For index 2 of 3: (2 − 0.5) / 3 = 0.5, and floor(0.5 × 3) + 1 = floor(1.5) + 1 = 2.
    return (static_cast<float>(index) - 0.5f) / static_cast<float>(count);
}

// Flash cards on `words` whose load-time shuffle leaves them in order (every
// entry swapped with itself).
struct FlashRun {
    FakeWorld world;
    std::unique_ptr<Flash> flash;

    // Two equal draws (k, k) for each k from 1 to n swap each entry with itself. They must be
    // queued before the Flash is built, because the shuffle runs at load.
    explicit FlashRun(const WordList &words)
    {
        world.setWords(words);
        const int n = static_cast<int>(words.size());
        for (int k = 1; k <= n; ++k) {
            world.random.values.push_back(drawFor(k, n));
            world.random.values.push_back(drawFor(k, n));
        }
        flash = std::make_unique<Flash>(world.services);
    }

    Flash &f() { return *flash; }
    // Calls the timer's slot directly, whether or not the timer is running. This is how the tests
    // send ticks before Start or after the end.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            flash->Timer1_Timer();
    }
};

// Expected pixel sizes come from the same layoutFont helper the screen uses, so points in the
// tables map to pixels the same way.
int pixels(double points, bool bold = false)
{
    return layoutFont(Face::PMincho, points, bold).pixelSize();
}

}  // namespace

class TestFlash : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void meaningFontSize_data();
    void meaningFontSize();
    void wordFontSize_data();
    void wordFontSize();

    void startPanelBeforeStart();
    void intervalPerOption_data();
    void intervalPerOption();
    void oneCardPerTickInShuffledOrder();
    void sizesCountCharactersNotBytes();
    void oneWordLesson();
    void emptyLessonReturnsAtOnce();
    void silentCardStillShows();
    void longWordsAndMeaningsStayInTheWindow_data();
    void longWordsAndMeaningsStayInTheWindow();
};

// Meaning sizes by length: up to 10 characters give 45 pt, 11 to 14 give 30, 15 and more give 26.
// Zero counts as short.
void TestFlash::meaningFontSize_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<double>("points");
    const QList<std::pair<int, double>> table{{0, 45},  {1, 45},  {10, 45}, {11, 30},
                                              {14, 30}, {15, 26}, {16, 26}, {40, 26}};
    for (const auto &[characters, points] : table)
        QTest::addRow("%d characters", characters) << characters << points;
}

void TestFlash::meaningFontSize()
{
    QFETCH(int, characters);
    QFETCH(double, points);
    QCOMPARE(FlashRules::meaningFontSize(characters), points);
}

// Word sizes: up to 9 characters 90 pt, 10–13 give 70, 14–16 give 60, 17–19 give 50, 20 and more
// give 40.
void TestFlash::wordFontSize_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<double>("points");
    const QList<std::pair<int, double>> table{{0, 90},  {1, 90},  {9, 90},  {10, 70}, {13, 70}, {14, 60},
                                              {16, 60}, {17, 50}, {19, 50}, {20, 40}, {34, 40}};
    for (const auto &[characters, points] : table)
        QTest::addRow("%d characters", characters) << characters << points;
}

void TestFlash::wordFontSize()
{
    QFETCH(int, characters);
    QFETCH(double, points);
    QCOMPARE(FlashRules::wordFontSize(characters), points);
}

void TestFlash::startPanelBeforeStart()
{
    FlashRun run({{QStringLiteral("ねこ"), QStringLiteral("cat")}});
    Flash &flash = run.f();

    // Places, captions and fonts are in the layout table.
    QVERIFY(flash.Option1[1]->isChecked());
    QVERIFY(!flash.Option1[0]->isChecked() && !flash.Option1[2]->isChecked());

    QVERIFY(!flash.Frame1->isHidden());
    QVERIFY(flash.Label1->isHidden() && flash.Label3->isHidden());
    QVERIFY(flash.Label1->text().isEmpty() && flash.Label3->text().isEmpty());
    QVERIFY(!flash.Timer1->isActive());
    QCOMPARE(flash.Timer1->interval(), 2500);
    // Cards are counted from 1.
    QCOMPARE(flash.cardIndex(), 1);

    // The random source is seeded once, and nothing has been played yet.
    QCOMPARE(run.world.random.seeds, 1);  // shuffled once at load
    QVERIFY(run.world.player.calls.isEmpty());

    // Ticks cannot come before Start; one that did would change nothing.
    run.ticks(2);
    QCOMPARE(flash.cardIndex(), 1);
    QVERIFY(run.world.nav.requests.isEmpty());
}

// Option 0 gives 1500 ms, 1 gives 2500 and 2 gives 4000. When there are several clicks, the last
// one decides.
void TestFlash::intervalPerOption_data()
{
    QTest::addColumn<QList<int>>("clicks");  // option indices, in order
    QTest::addColumn<int>("interval");

    QTest::newRow("middle unchanged") << QList<int>{} << 2500;
    QTest::newRow("fast") << QList<int>{0} << 1500;
    QTest::newRow("medium") << QList<int>{1} << 2500;
    QTest::newRow("slow") << QList<int>{2} << 4000;
    QTest::newRow("fast then slow") << QList<int>{0, 2} << 4000;
    QTest::newRow("slow then medium") << QList<int>{2, 1} << 2500;
}

void TestFlash::intervalPerOption()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, interval);

    FlashRun run({{QStringLiteral("一"), QStringLiteral("one")}, {QStringLiteral("二"), QStringLiteral("two")}});
    Flash &flash = run.f();
    for (int option : clicks)
        flash.Option1[option]->click();
    // Indices outside 0–2 are ignored, so the interval from the clicks stays.
    flash.Option1_Click(3);  // no such option: nothing changes
    flash.Option1_Click(-1);
    QCOMPARE(flash.Timer1->interval(), interval);
    QVERIFY(!flash.Timer1->isActive());

    // Start shows the first card at once, starts the timer with the chosen interval and hides the
    // panel with the options.
    flash.Command1->click();
    QVERIFY(flash.Timer1->isActive());
    QCOMPARE(flash.Timer1->interval(), interval);
    // The options went with the start panel: the speed is fixed for the run.
    QVERIFY(flash.Frame1->isHidden());
    run.ticks(1);
    QCOMPARE(flash.Timer1->interval(), interval);
}

void TestFlash::oneCardPerTickInShuffledOrder()
{
    FakeWorld world;
    world.setWords({{QStringLiteral("りんご"), QStringLiteral("apple")},
                    {QStringLiteral("ねこ"), QStringLiteral("cat")},
                    {QStringLiteral("十二文字の長い意味の言葉"), QStringLiteral("basketball")}});
    // The shuffle swaps 1 with 3, then 2 with 2, then 1 with 1.
    world.random.values = {drawFor(1, 3), drawFor(3, 3), drawFor(2, 3), drawFor(2, 3), drawFor(1, 3), drawFor(1, 3)};
    Flash flash(world.services);

    flash.Command1_Click();
    QVERIFY(flash.Frame1->isHidden());
    QVERIFY(!flash.Label1->isHidden() && !flash.Label3->isHidden());

    struct Card {
        QString meaning;
        QString word;
        double meaningPoints;
        double wordPoints;
    };
    const QList<Card> cards{{QStringLiteral("十二文字の長い意味の言葉"), QStringLiteral("basketball"), 30, 70},
                            {QStringLiteral("ねこ"), QStringLiteral("cat"), 45, 90},
                            {QStringLiteral("りんご"), QStringLiteral("apple"), 45, 90}};
    QStringList heard;
    for (int k = 0; k < cards.size(); ++k) {
        // The first card comes from Start; each later card needs one tick.
        if (k > 0)
            flash.Timer1_Timer();
        const Card &card = cards[k];
        // Each card appends its own sound file, so the played list grows by one per card.
        heard << card.word + QStringLiteral(".mp3");
        QCOMPARE(flash.cardIndex(), k + 1);
        QCOMPARE(flash.Label3->text(), card.meaning);
        QCOMPARE(flash.Label1->text(), card.word);
        QCOMPARE(flash.Label3->font().pixelSize(), pixels(card.meaningPoints));
        QCOMPARE(flash.Label1->font().pixelSize(), pixels(card.wordPoints, true));
        QVERIFY(flash.Label1->font().bold());
        // Both cards keep the corner the layout gives them, the word its width.
        QCOMPARE(flash.Label1->width(), layoutRect(flashLayout(), "Label1").width());
        QCOMPARE(flash.Label1->pos(), layoutRect(flashLayout(), "Label1").topLeft());
        QCOMPARE(flash.Label3->pos(), layoutRect(flashLayout(), "Label3").topLeft());
        // The meaning label is resized to fit its text, while the word label keeps the width from
        // the layout.
        QCOMPARE(flash.Label3->size(), flash.Label3->sizeHint());  // sized to its text
        QCOMPARE(world.lesson.SoundFile, QStringLiteral("/fake/MDA/") + card.word + QStringLiteral(".mp3"));
        QCOMPARE(world.player.played, heard);
        QVERIFY(flash.Timer1->isActive());
        QVERIFY(world.nav.requests.isEmpty());
    }
    // Each card only opens its word and plays it; nothing is closed or freed.
    QCOMPARE(world.player.calls.size(), 6);
    QCOMPARE(world.player.count(QStringLiteral("play")), 3);

    // The tick after the last card goes back to the menu, keeping the player.
    flash.Timer1_Timer();
    QCOMPARE(world.nav.requests, QStringList{QStringLiteral("menu")});
    QCOMPARE(world.player.count(QStringLiteral("free")), 0);
    QVERIFY(!flash.Timer1->isActive());

    // Ticks and clicks that still arrive afterwards do nothing.
    flash.Timer1_Timer();
    flash.Command1_Click();
    QCOMPARE(world.nav.requests.size(), 1);
    QCOMPARE(world.player.calls.size(), 6);
    QCOMPARE(flash.Label1->text(), QStringLiteral("apple"));
}

void TestFlash::sizesCountCharactersNotBytes()
{
    // 11 Japanese characters: 30 pt, though they take 22 bytes and more in
    // any Japanese encoding. 13 letters with a blank: 70 pt.
    FlashRun run({{QStringLiteral("あいうえおかきくけこさ"), QStringLiteral("ice cream box")}});
    Flash &flash = run.f();
    flash.Command1_Click();
    QCOMPARE(flash.Label3->font().pixelSize(), pixels(30));
    QCOMPARE(flash.Label1->font().pixelSize(), pixels(70, true));
    QCOMPARE(FlashRules::characterCount(QStringLiteral("あいうえおかきくけこさ")), 11);
    // 𠮷 lies outside the Basic Multilingual Plane and takes two UTF-16 units, so the count is of
    // code points: 3, not the QString size of 4.
    QCOMPARE(FlashRules::characterCount(QString::fromUcs4(U"𠮷野家")), 3);
}

void TestFlash::oneWordLesson()
{
    FlashRun run({{QStringLiteral("いぬ"), QStringLiteral("dog")}});
    Flash &flash = run.f();
    // Fast, 1500 ms. A single tick is enough to finish.
    flash.Option1_Click(0);
    flash.Command1->click();

    QCOMPARE(flash.Label1->text(), QStringLiteral("dog"));
    QCOMPARE(flash.Label3->text(), QStringLiteral("いぬ"));
    QCOMPARE(run.world.player.calls, QStringList({QStringLiteral("open /fake/MDA/dog.mp3"), QStringLiteral("play")}));
    QVERIFY(flash.Timer1->isActive());
    QCOMPARE(flash.Timer1->interval(), 1500);

    run.ticks(1);
    QCOMPARE(run.world.nav.requests, QStringList{QStringLiteral("menu")});
    // Only the open and play from the one card.
    QCOMPARE(run.world.player.calls.size(), 2);  // no free on the way out
    QVERIFY(!flash.Timer1->isActive());
}

void TestFlash::emptyLessonReturnsAtOnce()
{
    // An earlier lesson left a word in entry 1; this one has none.
    FakeWorld world;
    // Words is indexed from 1. With WordCount at 0, the entry left over in slot 1 must never be
    // shown.
    world.lesson.Words(1) = WordEntry{QStringLiteral("古い"), QStringLiteral("stale")};
    world.lesson.WordCount = 0;
    Flash flash(world.services);

    // With no words, Start goes straight to the menu, shows no card, plays nothing and leaves the
    // timer stopped.
    flash.Command1->click();

    QCOMPARE(world.nav.requests, QStringList{QStringLiteral("menu")});
    QVERIFY(world.player.calls.isEmpty());  // nothing spoken, the player kept
    QVERIFY(flash.Label1->text().isEmpty() && flash.Label3->text().isEmpty());
    QVERIFY(!flash.Timer1->isActive());
    QVERIFY(world.lesson.SoundFile.isEmpty());

    // A tick after that adds no second menu request.
    flash.Timer1_Timer();
    QCOMPARE(world.nav.requests.size(), 1);
}

void TestFlash::silentCardStillShows()
{
    FlashRun run({{QStringLiteral("一"), QStringLiteral("one")}, {QStringLiteral("二"), QStringLiteral("two")}});
    // Only one.mp3 is marked missing. That card is shown in silence, with no beep, and the timer
    // keeps running for the next card.
    run.world.player.missing.insert(QStringLiteral("one.mp3"));
    Flash &flash = run.f();
    flash.Command1_Click();

    QCOMPARE(flash.Label1->text(), QStringLiteral("one"));
    QVERIFY(run.world.player.played.isEmpty());
    QCOMPARE(run.world.alerts.beeps, 0);
    QVERIFY(flash.Timer1->isActive());

    run.ticks(1);
    QCOMPARE(flash.Label1->text(), QStringLiteral("two"));
    QCOMPARE(run.world.player.played, QStringList{QStringLiteral("two.mp3")});
}

void TestFlash::longWordsAndMeaningsStayInTheWindow_data()
{
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("word");
    // The lengths fall in these bands: "police officer" (14) gives 60, "are" (3) gives 90, 20 and
    // 34 letters give 40, the 26-character phrase gives 40, and "stationery" (10) gives 70.
    QTest::addColumn<double>("wordPoints");  // from the table; the label may only be smaller

    QTest::newRow("longest lesson word") << "警察官"
                                         << "police officer" << 60.0;
    QTest::newRow("longest lesson meaning") << "（you・複数が）～である"
                                            << "are" << 90.0;
    QTest::newRow("20 letters, one word") << "国際化"
                                          << "internationalization" << 40.0;
    QTest::newRow("34 letters, one word") << "とてもすばらしい"
                                          << "supercalifragilisticexpialidocious" << 40.0;
    QTest::newRow("long phrase, long meaning") << "（地点・時刻）～で、～に、～の中で、～において"
                                               << "in the middle of the night" << 40.0;
    QTest::newRow("ten wide characters") << "鉛筆消しゴム定規筆箱"
                                         << "stationery" << 70.0;
}

void TestFlash::longWordsAndMeaningsStayInTheWindow()
{
    QFETCH(QString, meaning);
    QFETCH(QString, word);
    QFETCH(double, wordPoints);

    FlashRun run({{meaning, word}});
    Flash &flash = run.f();
    flash.Command1_Click();

    const QRect window = flash.surface()->rect();
    QCOMPARE(flash.Label1->text(), word);
    QCOMPARE(flash.Label3->text(), meaning);
    // Only an upper bound is checked, because a long word may be shown smaller than its band.
    QVERIFY(flash.Label1->font().pixelSize() <= pixels(wordPoints, true));
    QCOMPARE(flash.Label1->width(), layoutRect(flashLayout(), "Label1").width());
    // Both labels must lie wholly inside the screen's surface, even with the longest meanings.
    QVERIFY(window.contains(flash.Label1->geometry()));
    QVERIFY(window.contains(flash.Label3->geometry()));
    QCOMPARE(flash.Label3->size(), flash.Label3->sizeHint());
    // Every word of the spelling fits the label's width on its own line.
    const QFontMetrics metrics(flash.Label1->font());
    // The spelling is split at blanks. Each part must fit the label's width on its own, so no
    // single word is cut across the edge.
    for (const QString &part : word.split(QLatin1Char(' ')))
        QVERIFY(metrics.horizontalAdvance(part) <= flash.Label1->width());
}

// The screens are widgets, so a full application object is created.
QTEST_MAIN(TestFlash)
#include "test_flash.moc"

// Long runs: 200 runs of each timed mode and 200 word tests over a full
// 60-word lesson, each opened from the menu through the real switcher and
// driven tick by tick and key by key, back to the menu in between. After the
// first runs nothing may grow: not the widgets alive, not the heap in use.

#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TTest.h"
#include "app/App.h"
#include "frame/Geometry.h"
#include "core/LessonFile.h"
#include "support/Fakes.h"
#include "support/SwitchedWorld.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORDMILL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WORDMILL_ASAN 1
#endif
#ifdef WORDMILL_ASAN
// The sanitizer runtime's count of live heap bytes (its public interface;
// not every compiler ships the header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kRuns = 200;
constexpr int kEarlyRun = 10;

// Heap bytes in use now, as the allocator in charge counts them.
long long heapInUse()
{
#ifdef WORDMILL_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    // Large blocks are mapped on their own and counted apart from the
    // heap's; glibc maps a size once and then, its threshold raised, takes
    // it from the heap, so only the two together stay the same.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

long long residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

struct Figures {
    int widgets = 0;
    long long heap = 0;
    long long rssKiB = 0;
    long long peakKiB = 0;
};

Figures measure()
{
    // The toolkit's pixmap cache (button pictures at each size asked for)
    // is bounded by its own limit; empty it so it does not blur the figures.
    QPixmapCache::clear();
    return {static_cast<int>(QApplication::allWidgets().size()), heapInUse(), residentKiB("VmRSS:"),
            residentKiB("VmHWM:")};
}

// Sixty words of letters only (the word test refuses the digit 7), each with
// a meaning of its own.
std::vector<WordEntry> sixtyWords()
{
    std::vector<WordEntry> words;
    for (int i = 0; i < 60; ++i) {
        const QString spelling =
            QStringLiteral("w") + QChar(u'a' + i / 26) + QChar(u'a' + i % 26) + QStringLiteral("ord");
        words.push_back({QStringLiteral("意味%1").arg(i), spelling});
    }
    return words;
}

// The menu and every screen over fakes, with the lesson read from a real
// lesson file.
struct Program {
    QTemporaryDir appDir;
    SwitchedWorld switched{appDir.path()};
    FakeWorld &world = switched.world;
    ScreenSwitcher &switcher = switched.switcher;
    std::vector<WordEntry> words = sixtyWords();

    Program()
    {
        QDir(appDir.path()).mkpath(QStringLiteral("Data"));
        QFile lesson(appDir.filePath(QStringLiteral("Data/N1.dat")));
        lesson.open(QIODevice::WriteOnly);
        lesson.write(*encodeLesson(words));
        lesson.close();
        world.random.fallback = 0.37f;
        switcher.showMenu();
        switcher.settle();
    }

    QString spellingOf(const QString &meaning) const
    {
        for (const WordEntry &word : words) {
            if (word.Meaning == meaning)
                return word.Spelling;
        }
        return {};
    }

    // Chooses the mode option and lesson 1 on the menu and lets the
    // switcher make the screen.
    template <class Screen>
    Screen *open(int modeOption)
    {
        auto *menu = dynamic_cast<FileDlg1 *>(switcher.current());
        if (!menu)
            return nullptr;
        menu->Option2[modeOption]->click();
        menu->Command4->click();
        menu->Option1[0]->click();
        menu->Command5->click();
        switcher.settle();
        return dynamic_cast<Screen *>(switcher.current());
    }

    // Ticks until the screen asks to leave; false if it never does.
    bool tickUntilLeaving(const std::function<void()> &tick, int limit)
    {
        for (int i = 0; i < limit && !switcher.hasPendingSwitch(); ++i)
            tick();
        return switcher.hasPendingSwitch();
    }

    bool backAtMenu()
    {
        switcher.settle();
        // Objects whose deletion was deferred go now, as the event loop
        // would let them go between a learner's runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dynamic_cast<FileDlg1 *>(switcher.current()) != nullptr;
    }
};

}  // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void everyModeTwoHundredTimes_data();
    void everyModeTwoHundredTimes();
};

void TestSoak::everyModeTwoHundredTimes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("quiz") << QStringLiteral("quiz");
    QTest::newRow("game") << QStringLiteral("game");
    QTest::newRow("flash") << QStringLiteral("flash");
    QTest::newRow("test") << QStringLiteral("test");
}

void TestSoak::everyModeTwoHundredTimes()
{
    QFETCH(QString, mode);
    Program program;
    Figures early;
    Figures last;

    for (int run = 1; run <= kRuns; ++run) {
        if (mode == QLatin1String("quiz")) {
            auto *quiz = program.open<TQuiz>(1);
            QVERIFY(quiz);
            quiz->Option1_Click(0);
            quiz->Command3_Click();
            // Every other question answered by its key, the others left to
            // run out.
            QVERIFY(program.tickUntilLeaving(
                [&] {
                    if (!quiz->answered() && quiz->questionIndex() % 2 == 0 && !quiz->hiddenLetter().isEmpty())
                        QTest::keyClick(quiz, static_cast<Qt::Key>(
                                                  Qt::Key_A + quiz->hiddenLetter().toLower().at(0).unicode() - u'a'));
                    quiz->Timer1_Timer();
                },
                1000));
        } else if (mode == QLatin1String("game")) {
            auto *game = program.open<TMACHI>(4);
            QVERIFY(game);
            game->Option1_Click(0);
            game->Command2_Click();
            QVERIFY(program.tickUntilLeaving(
                [&] {
                    if (!game->answered() && game->questionIndex() % 2 == 0)
                        game->Label1_Click(game->mistakePos() - 1);
                    game->Timer1_Timer();
                },
                1000));
        } else if (mode == QLatin1String("flash")) {
            auto *flash = program.open<Flash>(0);
            QVERIFY(flash);
            flash->Option1_Click(0);
            flash->Command1_Click();
            QVERIFY(program.tickUntilLeaving([&] { flash->Timer1_Timer(); }, 100));
        } else {
            auto *test = program.open<TTest>(3);
            QVERIFY(test);
            for (int question = 1; question <= 60; ++question) {
                const QString spelling = program.spellingOf(test->Label4->text());
                QVERIFY(!spelling.isEmpty());
                QTest::keyClicks(test->Text1, question % 3 == 0 ? spelling.toUpper() : spelling);
                QTest::keyClick(test->Text1, Qt::Key_Return);
            }
            QCOMPARE(test->wordIndex(), 61);
            test->Command3_Click();  // the door back to the menu
        }
        QVERIFY2(program.backAtMenu(), qPrintable(QStringLiteral("run %1 did not end at the menu").arg(run)));
        program.world.alerts.messages.clear();
        program.world.player.calls.clear();
        program.world.player.played.clear();

        if (run == kEarlyRun)
            early = measure();
    }
    last = measure();

    qInfo("%s: live widgets %d at run %d, %d at run %d; heap in use %.2f MiB, then %.2f MiB; "
          "RSS %.1f MiB, then %.1f MiB; peak RSS %.1f MiB, then %.1f MiB",
          qPrintable(mode), early.widgets, kEarlyRun, last.widgets, kRuns, early.heap / 1048576.0,
          last.heap / 1048576.0, early.rssKiB / 1024.0, last.rssKiB / 1024.0, early.peakKiB / 1024.0,
          last.peakKiB / 1024.0);
    QCOMPARE(last.widgets, early.widgets);
    // The toolkit keeps about half a kilobyte for every window made and gone
    // (the menu alone, opened 190 times, grows the heap by about 0.1 MiB);
    // a screen that kept its labels, fonts or word lists would pass this
    // bound of 4 KiB a run many times over.
    const long long perRun = (last.heap - early.heap) / (kRuns - kEarlyRun);
    QVERIFY2(perRun < 4096, qPrintable(QStringLiteral("the heap grew by %1 bytes a run").arg(perRun)));
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"

// Click to sound through the real player: from the call that plays a word or
// an answer cue to the first non-silent samples the mixer hands to SDL's
// "disk" driver (which writes them to a file in real time, a buffer at a
// time). A post-mix hook sees every buffer right before the driver takes it;
// from there the sound is one device buffer away from the speaker.
//
// Every run is a fresh player, as in a fresh start of the program, so the
// first play of a run is what is measured:
//   word, device ready  the menu prepared the player; a moment later the
//                       exercise opens a word and plays it (PlaySound)
//   cue after a click   the word plays; a judged click closes it and plays
//                       the right-answer cue (PlayCue)
//   play right after init  open and play straight after vbmp3_init, while
//                       SDL is still being loaded and the device opened on
//                       the player's own thread (the worst case)
//   test: speaker click the word test's speaker button (its real click)
//   by ear: word shown  the word test by ear opens: its first word comes up
//                       and is spoken (from making the screen)
//   by ear: cue's end   an answer's cue ran out; from its end being told on
//                       the program's thread to the next word at the driver
// Usage: bench_cue SOUND_FOLDER [RUNS]

#include "Median.h"
#include "screens/Cues.h"
#include "audio/SdlMp3Player.h"
#include "screens/QuizRules.h"
#include "screens/TQuiz.h"
#include "screens/TTest.h"
#include "frame/Alerts.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "core/Random.h"
#include "screens/Services.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QThread>
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> armed{false};
std::atomic<Clock::rep> heardAt{0};

void postMix(void *, Uint8 *stream, int length)
{
    if (!armed.load())
        return;
    const auto *samples = reinterpret_cast<const Sint16 *>(stream);
    for (int i = 0; i < length / 2; ++i) {
        if (samples[i] != 0) {
            heardAt.store(Clock::now().time_since_epoch().count());
            armed.store(false);
            return;
        }
    }
}

class SilentAlerts final : public Alerts {
public:
    void message(const QString &) override {}
    bool question(const QString &) override { return false; }
    void beep() override {}
};

class NoNavigator final : public Navigator {
public:
    void showMenu() override {}
    bool hasMode(int) const override { return false; }
    void showMode(int) override {}
    void quit() override {}
};

// Hands every call on to the real player; when the player tells the end of
// a sound, arms the measuring and notes the moment before the screen hears
// of it.
class EndTimingPlayer final : public Mp3Player {
public:
    explicit EndTimingPlayer(SdlMp3Player &real) : real_(real) {}
    void vbmp3_init() override { real_.vbmp3_init(); }
    std::int16_t vbmp3_open(const QString &path, Mp3Info &info) override { return real_.vbmp3_open(path, info); }
    void vbmp3_play() override { real_.vbmp3_play(); }
    void vbmp3_close() override { real_.vbmp3_close(); }
    void vbmp3_free() override { real_.vbmp3_free(); }
    bool canBeHeard() override { return real_.canBeHeard(); }
    void setPlaybackEnded(std::function<void()> ended) override
    {
        if (!ended) {
            real_.setPlaybackEnded({});
            return;
        }
        real_.setPlaybackEnded([this, ended] {
            heardAt.store(0);
            armed.store(true);
            toldAt = Clock::now();
            told = true;
            ended();
        });
    }

    Clock::time_point toldAt;
    bool told = false;

private:
    SdlMp3Player &real_;
};

// The program opens the device from its event loop once the menu is up;
// here the loop runs for as long as a learner needs at least to reach Start.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Timing {
    double callMs;   // our own calls, until the play call returned
    double heardMs;  // until the first non-silent samples reached the driver
};

double msSince(Clock::time_point start, Clock::rep end)
{
    return std::chrono::duration<double, std::milli>(Clock::duration(end) - start.time_since_epoch()).count();
}

// Runs the event loop (the end of a sound is told through it) until the
// end was told and the next sound heard.
bool waitToldAndHeard(const EndTimingPlayer &player)
{
    for (int i = 0; i < 4000 && (!player.told || armed.load()); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return player.told && !armed.load();
}

bool waitHeard()
{
    for (int i = 0; i < 2000 && armed.load(); ++i)
        QThread::msleep(1);
    return !armed.load();
}

void arm(SdlMp3Player &player)
{
    player.driverName();  // waits for the device: the hook needs it open
    Mix_SetPostMix(postMix, nullptr);
    heardAt.store(0);
    armed.store(true);
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_cue SOUND_FOLDER [RUNS]\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    const int runs = args.size() > 2 ? args[2].toInt() : 7;
    QTemporaryDir scratch;
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(scratch.filePath(QStringLiteral("speaker.raw"))));

    LessonState state;
    state.SoundDir = folder + QLatin1Char('/');
    SilentAlerts alerts;
    const QString word = QStringLiteral("apple");
    if (!QFileInfo::exists(wordSoundPath(state, word))) {
        std::fprintf(stderr, "no %s\n", qPrintable(wordSoundPath(state, word)));
        return 1;
    }

    std::vector<double> wordCall, wordHeard, cueCall, cueHeard, coldCall, coldHeard;
    for (int run = 0; run < runs; ++run) {
        {
            SdlMp3Player player(folder);
            player.vbmp3_init();
            runEventLoop(200);  // nobody reaches Start sooner
            arm(player);
            auto start = Clock::now();
            state.SoundFile = wordSoundPath(state, word);
            PlaySound(player, state);
            wordCall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!waitHeard())
                return 1;
            wordHeard.push_back(msSince(start, heardAt.load()));

            QThread::msleep(100);
            arm(player);
            start = Clock::now();
            PlayCue(Cue::Right, player, alerts, state);
            cueCall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!waitHeard())
                return 1;
            cueHeard.push_back(msSince(start, heardAt.load()));
            Mix_SetPostMix(nullptr, nullptr);
            player.vbmp3_free();
        }
        {
            SdlMp3Player player(folder);
            const auto start = Clock::now();
            player.vbmp3_init();
            state.SoundFile = wordSoundPath(state, word);
            Mp3Info info{};
            player.vbmp3_open(state.SoundFile, info);
            arm(player);
            player.vbmp3_play();
            coldCall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!waitHeard())
                return 1;
            coldHeard.push_back(msSince(start, heardAt.load()));
            Mix_SetPostMix(nullptr, nullptr);
            player.vbmp3_free();
        }
    }

    // The quiz over a lesson of two words, each asked with its sound.
    std::vector<double> startCall, startHeard, letterCall, letterHeard;
    LessonState lesson;
    lesson.SoundDir = folder + QLatin1Char('/');
    lesson.Words(1) = WordEntry{QStringLiteral("りんご"), QStringLiteral("apple")};
    lesson.Words(2) = WordEntry{QStringLiteral("ねこ"), QStringLiteral("cat")};
    lesson.WordCount = 2;
    ClockRandom random;
    NoNavigator nav;
    for (int run = 0; run < runs; ++run) {
        SdlMp3Player player(folder);
        Services services{lesson, player, alerts, random, nav, folder};
        TQuiz quiz(services);
        runEventLoop(200);  // the menu opened the device before this
        arm(player);
        auto start = Clock::now();
        quiz.Command3->click();
        startCall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!waitHeard())
            return 1;
        startHeard.push_back(msSince(start, heardAt.load()));

        QThread::msleep(100);
        // A wrong letter: judged, its cue played, the question stays.
        int wrong = 0;
        while (QuizRules::isRightLetter(QuizRules::letterFor(wrong), quiz.hiddenLetter()))
            ++wrong;
        arm(player);
        start = Clock::now();
        quiz.Command1[wrong]->click();
        letterCall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!waitHeard())
            return 1;
        letterHeard.push_back(msSince(start, heardAt.load()));
        Mix_SetPostMix(nullptr, nullptr);
        player.vbmp3_free();
    }

    // The word test, and the same by ear, over the same two words.
    std::vector<double> speakerCall, speakerHeard, shownCall, shownHeard, nextHeard;
    for (int run = 0; run < runs; ++run) {
        SdlMp3Player real(folder);
        EndTimingPlayer player(real);
        Services services{lesson, player, alerts, random, nav, folder};
        real.vbmp3_init();
        runEventLoop(200);  // the menu opened the device before this
        {
            TTest test(services);
            arm(real);
            const auto start = Clock::now();
            test.Command4->click();
            speakerCall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!waitHeard())
                return 1;
            speakerHeard.push_back(msSince(start, heardAt.load()));
        }
        QThread::msleep(100);
        real.vbmp3_close();
        arm(real);
        const auto start = Clock::now();
        auto byEar = std::make_unique<TTest>(services, true);
        shownCall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!byEar->byEar() || !waitHeard())
            return 1;
        shownHeard.push_back(msSince(start, heardAt.load()));
        QThread::msleep(100);
        byEar->Text1->setText(QStringLiteral("x"));
        byEar->Command1->click();
        if (!waitToldAndHeard(player))
            return 1;
        nextHeard.push_back(msSince(player.toldAt, heardAt.load()));
        byEar.reset();
        Mix_SetPostMix(nullptr, nullptr);
        real.vbmp3_free();
    }

    const double bufferMs = 1000.0 * SdlMp3Player::kBufferFrames / MIX_DEFAULT_FREQUENCY;
    std::printf("Click to sound through the player, SDL disk driver, median of %d runs (a fresh player each)\n"
                "device buffer %d frames = %.1f ms; to the speaker = to the driver + one buffer\n",
                runs, SdlMp3Player::kBufferFrames, bufferMs);
    std::printf("%-26s %12s %14s %14s\n", "", "our calls", "to the driver", "to the speaker");
    const auto row = [&](const char *name, const std::vector<double> &call, const std::vector<double> &heard) {
        std::printf("%-26s %10.2fms %12.2fms %12.2fms\n", name, median(call), median(heard), median(heard) + bufferMs);
    };
    row("word, device ready", wordCall, wordHeard);
    row("cue after a click", cueCall, cueHeard);
    row("play right after init", coldCall, coldHeard);
    row("quiz: Start, first word", startCall, startHeard);
    row("quiz: letter judged, cue", letterCall, letterHeard);
    row("test: speaker click", speakerCall, speakerHeard);
    row("by ear: word shown", shownCall, shownHeard);
    std::printf("%-26s %12s %12.2fms %12.2fms\n", "by ear: cue's end, word", "-", median(nextHeard),
                median(nextHeard) + bufferMs);
    return 0;
}

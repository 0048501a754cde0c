// Times the screen switch: from the menu's Start (the real button, clicked as
// a learner clicks it, so its real handler loads the lesson and asks the real
// switcher for the exercise) to the exercise window mapped on the X server,
// against a bare window of the same size and window flags shown from the same
// kind of event-loop turn (a zero timer queued from the click), in the same
// process and interleaved with it.
//
// The map is seen as startup_harness sees it: MapNotify on the root window,
// here read by a thread of its own on a separate X connection, so the moment
// is taken when the server's event arrives, not when the program's busy main
// thread would get round to it.
//
// Each mode runs in RUNS fresh processes (the program's own start, then the
// menu), so the first switch of a run, which finds the screen's fonts and
// picture not yet loaded, is a figure of its own; the switches each process
// makes after it give the second figure.
//
// Usage: bench_switch APP_DIR [RUNS] [LESSON]   (APP_DIR holds Data/ and MDA/;
//        LESSON is the menu's lesson option 1..22, 22 unless given)
//        bench_switch --mode CODE APP_DIR LATER LESSON   (one process, one mode)

#include "Median.h"
#include "WindowSize.h"
#include "app/App.h"
#include "screens/FileDlg1.h"
#include "frame/FormWindow.h"
#include "frame/Geometry.h"
#include "core/LessonFile.h"
#include "core/LessonState.h"
#include "core/MenuTables.h"
#include "core/Navigator.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QChildEvent>
#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QImageReader>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::int64_t nowNs(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double ms(std::int64_t ns)
{
    return double(ns) / 1e6;
}

// A moment: the monotonic clock and the main thread's CPU time so far. Wall
// time tells what the learner waits; CPU time tells how much of it was the
// program's own work rather than waiting for the X server or for a turn on a
// busy processor.
struct Mark {
    std::int64_t wall = 0;
    std::int64_t cpu = 0;
    static Mark now() { return {nowNs(), nowNs(CLOCK_THREAD_CPUTIME_ID)}; }
    explicit operator bool() const { return wall != 0; }
};

// Watches the root window on a connection of its own, on a thread of its own,
// and keeps the arrival time of the first top-level MapNotify after arm(),
// with the CPU time the main thread (the one that made the watcher) had used
// by then.
class MapWatcher {
public:
    MapWatcher()
    {
        pthread_getcpuclockid(pthread_self(), &mainCpuClock_);
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_)) {
            std::fprintf(stderr, "cannot open the X display in DISPLAY\n");
            std::exit(2);
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(conn_, root, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_request_check(conn_, cookie));
        if (pipe(stop_) != 0)
            std::exit(2);
        thread_ = std::thread([this] { run(); });
    }

    ~MapWatcher()
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(stop_[1], &byte, 1);
        thread_.join();
        close(stop_[0]);
        close(stop_[1]);
        xcb_disconnect(conn_);
    }

    void arm()
    {
        mappedAt_.store(0);
        armed_.store(true);
    }

    // Runs the program's event loop until the armed map is seen; its time,
    // or 0 after ten seconds without one.
    std::int64_t wait()
    {
        const std::int64_t deadline = nowNs() + 10'000'000'000LL;
        while (mappedAt_.load() == 0 && nowNs() < deadline) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
        armed_.store(false);
        return mappedAt_.load();
    }

    xcb_window_t window() const { return window_.load(); }
    std::int64_t mainCpuAtMap() const { return mainCpuAtMap_.load(); }

    void size(xcb_window_t window, int &width, int &height) { windowSize(conn_, window, width, height); }

private:
    void run()
    {
        pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(conn_)) {
                const std::int64_t at = nowNs();
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    auto *notify = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (!notify->override_redirect && armed_.load() && mappedAt_.load() == 0) {
                        window_.store(notify->window);
                        mainCpuAtMap_.store(nowNs(mainCpuClock_));
                        mappedAt_.store(at);
                    }
                }
                std::free(event);
            }
            if (xcb_connection_has_error(conn_))
                return;
            poll(fds, 2, -1);
            if (fds[1].revents)
                return;
        }
    }

    xcb_connection_t *conn_ = nullptr;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> armed_{false};
    std::atomic<std::int64_t> mappedAt_{0};
    std::atomic<xcb_window_t> window_{0};
    clockid_t mainCpuClock_ = CLOCK_THREAD_CPUTIME_ID;
    std::atomic<std::int64_t> mainCpuAtMap_{0};
};

// Lets whatever the last step left queued (painting, X events) run out.
void settleFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Marks, seen from outside the program's code: a screen's frame is done when
// its first child widget, the picture surface, is added (the background
// picture is decoded before that), and show() has polished the widgets and
// made the native window when the top-level's show event is sent (the map
// request follows).
class Spy final : public QObject {
public:
    Mark surfaceAdded;
    Mark shown;

    void reset() { surfaceAdded = shown = Mark(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && !surfaceAdded) {
            // Still being made: only its QWidget part exists yet.
            const QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                surfaceAdded = Mark::now();
        } else if (event->type() == QEvent::Show && !shown) {
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
                shown = Mark::now();
        }
        return false;
    }
};

const char *modeName(int modeCode)
{
    switch (modeCode) {
    case ModeCode::Practice:
        return "practice";
    case ModeCode::Test:
        return "test";
    case ModeCode::Flash:
        return "flash";
    case ModeCode::Quiz:
        return "quiz";
    case ModeCode::Game:
        return "game";
    }
    return "?";
}

const char *pictureOf(int modeCode)
{
    switch (modeCode) {
    case ModeCode::Practice:
        return ":/assets/practice_background.jpg";
    case ModeCode::Test:
        return ":/assets/test_background.jpg";
    case ModeCode::Flash:
        return ":/assets/flash_background.jpg";
    case ModeCode::Quiz:
        return ":/assets/quiz_background.jpg";
    case ModeCode::Game:
        return ":/assets/game_background.jpg";
    }
    return "";
}

// Not a mode: the child times the first use of the screens' faces instead.
constexpr int kFacesProbe = -1;

// One switch or one bare window: name=ms pairs.
using Sample = std::map<std::string, double>;

// The steps between successive marks, wall and CPU ("name.cpu"), and the
// whole from the first mark to the last.
Sample steps(const std::vector<std::pair<const char *, Mark>> &marks)
{
    Sample sample;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        const std::string name = marks[i].first;
        sample[name] = ms(marks[i].second.wall - marks[i - 1].second.wall);
        sample[name + ".cpu"] = ms(marks[i].second.cpu - marks[i - 1].second.cpu);
    }
    sample["total"] = ms(marks.back().second.wall - marks.front().second.wall);
    sample["total.cpu"] = ms(marks.back().second.cpu - marks.front().second.cpu);
    return sample;
}

int runMode(int modeCode, const QString &appDir, int runs, int lessonIndex, int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The program's own start (main.cpp).
    identifyApplication();
    installFontSubstitutions();
    installDefaultFont();

    MapWatcher watcher;
    Spy spy;
    application.installEventFilter(&spy);

    App app(appDir);
    // The registered screen, made by the registry's own factory, between two
    // marks.
    Mark factoryIn, factoryOut;
    const ScreenSwitcher::Factory registered = app.switcher().modeFactory(modeCode);
    if (!registered) {
        std::fprintf(stderr, "no screen is registered for mode %d\n", modeCode);
        return 1;
    }
    app.switcher().setModeFactory(modeCode, [&] {
        spy.reset();
        factoryIn = Mark::now();
        std::unique_ptr<QWidget> screen = registered();
        factoryOut = Mark::now();
        return screen;
    });

    watcher.arm();
    app.start();
    if (!watcher.wait()) {
        std::fprintf(stderr, "the menu was never mapped\n");
        return 1;
    }
    settleFor(100);

    if (modeCode == kFacesProbe) {
        // The first use of each face the screens add to the menu's, then a
        // second size of it: what a screen's first opening pays for its fonts.
        const auto time = [](Face face, double points, const QString &text) {
            const std::int64_t t = nowNs();
            QFontMetrics(layoutFont(face, points)).horizontalAdvance(text);
            return ms(nowNs() - t);
        };
        const QString japanese = QStringLiteral("残り秒　単語の練習");
        std::printf("faces.mincho_first=%.3f", time(Face::Mincho, 18, japanese));
        std::printf(" faces.mincho_next_size=%.3f", time(Face::Mincho, 24.6, japanese));
        std::printf(" faces.times_first=%.3f", time(Face::TimesNewRoman, 24.6, QStringLiteral("ABC")));
        std::printf(" faces.times_next_size=%.3f", time(Face::TimesNewRoman, 30, QStringLiteral("ABC")));
        std::printf(" faces.pmincho_new_size=%.3f\n", time(Face::PMincho, 45, japanese));
        std::fflush(stdout);
        app.player().vbmp3_free();
        return 0;
    }

    int modeOptionIndex = -1;
    for (int i = 0; i < kModeOptionCount; ++i) {
        if (modeOption(i)->modeCode == modeCode)
            modeOptionIndex = i;
    }

    Qt::WindowFlags flags;
    int width = 0, height = 0;
    QSize surfaceSize;
    std::vector<Sample> switches, bares;

    const auto timeSwitch = [&]() -> bool {
        auto *menu = dynamic_cast<FileDlg1 *>(app.switcher().current());
        if (!menu)
            return false;
        // Through the menu as a learner goes: the mode, "start", the lesson.
        menu->Option2[modeOptionIndex]->click();
        menu->Command4->click();
        menu->Option1[lessonIndex]->click();
        settleFor(30);

        spy.reset();
        factoryIn = factoryOut = Mark();
        Mark turnStart;
        watcher.arm();
        const Mark start = Mark::now();
        // Posted before the click, so it runs first in the turn that then
        // carries out the switch.
        QMetaObject::invokeMethod(
            &spy, [&] { turnStart = Mark::now(); }, Qt::QueuedConnection);
        // A message box would hold the click in its own loop: say so and end.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                std::fprintf(stderr, "Start opened a message box\n");
                box->close();
            }
        });
        guard.start(5000);
        menu->Command5->click();
        const Mark clicked = Mark::now();
        const Mark mapped{watcher.wait(), watcher.mainCpuAtMap()};
        QWidget *screen = app.switcher().current();
        if (!mapped || !factoryOut || !screen || !spy.surfaceAdded || !spy.shown) {
            std::fprintf(stderr, "the %s screen was not mapped\n", modeName(modeCode));
            return false;
        }
        flags = screen->windowFlags();
        if (auto *form = dynamic_cast<FormWindow *>(screen))
            surfaceSize = form->surface()->size();
        watcher.size(watcher.window(), width, height);
        switches.push_back(steps({{"", start},
                                  {"start_handler", clicked},
                                  {"to_next_turn", turnStart},
                                  {"menu_destroyed", factoryIn},
                                  {"frame_and_picture", spy.surfaceAdded},
                                  {"controls_and_load", factoryOut},
                                  {"show_polish_native", spy.shown},
                                  {"map_request_to_notify", mapped}}));
        settleFor(60);
        // Back to the menu as the return button goes.
        watcher.arm();
        app.player().vbmp3_free();
        app.switcher().showMenu();
        if (!watcher.wait())
            return false;
        settleFor(60);
        return true;
    };

    const auto timeBare = [&]() -> bool {
        std::unique_ptr<QWidget> bare;
        Mark turnStart, built;
        spy.reset();
        settleFor(30);
        watcher.arm();
        const Mark start = Mark::now();
        QTimer::singleShot(0, &spy, [&] {
            turnStart = Mark::now();
            bare = std::make_unique<QWidget>(nullptr, flags);
            bare->resize(width, height);
            built = Mark::now();
            bare->show();
        });
        const Mark mapped{watcher.wait(), watcher.mainCpuAtMap()};
        if (!mapped || !spy.shown)
            return false;
        bares.push_back(steps({{"", start},
                               {"to_next_turn", turnStart},
                               {"built", built},
                               {"show_polish_native", spy.shown},
                               {"map_request_to_notify", mapped}}));
        settleFor(60);
        bare.reset();
        settleFor(30);
        return true;
    };

    // The first switch goes first (it finds nothing loaded yet), then the two
    // take turns at going first.
    for (int run = 0; run <= runs; ++run) {
        const bool switchFirst = run % 2 == 0;
        if (!(switchFirst ? timeSwitch() : timeBare()) || !(switchFirst ? timeBare() : timeSwitch()))
            return 1;
    }

    // Uncached decodes of the screen's picture, whole and only the part its
    // surface shows, and the lesson load alone.
    std::vector<double> decode, visibleDecode, load;
    for (int run = 0; run < runs; ++run) {
        std::int64_t t = nowNs();
        QImageReader(QString::fromLatin1(pictureOf(modeCode))).read();
        decode.push_back(ms(nowNs() - t));
        t = nowNs();
        QImageReader part(QString::fromLatin1(pictureOf(modeCode)));
        part.setClipRect(QRect(QPoint(0, 0), part.size().boundedTo(surfaceSize)));
        part.read();
        visibleDecode.push_back(ms(nowNs() - t));
        LessonState scratch;
        scratch.LessonKey = lessonOption(lessonIndex)->key;
        t = nowNs();
        loadLesson(scratch, appDir + QStringLiteral("/Data/"));
        load.push_back(ms(nowNs() - t));
    }

    const auto print = [](const char *prefix, const Sample &sample) {
        for (const auto &[key, value] : sample)
            std::printf(" %s.%s=%.3f", prefix, key.c_str(), value);
    };
    std::printf("window=%dx%d", width, height);
    print("first_switch", switches.front());
    print("first_bare", bares.front());
    Sample medSwitch, medBare;
    for (const auto &[key, value] : switches.front()) {
        std::vector<double> all;
        for (std::size_t i = 1; i < switches.size(); ++i)
            all.push_back(switches[i].at(key));
        medSwitch[key] = median(all);
    }
    for (const auto &[key, value] : bares.front()) {
        std::vector<double> all;
        for (std::size_t i = 1; i < bares.size(); ++i)
            all.push_back(bares[i].at(key));
        medBare[key] = median(all);
    }
    print("later_switch", medSwitch);
    print("later_bare", medBare);
    std::printf(" picture_decode=%.3f picture_part_decode=%.3f lesson_load=%.3f\n", median(decode),
                median(visibleDecode), median(load));
    std::fflush(stdout);
    app.player().vbmp3_free();
    return 0;
}

// "name=value" words into a map of lists, so several children's figures
// gather under one name.
void collect(const std::string &text, std::map<std::string, std::vector<double>> &into)
{
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos)
            into[word.substr(0, eq)].push_back(std::atof(word.c_str() + eq + 1));
    }
}

// Runs one mode in a child process and returns what it printed.
std::string runChild(const char *self, int modeCode, const std::string &appDir, int runs, int lesson)
{
    int out[2];
    if (pipe(out) != 0)
        std::exit(2);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const std::string mode = std::to_string(modeCode), count = std::to_string(runs),
                          lessonText = std::to_string(lesson);
        execl(self, self, "--mode", mode.c_str(), appDir.c_str(), count.c_str(), lessonText.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc >= 6 && std::strcmp(argv[1], "--mode") == 0) {
        // The silent driver, as the other window figures are taken.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return runMode(std::atoi(argv[2]), QDir(QString::fromLocal8Bit(argv[3])).absolutePath(),
                       std::max(1, std::atoi(argv[4])), std::atoi(argv[5]) - 1, argc, argv);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s APP_DIR [RUNS] [LESSON]\n", argv[0]);
        return 2;
    }
    const std::string appDir = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const int lesson = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, kLessonOptionCount) : kLessonOptionCount;
    // Switches after the first, in each process.
    constexpr int kLaterSwitches = 3;

    std::printf("Start on the menu to the exercise window mapped (MapNotify), SDL_AUDIODRIVER=dummy, lesson N%d,\n"
                "against a bare window of the same size and flags shown from a zero timer queued at that moment.\n"
                "Median of %d fresh processes per mode: their first switch, and (in brackets) the median of the\n"
                "%d switches each makes after it, interleaved with as many bare windows.\n",
                lesson, runs, kLaterSwitches);
    std::printf("%-9s %8s %16s %16s %16s %16s\n", "mode", "window", "switch", "bare", "ours", "ours, CPU");
    std::vector<std::pair<int, std::map<std::string, std::vector<double>>>> results;
    for (const int mode : {ModeCode::Practice, ModeCode::Test, ModeCode::Flash, ModeCode::Quiz, ModeCode::Game}) {
        std::map<std::string, std::vector<double>> values;
        std::string window;
        for (int run = 0; run < runs; ++run) {
            const std::string text = runChild(argv[0], mode, appDir, kLaterSwitches, lesson);
            if (text.rfind("window=", 0) == 0)
                window = text.substr(7, text.find(' ') - 7);
            collect(text, values);
        }
        if (values["first_switch.total"].size() != std::size_t(runs)) {
            std::printf("%-9s (a run failed; its messages are on stderr)\n", modeName(mode));
            continue;
        }
        const auto v = [&](const std::string &key) { return median(values[key]); };
        const auto ours = [&](const std::string &prefix, const std::string &what) {
            std::vector<double> differences;
            for (int run = 0; run < runs; ++run)
                differences.push_back(values[prefix + "_switch." + what][run] - values[prefix + "_bare." + what][run]);
            return median(differences);
        };
        std::printf("%-9s %8s %7.1f (%6.1f) %7.1f (%6.1f) %7.1f (%6.1f) %7.1f (%6.1f)\n", modeName(mode),
                    window.c_str(), v("first_switch.total"), v("later_switch.total"), v("first_bare.total"),
                    v("later_bare.total"), ours("first", "total"), ours("later", "total"), ours("first", "total.cpu"),
                    ours("later", "total.cpu"));
        results.emplace_back(mode, std::move(values));
    }

    std::map<std::string, std::vector<double>> faces;
    for (int run = 0; run < runs; ++run)
        collect(runChild(argv[0], kFacesProbe, appDir, 1, lesson), faces);
    std::printf("\nFirst use of a face after the menu is up, median ms of %d fresh processes: Mincho %.1f (another\n"
                "size %.1f), Times New Roman %.1f (another size %.1f), P Mincho at a size the menu has not used %.1f\n",
                runs, median(faces["faces.mincho_first"]), median(faces["faces.mincho_next_size"]),
                median(faces["faces.times_first"]), median(faces["faces.times_next_size"]),
                median(faces["faces.pmincho_new_size"]));

    std::printf("\nWhere the time goes, median ms: wall / the main thread's CPU, the first switch and the later\n"
                "ones; the bare window's steps below each. Apart, each timed alone: the lesson load, and the\n"
                "uncached decode of the screen's picture, whole and only the part its surface shows.\n");
    std::printf("  %-28s %15s %15s\n", "step", "first", "later");
    const char *switchSteps[] = {"start_handler",     "to_next_turn",       "menu_destroyed",       "frame_and_picture",
                                 "controls_and_load", "show_polish_native", "map_request_to_notify"};
    const char *bareSteps[] = {"to_next_turn", "built", "show_polish_native", "map_request_to_notify"};
    for (auto &[mode, values] : results) {
        const auto row = [&values](const char *what, const std::string &step) {
            const auto v = [&](const std::string &key) { return median(values[key]); };
            std::printf("  %-28s %6.1f / %5.1f  %6.1f / %5.1f\n", (what + step).c_str(), v("first_switch." + step),
                        v("first_switch." + step + ".cpu"), v("later_switch." + step),
                        v("later_switch." + step + ".cpu"));
        };
        const auto bareRow = [&values](const std::string &step) {
            const auto v = [&](const std::string &key) { return median(values[key]); };
            std::printf("  %-28s %6.1f / %5.1f  %6.1f / %5.1f\n", ("bare " + step).c_str(), v("first_bare." + step),
                        v("first_bare." + step + ".cpu"), v("later_bare." + step), v("later_bare." + step + ".cpu"));
        };
        std::printf("%s:\n", modeName(mode));
        for (const char *step : switchSteps)
            row("", step);
        for (const char *step : bareSteps)
            bareRow(step);
        std::printf("  lesson load %.2f, picture decode %.2f whole, %.2f the part shown\n",
                    median(values["lesson_load"]), median(values["picture_decode"]),
                    median(values["picture_part_decode"]));
    }
    return 0;
}

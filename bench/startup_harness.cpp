// Times the start of the real program against a bare window of the same size,
// on the X display in DISPLAY (an Xvfb, no window manager).
//
// For every audio setting (SDL's silent driver forced, no driver forced) it
// starts the program, the bare window and the bare window showing a line of
// Japanese (the toolkit's floor for any window with text) in turn, RUNS
// times each, and takes from each start: fork to the first top-level window
// mapped (MapNotify on the root), and the resident memory half a second
// after that, when the program has settled. Then it starts the phase probe (startup_phases) the
// same number of times and prints the median of each phase it reports.
//
// Usage: startup_harness PROGRAM BARE_WINDOW PHASE_PROBE [RUNS]

#include "Median.h"
#include "RootWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Audio { Silent, Unforced };

struct Launch {
    double mappedMs = -1;
    long rssKb = 0;
    int width = 0;
    int height = 0;
    std::string output;  // what the child printed on stdout
};

void setAudio(Audio audio)
{
    if (audio == Audio::Silent)
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Starts argv, waits for its first window (when waitMap), lets it settle,
// measures it, ends it and collects what it printed.
Launch launch(RootWatch &display, const std::vector<std::string> &args, Audio audio, bool waitMap)
{
    Launch result;
    display.drain();
    int out[2];
    if (pipe(out) != 0)
        std::exit(2);
    const std::int64_t started = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // The children's warnings (no sound card, no runtime folder) would
        // bury the figures.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        close(quiet);
        setAudio(audio);
        unsetenv("QT_QPA_PLATFORM");
        setenv("WORDMILL_BENCH_T0", std::to_string(nowNs()).c_str(), 1);
        std::vector<char *> argv;
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (waitMap) {
        std::int64_t mapped = 0;
        xcb_window_t window = 0;
        if (display.waitForMap(started + 10'000'000'000LL, mapped, window)) {
            result.mappedMs = double(mapped - started) / 1e6;
            display.size(window, result.width, result.height);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        result.rssKb = residentKb(pid);
        kill(pid, SIGTERM);
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.output = text;
    return result;
}

// "name=value name=value" lines into a map of lists.
void collect(const std::string &text, std::map<std::string, std::vector<double>> &into, std::vector<std::string> &order)
{
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = word.substr(0, eq);
        if (!into.count(key))
            order.push_back(key);
        into[key].push_back(std::atof(word.c_str() + eq + 1));
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROGRAM BARE_WINDOW PHASE_PROBE [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::string bare = argv[2];
    const std::string probe = argv[3];
    const int runs = argc > 4 ? std::atoi(argv[4]) : 7;
    signal(SIGPIPE, SIG_IGN);
    RootWatch display;

    // One start of the program finds the size its menu window takes.
    const Launch first = launch(display, {program}, Audio::Silent, true);
    if (first.mappedMs < 0) {
        std::fprintf(stderr, "the program showed no window\n");
        return 1;
    }
    const std::string width = std::to_string(first.width);
    const std::string height = std::to_string(first.height);
    std::printf("Start to first window mapped, median of %d interleaved runs; window %sx%s\n", runs, width.c_str(),
                height.c_str());
    std::printf("%-26s %10s %10s %7s %9s %11s %7s | %10s %10s %9s %10s\n", "audio", "program", "bare", "ratio", "extra",
                "bare+text", "ratio", "RSS prog", "RSS bare", "extra", "bare+text");

    for (const Audio audio : {Audio::Silent, Audio::Unforced}) {
        // The program, the bare window and the bare window with text, in
        // turn; the order rotates so none always meets a warmer cache.
        const std::vector<std::vector<std::string>> starts{
            {program}, {bare, width, height}, {bare, width, height, "text"}};
        std::vector<std::vector<double>> ms(starts.size()), kb(starts.size());
        for (int run = 0; run < runs; ++run) {
            for (std::size_t turn = 0; turn < starts.size(); ++turn) {
                const std::size_t which = (turn + std::size_t(run)) % starts.size();
                const Launch got = launch(display, starts[which], audio, true);
                ms[which].push_back(got.mappedMs);
                kb[which].push_back(double(got.rssKb));
            }
        }
        const double p = median(ms[0]), b = median(ms[1]), t = median(ms[2]);
        const double pk = median(kb[0]), bk = median(kb[1]), tk = median(kb[2]);
        std::printf("%-26s %8.1fms %8.1fms %7.2f %+7.1fms %9.1fms %7.2f | %8.1fMB %8.1fMB %+7.1fMB %8.1fMB\n",
                    audio == Audio::Silent ? "SDL_AUDIODRIVER=dummy" : "no driver forced", p, b, p / b, p - b, t, p / t,
                    pk / 1024, bk / 1024, (pk - bk) / 1024, tk / 1024);
    }

    // The phases, each from the end of the one before; the bare window's
    // libraries and toolkit start-up as their baselines.
    for (const Audio audio : {Audio::Silent, Audio::Unforced}) {
        std::map<std::string, std::vector<double>> phases, basePhases;
        std::vector<std::string> order, baseOrder;
        for (int run = 0; run < runs; ++run) {
            collect(launch(display, {probe}, audio, true).output, phases, order);
            collect(launch(display, {bare, width, height}, audio, true).output, basePhases, baseOrder);
        }
        std::printf("\nPhases of the start (%s), median ms, wall and the main thread's CPU;\n"
                    "the bare window's in brackets\n",
                    audio == Audio::Silent ? "SDL_AUDIODRIVER=dummy" : "no driver forced");
        std::printf("  %-22s %9s %9s   %s\n", "phase", "wall", "CPU", "(bare wall / CPU)");
        for (const std::string &key : order) {
            if (key.size() > 4 && key.compare(key.size() - 4, 4, ".cpu") == 0)
                continue;
            const std::string cpu = key + ".cpu";
            if (phases.count(cpu))
                std::printf("  %-22s %9.1f %9.1f", key.c_str(), median(phases[key]), median(phases[cpu]));
            else  // a moment from the start of the process, not a phase
                std::printf("  %-22s %9.1f %9s", key.c_str(), median(phases[key]), "(moment)");
            if (basePhases.count(key))
                std::printf("   (%.1f / %.1f)", median(basePhases[key]), median(basePhases[cpu]));
            std::printf("\n");
        }
    }
    return 0;
}

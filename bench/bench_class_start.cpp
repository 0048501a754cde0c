// The start of the real program with a class roster in its record against
// the same start without one (and, when given, against another build of the
// program, such as the one before the learner's chooser), on the X display
// in DISPLAY (an Xvfb, no window manager). Each kind of start has a data
// folder of its own: a record holding only the account's default learner,
// and one holding a roster of 40 learners in two classes.
//
// Interleaved, RUNS starts of each kind:
// - stopped (SIGSTOP) the moment the first window is mapped: the files it
//   has mapped (/proc/PID/maps) and holds open (/proc/PID/fd) then, compared
//   between the kinds; its resident memory half a second after it goes on;
// - left to run: fork to the first window mapped, and with a roster the
//   chooser's first exposure after the menu's first exposure (the first
//   Expose event of each top-level window, and their MapNotify).
//
// Usage: bench_class_start PROGRAM [RUNS] [BASELINE_PROGRAM]

#include "FirstMap.h"
#include "Median.h"
#include "record/Learner.h"
#include "record/RecordStore.h"
#include "core/AppName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Kind {
    std::string label;
    std::string program;
    std::string home;
};

struct Timing {
    double mappedMs = -1;          // fork to the first window mapped
    double chooserExposedMs = -1;  // the menu's first exposure to the chooser's
    double chooserMappedMs = -1;   // the menu's map to the chooser's
    double chooserMainCpuMs = -1;  // the main thread's CPU time between the two exposures
    double chooserAllCpuMs = -1;   // every thread's
};

// CPU time a thread has run, in ns (its schedstat); 0 when it is gone.
std::int64_t threadCpuNs(pid_t pid, const std::string &task)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + task + "/schedstat");
    long long ns = 0;
    stat >> ns;
    return ns;
}

// The main thread's CPU time and every thread's, in ns. Unlike wall time,
// other work on the machine hardly moves them.
std::pair<std::int64_t, std::int64_t> cpuNs(pid_t pid)
{
    std::int64_t all = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all += threadCpuNs(pid, task.toStdString());
    return {threadCpuNs(pid, std::to_string(pid)), all};
}

Environment environmentOf(const Kind &kind)
{
    return {{"XDG_DATA_HOME", kind.home + "/data"}, {"XDG_CONFIG_HOME", kind.home + "/config"}};
}

Timing timeStart(RootWatch &display, const Kind &kind, bool chooser)
{
    Timing timing;
    display.drain();
    const std::int64_t started = nowNs();
    const pid_t pid = startProgram(kind.program, environmentOf(kind));
    const std::int64_t deadline = started + 10'000'000'000LL;
    std::map<xcb_window_t, std::int64_t> firstMap, firstExpose;
    std::map<xcb_window_t, std::pair<std::int64_t, std::int64_t>> cpuAt;
    std::vector<xcb_window_t> order;  // top-level windows by their first map
    RootWatch::Seen seen = RootWatch::Seen::Mapped;
    std::int64_t at = 0;
    xcb_window_t window = 0;
    while (display.next(deadline, true, seen, at, window)) {
        if (seen == RootWatch::Seen::Mapped && !firstMap.count(window)) {
            firstMap[window] = at;
            order.push_back(window);
        }
        if (seen == RootWatch::Seen::Exposed && !firstExpose.count(window)) {
            firstExpose[window] = at;
            cpuAt[window] = cpuNs(pid);
        }
        if (!chooser && !order.empty())
            break;
        if (order.size() >= 2 && firstExpose.count(order[1]))
            break;
    }
    if (!order.empty())
        timing.mappedMs = double(firstMap[order[0]] - started) / 1e6;
    if (order.size() >= 2) {
        timing.chooserMappedMs = double(firstMap[order[1]] - firstMap[order[0]]) / 1e6;
        if (firstExpose.count(order[0]) && firstExpose.count(order[1])) {
            timing.chooserExposedMs = double(firstExpose[order[1]] - firstExpose[order[0]]) / 1e6;
            timing.chooserMainCpuMs = double(cpuAt[order[1]].first - cpuAt[order[0]].first) / 1e6;
            timing.chooserAllCpuMs = double(cpuAt[order[1]].second - cpuAt[order[0]].second) / 1e6;
        }
    }
    endProgram(pid);
    return timing;
}

// A record in home's data folder: the default learner alone, or with a
// roster of 40 learners in two classes.
bool makeRecord(const QString &home, bool roster)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    RecordStore store(defaultRecordPath(), QStringLiteral("bench-%1").arg(roster));
    if (store.open() != RecordStore::Opened::Ready)
        return false;
    for (int i = 0; roster && i < 40; ++i) {
        Learner learner;
        learner.grade = QStringLiteral("2");
        learner.className = QString::number(1 + i / 20);
        learner.number = 1 + i % 20;
        learner.name = QStringLiteral("生徒　%1").arg(i + 1);
        learner.kana = QStringLiteral("せいと　%1").arg(i + 1);
        if (!store.addLearner(learner))
            return false;
    }
    return true;
}

bool ownData(const std::string &file)
{
    // Each kind's own data folder: the same files under another name.
    return file.find("/wordmill-class-start-") != std::string::npos;
}

std::string shortened(const std::string &file, const std::string &home)
{
    return file.rfind(home, 0) == 0 ? "HOME" + file.substr(home.size()) : file;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [RUNS] [BASELINE_PROGRAM]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    nameApplication();
    const std::string program = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    const std::string baseline = argc > 3 ? argv[3] : std::string();
    signal(SIGPIPE, SIG_IGN);

    QTemporaryDir plainHome(QDir::tempPath() + QStringLiteral("/wordmill-class-start-XXXXXX"));
    QTemporaryDir rosterHome(QDir::tempPath() + QStringLiteral("/wordmill-class-start-XXXXXX"));
    if (!makeRecord(plainHome.path(), false) || !makeRecord(rosterHome.path(), true)) {
        std::fprintf(stderr, "cannot write the records\n");
        return 1;
    }
    std::vector<Kind> kinds{{"without a roster", program, plainHome.path().toStdString()},
                            {"with a roster", program, rosterHome.path().toStdString()}};
    if (!baseline.empty())
        kinds.push_back({"baseline, with a roster", baseline, rosterHome.path().toStdString()});
    RootWatch display;

    // The files, stopped at the first map, and the memory after; interleaved.
    std::vector<std::vector<Snapshot>> shots(kinds.size());
    std::vector<std::vector<Timing>> timings(kinds.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t turn = 0; turn < kinds.size(); ++turn) {
            const std::size_t which = (turn + std::size_t(run)) % kinds.size();
            pid_t pid = 0;
            shots[which].push_back(snapshotAtFirstMap(display, kinds[which].program, environmentOf(kinds[which]), pid));
            endProgram(pid);
            timings[which].push_back(timeStart(display, kinds[which], which == 1));
        }
    }

    std::printf("%d interleaved starts of each kind, SDL_AUDIODRIVER=dummy\n\n", runs);
    std::printf("%-26s %12s %7s %12s %9s %10s\n", "", "first map", "ratio", "RSS +0.5 s", "extra", "files");
    double firstMap = 0, firstRss = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::vector<double> mapped, rss, files;
        for (const Timing &timing : timings[k])
            if (timing.mappedMs >= 0)
                mapped.push_back(timing.mappedMs);
        for (const Snapshot &shot : shots[k])
            if (shot.ok) {
                rss.push_back(shot.rssKb);
                files.push_back(double(shot.mapped.size()));
            }
        if (k == 0) {
            firstMap = median(mapped);
            firstRss = median(rss);
        }
        // Against the start without a roster.
        std::printf("%-26s %10.1fms %7.2f %10.2fMB %+7.2fMB %10.0f\n", kinds[k].label.c_str(), median(mapped),
                    median(mapped) / firstMap, median(rss) / 1024, (median(rss) - firstRss) / 1024, median(files));
    }

    std::vector<double> exposed, mapped, mainCpu, allCpu;
    for (const Timing &timing : timings[1]) {
        if (timing.chooserExposedMs >= 0) {
            exposed.push_back(timing.chooserExposedMs);
            mainCpu.push_back(timing.chooserMainCpuMs);
            allCpu.push_back(timing.chooserAllCpuMs);
        }
        if (timing.chooserMappedMs >= 0)
            mapped.push_back(timing.chooserMappedMs);
    }
    std::sort(exposed.begin(), exposed.end());
    std::printf("\nThe chooser after the menu, median of %zu (least / most): first exposure to first exposure "
                "%.1f ms (%.1f / %.1f), map to map %.1f ms\n",
                exposed.size(), median(exposed), exposed.empty() ? 0 : exposed.front(),
                exposed.empty() ? 0 : exposed.back(), median(mapped));
    std::printf("  CPU time meanwhile, median: the main thread %.1f ms, every thread %.1f ms\n", median(mainCpu),
                median(allCpu));

    std::printf("\nAt the first map (the program stopped there), with a roster against:\n");
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (k == 1)
            continue;
        std::printf("  %s\n", kinds[k].label.c_str());
        printDifference("mapped", shots[1], shots[k], kinds[1].label, kinds[k].label, ownData);
        printDifference("open", shots[1], shots[k], kinds[1].label, kinds[k].label, ownData);
    }
    std::printf("\nOpen at the first map with a roster (median run):\n");
    for (const std::string &file : shots[1][shots[1].size() / 2].open)
        std::printf("    %s\n", shortened(file, kinds[1].home).c_str());
    return 0;
}

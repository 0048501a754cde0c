// The start of the real program with the school's server defined (the
// service "wordmill" in the file PGSERVICEFILE names) against the same start
// without it (PGSERVICEFILE naming a file that defines another service), on
// the X display in DISPLAY (an Xvfb, no window manager). Each kind has a
// data folder and a home of its own; a start of each, not counted, makes
// its record first.
//
// Interleaved, RUNS starts of each kind:
// - stopped (SIGSTOP) the moment the first window is mapped: the files it
//   has mapped and holds open then, compared between the kinds; fork to the
//   map; its resident memory half a second after it goes on;
// - 3 s after the map: its children (the sender, which only the start with
//   the service has), and the libraries the program itself has mapped then
//   (libpq belongs to the sender alone).
//
// Usage: bench_service_start PROGRAM [RUNS] [SERVICE_FILE]
// Without SERVICE_FILE the service names 127.0.0.1 at a port where nothing
// listens, so the sender starts and keeps trying.

#include "FirstMap.h"
#include "Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

struct Kind {
    std::string label;
    std::string home;
    std::string serviceFile;
};

struct Later {
    std::vector<pid_t> children;
    std::vector<std::string> childPrograms;  // each child's executable, "running" or its state
    std::set<std::string> libraries;         // shared libraries the program has mapped
    double childRssKb = 0;
};

Environment environmentOf(const Kind &kind)
{
    return {{"HOME", kind.home},
            {"XDG_DATA_HOME", kind.home + "/data"},
            {"XDG_CONFIG_HOME", kind.home + "/config"},
            {"PGSYSCONFDIR", kind.home + "/etc"},
            {"PGSERVICEFILE", kind.serviceFile}};
}

std::vector<pid_t> childrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + task.toStdString() + "/children");
        pid_t child = 0;
        while (list >> child)
            children.push_back(child);
    }
    return children;
}

// A process's state letter (R, S, Z…); 0 when it is gone.
char stateOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() ? 0 : line[paren + 2];
}

std::string executableOf(pid_t pid)
{
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, std::size_t(n)) : std::string("?");
}

std::set<std::string> librariesOf(pid_t pid)
{
    std::set<std::string> libraries;
    for (const std::string &file : mappedFiles(pid)) {
        if (file.find(".so") != std::string::npos)
            libraries.insert(file.substr(file.rfind('/') + 1));
    }
    return libraries;
}

// Ends the program, then waits for its children to go; a child still there
// after 3 s is ended by its id.
void endWithChildren(pid_t pid, const std::vector<pid_t> &children, int &leftOver)
{
    endProgram(pid);
    for (const pid_t child : children) {
        int waited = 0;
        while (stateOf(child) != 0 && stateOf(child) != 'Z' && waited < 3000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            waited += 20;
        }
        if (stateOf(child) != 0 && stateOf(child) != 'Z') {
            ++leftOver;
            kill(child, SIGKILL);
        }
    }
}

int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool ownData(const std::string &file)
{
    // Each kind's own data folder: the same files under another name.
    return file.find("/wordmill-service-start-") != std::string::npos;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [RUNS] [SERVICE_FILE]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const std::string program = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    signal(SIGPIPE, SIG_IGN);

    QTemporaryDir plainHome(QDir::tempPath() + QStringLiteral("/wordmill-service-start-XXXXXX"));
    QTemporaryDir serviceHome(QDir::tempPath() + QStringLiteral("/wordmill-service-start-XXXXXX"));
    for (const QTemporaryDir *home : {&plainHome, &serviceHome})
        QDir(home->path()).mkpath(QStringLiteral("etc"));
    const QString plainFile = plainHome.filePath(QStringLiteral("pg_service.conf"));
    QString serviceFile = serviceHome.filePath(QStringLiteral("pg_service.conf"));
    const int port = freePort();
    if (argc > 3)
        serviceFile = QFile::decodeName(argv[3]);
    if (!writeFile(plainFile, "[other]\nhost=127.0.0.1\nport=5432\ndbname=school\n")
        || (argc <= 3
            && !writeFile(serviceFile, QStringLiteral("[wordmill]\nhost=127.0.0.1\nport=%1\ndbname=school\nuser=room\n")
                                           .arg(port)
                                           .toUtf8()))) {
        std::fprintf(stderr, "cannot write the service files\n");
        return 1;
    }
    std::vector<Kind> kinds{{"without the service", plainHome.path().toStdString(), plainFile.toStdString()},
                            {"with the service", serviceHome.path().toStdString(), serviceFile.toStdString()}};
    RootWatch display;
    int leftOver = 0;

    // A first start of each makes its record; not counted.
    for (const Kind &kind : kinds) {
        pid_t pid = 0;
        snapshotAtFirstMap(display, program, environmentOf(kind), pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        endWithChildren(pid, childrenOf(pid), leftOver);
    }

    std::vector<std::vector<Snapshot>> shots(kinds.size());
    std::vector<std::vector<Later>> later(kinds.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t turn = 0; turn < kinds.size(); ++turn) {
            const std::size_t which = (turn + std::size_t(run)) % kinds.size();
            pid_t pid = 0;
            shots[which].push_back(snapshotAtFirstMap(display, program, environmentOf(kinds[which]), pid));
            // 3 s after the map: the snapshot waited 0.5 s of it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            Later seen;
            seen.children = childrenOf(pid);
            for (const pid_t child : seen.children) {
                const char state = stateOf(child);
                seen.childPrograms.push_back(executableOf(child) + (state == 'Z' ? " (ended)" : " (running)"));
                seen.childRssKb += double(residentKb(child));
            }
            seen.libraries = librariesOf(pid);
            later[which].push_back(seen);
            endWithChildren(pid, seen.children, leftOver);
        }
    }

    std::printf("%d interleaved starts of each kind, SDL_AUDIODRIVER=dummy; the service: %s\n\n", runs,
                argc > 3 ? argv[3] : ("127.0.0.1, port " + std::to_string(port) + ", where nothing listens").c_str());
    std::printf("%-22s %12s %18s %7s %12s %9s %7s\n", "", "first map", "(least / most)", "ratio", "RSS +0.5 s", "extra",
                "files");
    double firstMap = 0, firstRss = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::vector<double> mapped, rss, files;
        for (const Snapshot &shot : shots[k])
            if (shot.ok) {
                mapped.push_back(shot.mappedMs);
                rss.push_back(shot.rssKb);
                files.push_back(double(shot.mapped.size()));
            }
        std::sort(mapped.begin(), mapped.end());
        if (k == 0) {
            firstMap = median(mapped);
            firstRss = median(rss);
        }
        std::printf("%-22s %10.1fms %8.1f / %6.1f %7.2f %10.2fMB %+7.2fMB %7.0f   (n=%zu)\n", kinds[k].label.c_str(),
                    median(mapped), mapped.empty() ? 0 : mapped.front(), mapped.empty() ? 0 : mapped.back(),
                    median(mapped) / firstMap, median(rss) / 1024, (median(rss) - firstRss) / 1024, median(files),
                    mapped.size());
    }

    std::printf("\nAt the first map (the program stopped there), with the service against without:\n");
    printDifference("mapped", shots[1], shots[0], kinds[1].label, kinds[0].label, ownData);
    printDifference("open", shots[1], shots[0], kinds[1].label, kinds[0].label, ownData);

    std::printf("\n3 s after the first map:\n");
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::map<std::string, int> children;
        std::vector<double> childRss;
        int withLibpq = 0;
        for (const Later &seen : later[k]) {
            for (const std::string &child : seen.childPrograms)
                ++children[child];
            if (!seen.children.empty())
                childRss.push_back(seen.childRssKb);
            withLibpq += std::any_of(seen.libraries.begin(), seen.libraries.end(),
                                     [](const std::string &library) { return library.rfind("libpq", 0) == 0; });
        }
        std::printf("  %s: children", kinds[k].label.c_str());
        if (children.empty())
            std::printf(" none in any run");
        for (const auto &[child, count] : children)
            std::printf(" %s in %d of %zu runs;", child.c_str(), count, later[k].size());
        if (!childRss.empty())
            std::printf(" their RSS %.2f MB (median)", median(childRss) / 1024);
        std::printf("\n    libpq in the program's own maps in %d of %zu runs\n", withLibpq, later[k].size());
    }
    // The libraries the program has mapped by then, and how the kinds differ.
    std::map<std::string, int> withService, without;
    for (const Later &seen : later[1])
        for (const std::string &library : seen.libraries)
            ++withService[library];
    for (const Later &seen : later[0])
        for (const std::string &library : seen.libraries)
            ++without[library];
    std::printf("  libraries the program has mapped (with the service, median run, %zu):",
                later[1][later[1].size() / 2].libraries.size());
    for (const std::string &library : later[1][later[1].size() / 2].libraries)
        std::printf(" %s", library.c_str());
    std::printf("\n");
    int differ = 0;
    for (const auto &[library, count] : withService)
        if (!without.count(library)) {
            std::printf("    only with the service (%d of %d runs): %s\n", count, runs, library.c_str());
            ++differ;
        }
    for (const auto &[library, count] : without)
        if (!withService.count(library)) {
            std::printf("    only without the service (%d of %d runs): %s\n", count, runs, library.c_str());
            ++differ;
        }
    if (!differ)
        std::printf("    the same libraries in every run of both\n");
    if (leftOver)
        std::printf("\n%d children were still running 3 s after the program ended, and were ended\n", leftOver);
    return 0;
}

#pragma once
// The program as the start-up benches look at it from outside: started
// quietly with an environment of its own, stopped (SIGSTOP) the moment its
// first window is mapped to see the files it has mapped (/proc/PID/maps)
// and holds open (/proc/PID/fd), its resident memory half a second later,
// and what two kinds of start differ in.

#include "RootWatch.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

struct Snapshot {
    std::set<std::string> mapped;  // files mapped
    std::set<std::string> open;    // files held open, pipes and sockets by kind
    double mappedMs = -1;          // fork to the first window mapped
    double rssKb = 0;              // half a second after the map
    bool ok = false;
};

// Variables set for the program, on top of the bench's own environment.
using Environment = std::vector<std::pair<std::string, std::string>>;

inline std::set<std::string> mappedFiles(pid_t pid)
{
    std::set<std::string> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos)
            files.insert(line.substr(slash));
    }
    return files;
}

inline std::set<std::string> openFiles(pid_t pid)
{
    std::set<std::string> files;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR *fds = opendir(folder.c_str());
    if (!fds)
        return files;
    while (const dirent *entry = readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[4096];
        const std::string link = folder + '/' + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        std::string what(target, std::size_t(n));
        // A pipe or socket by its kind: their inode numbers differ from run to run.
        if (const auto bracket = what.find(":[");
            bracket != std::string::npos && what[0] != '/' && what.rfind("anon_inode", 0) != 0)
            what = what.substr(0, bracket);
        files.insert(what);
    }
    closedir(fds);
    return files;
}

// The program with the silent audio driver, its output thrown away, on
// the bench's display.
inline pid_t startProgram(const std::string &program, const Environment &environment)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        close(quiet);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("QT_QPA_PLATFORM");
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

inline void endProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Starts the program and stops it at its first map to look; it goes on
// afterwards and is left running (pid) for the caller to end.
inline Snapshot snapshotAtFirstMap(RootWatch &display, const std::string &program, const Environment &environment,
                                   pid_t &pid)
{
    Snapshot shot;
    display.drain();
    const std::int64_t started = nowNs();
    pid = startProgram(program, environment);
    std::int64_t mapped = 0;
    xcb_window_t window = 0;
    if (display.waitForMap(started + 10'000'000'000LL, mapped, window)) {
        kill(pid, SIGSTOP);
        shot.mappedMs = double(mapped - started) / 1e6;
        shot.mapped = mappedFiles(pid);
        shot.open = openFiles(pid);
        shot.ok = true;
        kill(pid, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shot.rssKb = double(residentKb(pid));
    }
    return shot;
}

// The files of one kind of start against another's: in every run of one and
// in no run of the other is new for certain; in some runs only, a race with
// the threads that start at the first map. withLabel, againstLabel: the
// kinds as the lines name them ("only with a roster").
inline void printDifference(const char *what, const std::vector<Snapshot> &with, const std::vector<Snapshot> &against,
                            const std::string &withLabel, const std::string &againstLabel,
                            bool (*ignored)(const std::string &))
{
    const bool maps = what[0] == 'm';
    std::map<std::string, int> countWith, countAgainst;
    for (const Snapshot &shot : with)
        for (const std::string &file : maps ? shot.mapped : shot.open)
            ++countWith[file];
    for (const Snapshot &shot : against)
        for (const std::string &file : maps ? shot.mapped : shot.open)
            ++countAgainst[file];
    int shown = 0;
    for (const auto &[file, count] : countWith) {
        if (countAgainst.count(file) || ignored(file))
            continue;
        std::printf("    %s only %s (%d of %zu runs): %s\n", what, withLabel.c_str(), count, with.size(), file.c_str());
        ++shown;
    }
    for (const auto &[file, count] : countAgainst) {
        if (countWith.count(file) || ignored(file))
            continue;
        std::printf("    %s only %s (%d of %zu runs): %s\n", what, againstLabel.c_str(), count, against.size(),
                    file.c_str());
        ++shown;
    }
    if (!shown)
        std::printf("    %s: the same files in every run of both\n", what);
}

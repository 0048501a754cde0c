#pragma once
// Milliseconds of each start-up phase, for the start-up harness. The harness
// puts the monotonic clock (ns) just before exec into WORDMILL_BENCH_T0, so
// the first phase is the time the dynamic loader takes before main(). Each
// phase is given twice: wall time, and the main thread's CPU time
// ("name.cpu"), which a busy machine disturbs far less.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

class PhaseClock {
public:
    PhaseClock()
    {
        const char *t0 = std::getenv("WORDMILL_BENCH_T0");
        start_ = last_ = t0 ? std::atoll(t0) : now();
        lastCpu_ = 0;  // the process's CPU time counts from exec
    }

    // Closes the phase that ran since the last mark.
    void mark(const char *name)
    {
        const long long t = now();
        const long long cpu = now(CLOCK_THREAD_CPUTIME_ID);
        line_ += std::string(line_.empty() ? "" : " ") + name + "=" + std::to_string(double(t - last_) / 1e6) + " "
                 + name + ".cpu=" + std::to_string(double(cpu - lastCpu_) / 1e6);
        last_ = t;
        lastCpu_ = cpu;
    }

    // A moment rather than a phase: milliseconds from the start of the
    // process until now, given as "name=ms" with no CPU time. Closes no phase.
    void moment(const char *name)
    {
        line_ += std::string(line_.empty() ? "" : " ") + name + "=" + std::to_string(double(now() - start_) / 1e6);
    }

    // One line of name=ms pairs on stdout, flushed at once: the harness ends
    // the process with a signal.
    void print() const
    {
        std::printf("%s\n", line_.c_str());
        std::fflush(stdout);
    }

private:
    static long long now(clockid_t clock = CLOCK_MONOTONIC)
    {
        timespec ts{};
        clock_gettime(clock, &ts);
        return (long long)ts.tv_sec * 1000000000 + ts.tv_nsec;
    }

    long long start_;
    long long last_;
    long long lastCpu_;
    std::string line_;
};

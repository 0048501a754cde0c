#pragma once
// Milliseconds of each start-up phase, for the start-up harness. The harness
// puts the monotonic clock (ns) just before exec into WORDMILL_BENCH_T0, so
// the first phase is the time the dynamic loader takes before main().

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

class PhaseClock {
public:
    PhaseClock()
    {
        const char *t0 = std::getenv("WORDMILL_BENCH_T0");
        last_ = t0 ? std::atoll(t0) : now();
    }

    // Closes the phase that ran since the last mark.
    void mark(const char *name)
    {
        const long long t = now();
        line_ += std::string(line_.empty() ? "" : " ") + name + "=" + std::to_string(double(t - last_) / 1e6);
        last_ = t;
    }

    // One line of name=ms pairs on stdout, flushed at once: the harness ends
    // the process with a signal.
    void print() const
    {
        std::printf("%s\n", line_.c_str());
        std::fflush(stdout);
    }

private:
    static long long now()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return (long long)ts.tv_sec * 1000000000 + ts.tv_nsec;
    }

    long long last_;
    std::string line_;
};

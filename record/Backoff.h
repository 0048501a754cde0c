#pragma once
// The pauses between tries at something outside that keeps failing: each
// twice the one before, from the first to the cap (a minute, unless a test
// gives shorter ones); a success starts over from the first.

class Backoff {
public:
    static constexpr int kFirstMs = 1000;
    static constexpr int kCapMs = 60'000;

    explicit Backoff(int firstMs = kFirstMs, int capMs = kCapMs)
        : first_(firstMs > 0 ? firstMs : 1),
          cap_(capMs > first_ ? capMs : first_)
    {}

    // The pause before the next try.
    int next()
    {
        const int pause = next_;
        next_ = next_ > cap_ / 2 ? cap_ : next_ * 2;
        return pause;
    }
    void reset() { next_ = first_; }
    int cap() const { return cap_; }

private:
    int first_;
    int cap_;
    int next_ = first_;
};

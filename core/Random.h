#pragma once
// The one source of randomness: the word shuffle and the positions the quiz
// and the game pick all draw from it. Tests replace it to fix every draw.

#include <cstdint>
#include <functional>
#include <random>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    // A uniform single-precision value with 0 <= r < 1; never 1.0.
    virtual float next() = 0;
};

class ClockRandom final : public RandomSource {
public:
    using SeedSource = std::function<std::uint32_t()>;
    // Without a seed source the seed comes from the steady clock.
    explicit ClockRandom(SeedSource seedSource = {});

    void seedFromClock() override;
    float next() override;

private:
    SeedSource seedSource_;
    std::mt19937 engine_;
};

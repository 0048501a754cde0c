#include "core/Random.h"

#include <chrono>

ClockRandom::ClockRandom(SeedSource seedSource) : seedSource_(std::move(seedSource))
{
    seedFromClock();
}

void ClockRandom::seedFromClock()
{
    if (seedSource_) {
        engine_.seed(seedSource_());
        return;
    }
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    engine_.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

float ClockRandom::next()
{
    // 24 random bits scaled by 2^-24 are exact floats in [0, 1 - 2^-24]:
    // unlike uniform_real_distribution<float>, this can never yield 1.0.
    const std::uint32_t bits = engine_() >> 8;
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

#pragma once
// The middle of a set of timings (the mean of the two middle ones for an
// even count, 0 for none): what every benchmark here reports, since one
// slow run on a shared machine would drag a mean along.

#include <algorithm>
#include <cmath>
#include <vector>

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value p percent of the values do not exceed (nearest rank; 0 for
// none): with fewer than 100 values the 99th is the largest.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

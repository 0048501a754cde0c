#pragma once
// The middle of a set of timings (the mean of the two middle ones for an
// even count, 0 for none): what every benchmark here reports, since one
// slow run on a shared machine would drag a mean along.

#include <algorithm>
#include <vector>

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/*
 * Pure lookups for the flash cards: the timer interval for each speed option and font sizes from
 * character counts.
 */
#include "screens/FlashRules.h"

#include <QList>

#include <array>

namespace FlashRules {

namespace {

constexpr std::array<int, kSpeedOptions> kIntervals{1500, 2500, 4000};

}  // namespace

int intervalFor(int option)
{
    if (option < 0 || option >= kSpeedOptions)
        return 0;
    return kIntervals[static_cast<std::size_t>(option)];
}

int characterCount(const QString &text)
{
    // Counts code points, so a character stored as a surrogate pair counts once.
    return static_cast<int>(text.toUcs4().size());
}

double meaningFontSize(int characters)
{
    if (characters <= 10)
        return 45;
    if (characters <= 14)
        return 30;
    return 26;
}

double wordFontSize(int characters)
{
    if (characters <= 9)
        return 90;
    if (characters <= 13)
        return 70;
    if (characters <= 16)
        return 60;
    if (characters <= 19)
        return 50;
    return 40;
}

}  // namespace FlashRules

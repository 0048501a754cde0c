#include "screens/TestRules.h"

#include "screens/Verdict.h"
#include "core/NumberText.h"

#include <array>

namespace TestRules {

namespace {

constexpr int kFirstColumnLeft = 4920;
constexpr int kSecondColumnLeft = 7080;
constexpr int kSecondColumnFirst = 28;
constexpr int kRowPitch = 240;
// Slots 0..10 keep the rows they were first laid out on; from slot 11 the
// first column runs on at the even pitch.
constexpr std::array<int, 11> kUnevenTops{0, 270, 555, 840, 1125, 1410, 1710, 1995, 2280, 2565, 2850};
constexpr int kEvenFirst = 11;
constexpr int kEvenTop = 3120;

}  // namespace

bool isRightAnswer(const QString &typed, const QString &spelling)
{
    return typed == spelling;
}

QString questionNumber(int wordIndex)
{
    return numberText(wordIndex) + QLatin1Char(')');
}

QString resultCaption(bool right, const QString &spelling)
{
    return (right ? QStringLiteral("〇  ") : QStringLiteral("×  ")) + spelling;
}

std::optional<QPoint> resultSlotTwips(int slot)
{
    if (slot < 0 || slot >= kResultSlots)
        return std::nullopt;
    if (slot >= kSecondColumnFirst)
        return QPoint(kSecondColumnLeft, kRowPitch * (slot - kSecondColumnFirst));
    if (slot >= kEvenFirst)
        return QPoint(kFirstColumnLeft, kEvenTop + kRowPitch * (slot - kEvenFirst));
    return QPoint(kFirstColumnLeft, kUnevenTops[static_cast<std::size_t>(slot)]);
}

int testScore(int correctCount, int wordCount)
{
    // The same whole percentage as the verdict of the timed games.
    return verdictScore(correctCount, wordCount);
}

QString scoreMessage(int score)
{
    return QStringLiteral("あなたの点数は ") + QChar(u'\r') + numberText(score) + QStringLiteral(" 点です");
}

QString sevenHint()
{
    return QStringLiteral(" ' はShiftキーと７を同時に押してください！");
}

}  // namespace TestRules

/*
 * Helpers behind word practice that need no widgets. judgeEntry compares what is typed with the
 * spelling, wordNumberText labels a word by its number, listSlotFor maps a 1-based word onto the
 * visited-word list, and listSlotRect turns that slot into a rectangle through twipsRect.
 */
#include "screens/PracticeRules.h"

#include "frame/Geometry.h"
#include "core/NumberText.h"

namespace PracticeRules {

namespace {
constexpr int kFirstColumnLeft = 5520;
constexpr int kSecondColumnLeft = 7560;
constexpr int kRowPitch = 240;  // less than the height: neighbouring rows overlap
constexpr int kSlotWidth = 1980;
constexpr int kSlotHeight = 300;
}  // namespace

Entry judgeEntry(const QString &typed, const QString &spelling)
{
    if (!typed.isEmpty() && typed == spelling)
        return Entry::Copied;
    // Overlong needs at least two extra characters. With a 5-letter spelling, 6 typed gives 5 > 5,
    // which is false, so it stays Open; 7 typed gives 6 > 5 and is wiped.
    if (typed.size() - 1 > spelling.size())
        return Entry::Overlong;
    return Entry::Open;
}

QString wordNumberText(int wordIndex)
{
    return numberText(wordIndex) + QLatin1Char(')');
}

int listSlotFor(int wordIndex)
{
    const int slot = wordIndex - 1;
    return slot >= 0 && slot < kListSlots ? slot : -1;
}

QRect listSlotRect(int slot)
{
    if (slot < 0 || slot >= kListSlots)
        return {};
    const int column = slot / kListRows;
    const int row = slot % kListRows;
    // Slots fill the first column top to bottom and then the second. Slot 30 gives column 1 and
    // row 1, so left 7560 and top 240.
    return twipsRect(column == 0 ? kFirstColumnLeft : kSecondColumnLeft, kRowPitch * row, kSlotWidth, kSlotHeight);
}

}  // namespace PracticeRules

/*
 * Pure rules for the find-the-mistake game. A wrong letter is chosen from a random draw and
 * written over one position of the spelling. A word's letters are laid out as an evenly gapped run
 * with click boxes that meet. A click is resolved to the label nearest its centre among those
 * containing it.
 */
#include "screens/GameRules.h"

#include "core/LessonState.h"

#include <algorithm>
#include <array>
#include <limits>

namespace GameRules {

namespace {

constexpr std::array<int, kLetterLabels> kLetterLefts{12,   492,  972,  1452, 1932, 2472, 2952, 3372,
                                                      3852, 4332, 4812, 5292, 5772, 6252, 6732};

constexpr char16_t kFirstLetter = u'a';  // code 97
constexpr char16_t kLastLetter = u'z';   // code 122

}  // namespace

bool fitsLetterLabels(const QString &spelling)
{
    return spelling.size() <= kLetterLabels;
}

int letterLeftTwips(int index)
{
    if (index < 0 || index >= kLetterLabels)
        return -1;
    return kLetterLefts[static_cast<std::size_t>(index)];
}

QChar wrongLetter(QChar replaced, float r)
{
    // drawIndex gives Int(26 × r) + 1, so the letter number is one less.
    int code = kFirstLetter + drawIndex(26, r) - 1;
    // For example, with r = 0.5, drawIndex gives 14 and the code is 110 (n). If n is the replaced
    // letter, it moves to 112 (p). Upper-case letters never match, so they never shift it.
    if (code == replaced.unicode())
        code += 2;
    // Reached only after the +2 step. For example, replaced y with a draw of y gives 123, then 115
    // (s); replaced z gives 124, then 116 (t).
    if (code > kLastLetter)
        code -= 8;
    return QChar(static_cast<char16_t>(code));
}

Planting plantMistake(const QString &spelling, float positionDraw, float letterDraw)
{
    Planting planting;
    planting.position = letterPosition(spelling, positionDraw);
    // An empty word plants nothing and leaves the letter null.
    if (planting.position == 0)
        return planting;
    planting.letter = wrongLetter(spelling.at(planting.position - 1), letterDraw);
    return planting;
}

QString plantedWord(const QString &spelling, const Planting &planting)
{
    QString word = spelling;
    // A position outside the word, including 0, leaves the spelling as it is.
    if (planting.position >= 1 && planting.position <= word.size())
        word[planting.position - 1] = planting.letter;
    return word;
}

QVector<LetterPlace> layOutWord(const QVector<Ink> &inks, int runLeft, int runRight, int gap)
{
    QVector<LetterPlace> places;
    if (inks.isEmpty())
        return places;
    int inkTotal = 0;
    for (const Ink &ink : inks)
        inkTotal += ink.width;
    const int gaps = static_cast<int>(inks.size()) - 1;
    // For example, three inks of 20 with runLeft 0, runRight 70 and gap 8 give 76 > 70, so gap
    // becomes 10 / 2 = 5. With runRight 50 the quotient is negative, so the gap drops to 1.
    if (gaps > 0 && runLeft + inkTotal + gaps * gap > runRight)
        gap = std::max(1, (runRight - runLeft - inkTotal) / gaps);
    const int before = gap / 2;
    // For example, gap 5 splits into 2 before and 3 after. A box ends at x + width + 3, which is
    // exactly where the next box starts.
    const int after = gap - before;

    places.reserve(inks.size());
    int x = runLeft;
    for (const Ink &ink : inks) {
        LetterPlace place;
        place.inkLeft = x;
        // The pen is set back by the ink's offset, so the ink itself starts at x.
        place.pen = x - ink.left;
        place.boxLeft = x - before;
        place.boxWidth = before + ink.width + after;
        places.push_back(place);
        x += ink.width + gap;
    }
    return places;
}

int labelAt(const QVector<QRect> &labels, QPoint point)
{
    int best = -1;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int i = 0; i < labels.size(); ++i) {
        const QRect &rect = labels[i];
        // A null rectangle stands for a hidden label and never matches.
        if (rect.isNull() || !rect.contains(point))
            continue;
        const QPoint offset = point - rect.center();
        // Squared distance in 64 bits, so large offsets cannot overflow an int product.
        const long long distance =
            static_cast<long long>(offset.x()) * offset.x() + static_cast<long long>(offset.y()) * offset.y();
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace GameRules

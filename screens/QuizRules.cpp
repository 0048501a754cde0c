/*
 * Helpers for the missing-letters quiz that need no widgets: the word's font size by length,
 * judging a pressed letter, and button letters and captions.
 */
#include "screens/QuizRules.h"

namespace QuizRules {

double wordFontSize(int length)
{
    if (length <= 8)
        return 85;
    // Longer words get smaller type. A 12-character word passes the first two tests and gets 60
    // points.
    if (length <= 11)
        return 75;
    if (length <= 13)
        return 60;
    if (length <= 17)
        return 50;
    return 40;
}

bool isRightLetter(const QString &pressed, const QString &hidden)
{
    if (pressed.isEmpty())
        return false;
    if (pressed == hidden)
        return true;
    // Only first characters are compared here. A hidden "A" (65) plus 32 is 97, the code of a
    // pressed "a", so it counts as right.
    return !hidden.isEmpty() && hidden.at(0).unicode() + 32 == pressed.at(0).unicode();
}

QString letterFor(int index)
{
    if (index < 0 || index >= kLetterButtons)
        return {};
    return QString(QChar(u'a' + index));
}

QString captionFor(int index)
{
    return letterFor(index).toUpper();
}

}  // namespace QuizRules

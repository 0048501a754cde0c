#include "screens/QuizRules.h"

#include "shell/LessonState.h"

#include <algorithm>

namespace QuizRules {

QStringList letterSlots(const QString &word)
{
    QStringList cells(std::max<qsizetype>(kMinLetterSlots, word.size() + 1));
    for (qsizetype k = 0; k < word.size(); ++k)
        cells[k + 1] = word.at(k);
    return cells;
}

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Slot k of the word; slot 0 is always empty.
QChar slotAt(const QString &word, int position)
{
    return position >= 1 ? word.at(position - 1) : QChar();
}

} // namespace

int hiddenPosition(const QString &word, float r)
{
    const int n = static_cast<int>(word.size());
    if (n == 0)
        return 0;
    int position = drawIndex(n, r);

    // Each test once, each on the position the one before left.
    if (slotAt(word, position) == u'\'')
        --position;
    if (slotAt(word, position) == u' ')
        --position;
    if (slotAt(word, position) == u'-')
        --position;

    if (position == 0) {
        const auto letter = std::find_if(word.cbegin(), word.cend(), isAsciiLetter);
        position = letter == word.cend() ? 1 : static_cast<int>(letter - word.cbegin()) + 1;
    }
    return position;
}

double wordFontSize(int length)
{
    if (length <= 8)
        return 85;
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

} // namespace QuizRules

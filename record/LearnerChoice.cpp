#include "record/LearnerChoice.h"

#include <QList>

#include <algorithm>
#include <map>

namespace {

// The digit a key stands for, full-width ones as half-width; a null
// character for anything else.
QChar halfWidthDigit(QChar key)
{
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9'))
        return key;
    if (key.unicode() >= 0xFF10 && key.unicode() <= 0xFF19)
        return QChar(u'0' + (key.unicode() - 0xFF10));
    return {};
}

bool onlyDigits(const QString &text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return !halfWidthDigit(c).isNull(); });
}

// A character as texts are ordered by: katakana as hiragana (the ふりがな
// may be written in either), full-width letters and digits as half-width.
char32_t folded(char32_t c)
{
    if (c >= 0x30A1 && c <= 0x30F6)
        return c - 0x60;
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    return c;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Texts in their characters' order, kana in the order of the kana table
// (a voiced kana right after its plain one), runs of digits by their value
// ("2組" before "10組"); empty texts last. No collation library is loaded
// for it: the chooser opens at the start.
int compareTexts(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return int(a.isEmpty()) - int(b.isEmpty());
    const QList<uint> x = a.toUcs4(), y = b.toUcs4();
    const auto at = [](const QList<uint> &text, qsizetype i) { return folded(char32_t(text[i])); };
    qsizetype i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (isDigit(at(x, i)) && isDigit(at(y, j))) {
            // Two runs of digits by value: fewer digits (leading zeros
            // aside) is less, else the first digit that differs.
            qsizetype endX = i, endY = j;
            while (endX < x.size() && isDigit(at(x, endX)))
                ++endX;
            while (endY < y.size() && isDigit(at(y, endY)))
                ++endY;
            while (i + 1 < endX && at(x, i) == U'0')
                ++i;
            while (j + 1 < endY && at(y, j) == U'0')
                ++j;
            if (endX - i != endY - j)
                return endX - i < endY - j ? -1 : 1;
            for (; i < endX; ++i, ++j) {
                if (at(x, i) != at(y, j))
                    return at(x, i) < at(y, j) ? -1 : 1;
            }
            continue;
        }
        if (at(x, i) != at(y, j))
            return at(x, i) < at(y, j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < x.size() || j < y.size())
        return i < x.size() ? 1 : -1;
    // Alike once folded: the texts as written decide, so the order is total.
    return QString::compare(a, b);
}

int findNumber(const std::vector<Learner> &learners, const QString &digits)
{
    if (digits.isEmpty())
        return -1;
    const int wanted = digits.toInt();
    for (std::size_t i = 0; i < learners.size(); ++i) {
        if (learners[i].number > 0 && learners[i].number == wanted)
            return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < learners.size(); ++i) {
        if (learners[i].number > 0 && QString::number(learners[i].number).startsWith(digits))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

QString classLabel(const QString &grade, const QString &className)
{
    const QString room = onlyDigits(className) ? className + QStringLiteral("組") : className;
    if (grade.isEmpty() || className.contains(u'年'))
        return room;
    const QString year = onlyDigits(grade) ? grade + QStringLiteral("年") : grade;
    return room.isEmpty() ? year : year + QLatin1Char(' ') + room;
}

bool offeredBefore(const Learner &a, const Learner &b)
{
    if ((a.number > 0) != (b.number > 0))
        return a.number > 0;
    if (a.number != b.number)
        return a.number < b.number;
    if (const int kana = compareTexts(a.kana, b.kana))
        return kana < 0;
    if (const int name = compareTexts(a.name, b.name))
        return name < 0;
    return a.id < b.id;
}

std::vector<ClassToChoose> classesToChoose(const std::vector<Learner> &learners)
{
    std::vector<ClassToChoose> classes;
    std::map<std::pair<QString, QString>, std::size_t> indexOf;
    for (const Learner &learner : learners) {
        if (learner.isDefault || learner.hidden || learner.isOtherAccount())
            continue;
        const auto key = std::pair(learner.grade, learner.className);
        auto found = indexOf.find(key);
        if (found == indexOf.end()) {
            found = indexOf.emplace(key, classes.size()).first;
            classes.push_back({learner.grade, learner.className, classLabel(learner.grade, learner.className), {}});
        }
        classes[found->second].learners.push_back(learner);
    }
    for (ClassToChoose &group : classes)
        std::sort(group.learners.begin(), group.learners.end(), offeredBefore);
    // By 学年, then by 組; a learner without a class comes last.
    std::sort(classes.begin(), classes.end(), [](const ClassToChoose &a, const ClassToChoose &b) {
        if (a.className.isEmpty() != b.className.isEmpty())
            return b.className.isEmpty();
        if (const int grade = compareTexts(a.grade, b.grade))
            return grade < 0;
        return compareTexts(a.className, b.className) < 0;
    });
    return classes;
}

const Learner *offeredLearner(const std::vector<ClassToChoose> &classes, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    for (const ClassToChoose &group : classes) {
        for (const Learner &learner : group.learners) {
            if (learner.id == id)
                return &learner;
        }
    }
    return nullptr;
}

QString learnerRowText(const Learner &learner)
{
    if (learner.number <= 0)
        return learner.name;
    return QStringLiteral("%1番　%2").arg(learner.number).arg(learner.name);
}

NumberSearch searchNumber(const std::vector<Learner> &learners, const QString &before, QChar key, bool afterPause)
{
    const QChar digit = halfWidthDigit(key);
    if (digit.isNull())
        return {before, findNumber(learners, before)};
    if (!afterPause) {
        const QString longer = before + digit;
        const int index = findNumber(learners, longer);
        if (index >= 0)
            return {longer, index};
    }
    const QString fresh(digit);
    return {fresh, findNumber(learners, fresh)};
}

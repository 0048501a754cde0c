/*
 * Implements the checked word table, the hand-over of a whole lesson into the shared state, folder
 * setup, the drill shuffle and the letter picking the quiz and the game share. Every table access
 * goes through check, so a bad index from any caller throws WordIndexError instead of reaching the
 * array. drawIndex turns one draw from a RandomSource into a 1-based index, and both ShuffleWords
 * and letterPosition build on it.
 */
#include "core/LessonState.h"

#include "core/Random.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

// The message names the bad index, e.g. "word index 61 outside 0..60".
WordIndexError::WordIndexError(int index) : std::out_of_range("word index " + std::to_string(index) + " outside 0..60")
{}

void WordTable::check(int index)
{
    // With kFirst 0 and kLast 60, both -1 and 61 throw.
    if (index < kFirst || index > kLast)
        throw WordIndexError(index);
}

WordEntry &WordTable::operator()(int index)
{
    check(index);
    return entries_[static_cast<std::size_t>(index)];
}

const WordEntry &WordTable::operator()(int index) const
{
    check(index);
    return entries_[static_cast<std::size_t>(index)];
}

bool takeLesson(LessonState &state, const QString &key, const QString &title, std::vector<WordEntry> words,
                const QStringList &ownSoundDirs)
{
    // The size test comes before any write, so a refused lesson leaves the table and every field
    // as they were; 60 words fit, 61 give false.
    if (words.empty() || words.size() > static_cast<std::size_t>(WordTable::kMaxWords))
        return false;
    // Words start at entry 1 because entry 0 is never used; moving the elements out leaves the
    // vector's size intact for the count below.
    int index = 1;
    for (WordEntry &word : words)
        state.Words(index++) = std::move(word);
    state.WordCount = static_cast<int>(words.size());
    state.LessonKey = key;
    state.LessonTitle = title;
    // Always replaced, even with an empty list, so a shipped lesson drops the folders an earlier
    // own list set.
    state.ListSoundDirs = ownSoundDirs;
    return true;
}

void InitPaths(LessonState &state, const QString &appDir)
{
    // This changes the process-wide current folder, so relative paths opened later resolve against
    // appDir.
    QDir::setCurrent(appDir);
    // For example, appDir "/opt/app" gives "/opt/app/MDA/".
    state.SoundDir = QDir(appDir).absolutePath() + QStringLiteral("/MDA/");
}

// Example: count 44 with r 0.5 gives floor(22) + 1 = 23, and r = 1 - 2^-24 gives floor(43.99999…)
// + 1 = 44; count 0 gives 1, so callers keep away from it.
int drawIndex(int count, float r)
{
    // The product is taken in double precision so that r just below 1 can
    // never round up to count.
    return static_cast<int>(std::floor(static_cast<double>(count) * static_cast<double>(r))) + 1;
}

void ShuffleWords(LessonState &state, RandomSource &random)
{
    random.seedFromClock();
    const int count = state.WordCount;
    // When a equals b, that step leaves the order unchanged; a WordCount of 0 makes no draws.
    for (int step = 1; step <= count; ++step) {
        const int a = drawIndex(count, random.next());
        const int b = drawIndex(count, random.next());
        std::swap(state.Words(a), state.Words(b));
    }
}

QStringList letterSlots(const QString &word)
{
    // "cat" gets max(21, 4) = 21 slots with slots 1..3 filled; a 25-letter word gets 26.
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
    // Position 0 yields a null QChar, which matches none of the three marks, so the stepping below
    // stops there.
    return position >= 1 ? word.at(position - 1) : QChar();
}

}  // namespace

int letterPosition(const QString &word, float r)
{
    const int n = static_cast<int>(word.size());
    if (n == 0)
        return 0;
    // Example: "o'clock" with a draw landing on 2 (the apostrophe) steps back to 1, the "o".
    int position = drawIndex(n, r);

    // Each test once, each on the position the one before left.
    if (slotAt(word, position) == u'\'')
        --position;
    if (slotAt(word, position) == u' ')
        --position;
    if (slotAt(word, position) == u'-')
        --position;

    if (position == 0) {
        // Example: a draw of 1 on "'n'" falls to 0, and the first letter "n" sits at index 1, so
        // the position becomes 2.
        const auto letter = std::find_if(word.cbegin(), word.cend(), isAsciiLetter);
        position = letter == word.cend() ? 1 : static_cast<int>(letter - word.cbegin()) + 1;
    }
    return position;
}

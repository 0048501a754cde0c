/*
 * Guards every word-table access with check, which throws WordIndexError outside kFirst..kLast.
 * Also sets the sound folder beneath the program folder and shuffles a lesson's words by random
 * swaps.
 */
#include "shell/LessonState.h"

#include "shell/Random.h"

#include <QDir>
#include <cmath>
#include <string>
#include <utility>

WordIndexError::WordIndexError(int index)
    : std::out_of_range("word index " + std::to_string(index) + " outside 0..60")
{
}

void WordTable::check(int index)
{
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

void InitPaths(LessonState &state, const QString &appDir)
{
    QDir::setCurrent(appDir);
    state.SoundDir = QDir(appDir).absolutePath() + QStringLiteral("/MDA/");
}

// Maps r to a 1-based index: for count 46 and r 0.5, floor(23) + 1 = 24, and any r in [0, 1) gives
// 1..count.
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
    // Makes WordCount swaps with each pair drawn independently, so a may equal b; with no words,
    // nothing is swapped.
    for (int step = 1; step <= count; ++step) {
        const int a = drawIndex(count, random.next());
        const int b = drawIndex(count, random.next());
        std::swap(state.Words(a), state.Words(b));
    }
}

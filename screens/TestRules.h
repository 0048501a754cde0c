#pragma once
// The rules of the word test that need no screen: how an answer is judged,
// what the question number, a result slot and the score box say, where each
// result slot stands, and the score itself.

#include <QPoint>
#include <QString>
#include <optional>

namespace TestRules {

// The result list has this many slots; a longer lesson is still asked in
// full, but its results beyond the last slot are not listed.
constexpr int kResultSlots = 58;

// Right only when the typed text is the spelling character for character:
// letter case counts, nothing is trimmed, an empty answer is wrong.
bool isRightAnswer(const QString &typed, const QString &spelling);

// The question number as the learner sees it: " 1)", " 12)".
QString questionNumber(int wordIndex);

// "〇  " or "×  " followed by the correct spelling.
QString resultCaption(bool right, const QString &spelling);

// Left and top, in twips, of result slot 0..57: slots 0..27 fill the first
// column (0..10 at their own uneven rows), 28..57 the second. No position
// for any other slot.
std::optional<QPoint> resultSlotTwips(int slot);

// The whole percentage of right answers, rounded down (the quotient first:
// 29 of 50 gives 57); 0 for a lesson without words.
int testScore(int correctCount, int wordCount);

// "あなたの点数は ", a CR, then " 80 点です".
QString scoreMessage(int score);

// The hint shown instead of typing the digit 7.
QString sevenHint();

}  // namespace TestRules

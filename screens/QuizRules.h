#pragma once
// The rules of the missing-letters quiz that need no screen: which character
// is hidden, how large the word is drawn, which press is right, and which
// letter each button stands for.

#include <QString>
#include <QStringList>

namespace QuizRules {

constexpr int kLetterButtons = 26;
// Slots 0..20 always exist; a longer word gets as many as it needs.
constexpr int kMinLetterSlots = 21;

// Slot 0 empty, slot k the k-th character of the word, every other slot
// empty; at least kMinLetterSlots slots.
QStringList letterSlots(const QString &word);

// The position 1..n of the character to hide in a word of n characters, for
// a draw 0 <= r < 1: floor(r × n) + 1, then one step back each, in this
// order, when the position is on an apostrophe, then on a blank, then on a
// hyphen. A position that falls to 0 moves forward to the word's first
// letter A–Z or a–z (to position 1 when it has none). 0 for an empty word,
// which has nothing to hide.
int hiddenPosition(const QString &word, float r);

// Point size of the word label for a masked word of `length` characters.
double wordFontSize(int length);

// Right when the pressed letter is the hidden character, or the hidden
// character is its upper-case form (code + 32 equals the pressed code).
bool isRightLetter(const QString &pressed, const QString &hidden);

// "a".."z" for buttons 0..25; empty for any other index.
QString letterFor(int index);
// "A".."Z", the buttons' captions.
QString captionFor(int index);

} // namespace QuizRules

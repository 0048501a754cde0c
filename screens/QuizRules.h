#pragma once
// The rules of the missing-letters quiz that need no screen: how large the
// word is drawn, which press is right, and which letter each button stands
// for. Which character is hidden is letterPosition (shell/LessonState), the
// rule the game plants its wrong letter by.

#include <QString>

namespace QuizRules {

constexpr int kLetterButtons = 26;

// Point size of the word label for a masked word of `length` characters.
double wordFontSize(int length);

// Right when the pressed letter is the hidden character, or the hidden
// character is its upper-case form (code + 32 equals the pressed code).
bool isRightLetter(const QString &pressed, const QString &hidden);

// "a".."z" for buttons 0..25; empty for any other index.
QString letterFor(int index);
// "A".."Z", the buttons' captions.
QString captionFor(int index);

}  // namespace QuizRules

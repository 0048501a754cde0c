#pragma once
// The rules of the flash cards that need no screen: how long a card stays
// for each speed option, and how large its meaning and its word are drawn.

#include <QString>

namespace FlashRules {

constexpr int kSpeedOptions = 3;
// The middle option is chosen when the screen opens.
constexpr int kDefaultSpeed = 1;

// Milliseconds a card stays for speed option 0, 1 or 2: 1500, 2500, 4000
// (the captions say 2, 3 and 5 seconds). 0 for any other index.
int intervalFor(int option);

// Characters of a text as the learner sees them: a Japanese character
// counts 1, whatever its encoding takes.
int characterCount(const QString &text);

// Point size of the meaning for a meaning of `characters` characters:
// 45 up to 10, 30 up to 14, 26 from 15.
double meaningFontSize(int characters);

// Point size of the word for a spelling of `characters` characters:
// 90 up to 9, 70 up to 13, 60 up to 16, 50 up to 19, 40 from 20.
double wordFontSize(int characters);

}  // namespace FlashRules

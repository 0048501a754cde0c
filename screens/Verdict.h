#pragma once
// The verdict that ends a run of the missing-letters quiz and of the
// find-the-mistake game: a whole percentage, a pass or try-again box, then
// the menu.

#include <QString>

struct Services;

// A score of this or more passes.
constexpr int kPassMark = 79;

// floor((right / total) × 100), the quotient taken first in double
// precision, so 29 of 50 gives 57. A total of 0 (nothing was asked) gives 0.
int verdictScore(int right, int total);

// The try-again or the pass text for a score, lines separated by single CRs.
QString verdictMessage(int score);

// Shows the verdict box and, once it is dismissed, asks for the menu. The
// player is not released here. The caller stops its timer first and does
// nothing more with its screen afterwards.
void ShowVerdict(int right, int total, Services &services);

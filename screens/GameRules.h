#pragma once
// The rules of the find-the-mistake game that need no screen: which words fit
// the letter labels, where each label stands, how the wrong letter is
// planted, which label a click lands on and how long each answer stays up.
// The random draws come in as arguments; nothing here draws or draws on
// screen.

#include <QChar>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

namespace GameRules {

// One label per character: a longer word cannot be shown and is skipped.
constexpr int kLetterLabels = 15;

// Ticks the correct spelling stays up after a right answer, after a wrong
// one, and after the time ran out unanswered.
constexpr int kRightAnswerTicks = 4;
constexpr int kWrongAnswerTicks = 3;
constexpr int kRevealTicks = 4;

// True for a word of at most kLetterLabels characters.
bool fitsLetterLabels(const QString &spelling);

// Left of letter label 0..14 in twips: a pitch of 480, with 540 between
// labels 4 and 5 and 420 between labels 6 and 7. -1 for any other index.
int letterLeftTwips(int index);

// The wrong letter put in place of `replaced` for a draw 0 <= r < 1: code
// 97 + Int(r × 26); two further on when that is `replaced` itself (case
// counts), eight back when that passes z. Always a lower-case letter other
// than `replaced`.
QChar wrongLetter(QChar replaced, float r);

struct Planting {
    int position = 0;  // 1-based position of the planted letter, 0 for an empty word
    QChar letter;      // the wrong letter shown there
};

// Where and what to plant in `spelling`: the position from the first draw
// (letterPosition, so it never lands before the first letter), the letter
// from the second.
Planting plantMistake(const QString &spelling, float positionDraw, float letterDraw);

// The spelling with the planted letter in its place.
QString plantedWord(const QString &spelling, const Planting &planting);

// Pixels between the ink of two neighbouring letters of a word.
constexpr int kLetterGap = 8;

// The ink of one character as drawn: where it starts, relative to the pen
// position the character is drawn from, and how wide it is. A character
// without ink (a blank) gives the room it is to take instead.
struct Ink {
    int left = 0;
    int width = 0;
};

// Where one character of a word stands, in pixels along the row.
struct LetterPlace {
    int pen = 0;      // the pen position it is drawn from
    int inkLeft = 0;  // the left edge of its ink
    int boxLeft = 0;  // its click box: the ink and half a gap on either side
    int boxWidth = 0;
};

// Lays a word out as one run: the ink of the first character starts at
// runLeft, and each next character's ink follows the previous one's after
// the same gap. The gap is `gap`, narrowed (to 1 at least) as far as the run
// must to end before runRight; only a word whose ink alone is wider than
// that runs past it. Each click box reaches half the gap beyond the ink on
// either side (the left half rounded down), so neighbouring boxes meet
// without overlapping.
QVector<LetterPlace> layOutWord(const QVector<Ink> &inks, int runLeft, int runRight, int gap = kLetterGap);

// Which of the letter labels a point falls on, given each label's rectangle
// (a null rectangle for a hidden label): among the labels that contain the
// point, the one whose centre is nearest, the lower index on a tie; -1 when
// none contains it. Neighbouring letters' click boxes meet; wherever two
// rectangles do overlap, this picks the letter whose centre is nearer the
// pointer, whatever lies on top.
int labelAt(const QVector<QRect> &labels, QPoint point);

}  // namespace GameRules

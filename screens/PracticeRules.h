#pragma once
// The rules of word practice that need no screen: how a typed entry is
// judged against the word on show, how the word number reads, and where the
// list of visited words puts each word.

#include <QRect>
#include <QString>

namespace PracticeRules {

// The visited-word list: two columns of 29 slots; slot k belongs to word k + 1.
constexpr int kListSlots = 58;
constexpr int kListRows = 29;

enum class Entry {
    Open,      // nothing to do yet: keep typing
    Copied,    // the whole spelling, exactly
    Overlong,  // two or more characters longer than the spelling: wipe it
};

// Exact, case-sensitive, untrimmed comparison with the spelling. An empty
// entry is never a copy, so emptying the box never counts as one, even for
// a word whose spelling is empty.
Entry judgeEntry(const QString &typed, const QString &spelling);

// " 12)" for word 12: the number as the learner sees it, then ")".
QString wordNumberText(int wordIndex);

// The list slot of word `wordIndex` (1-based), or -1 for a word past the
// last slot (and for no word at all).
int listSlotFor(int wordIndex);

// Where slot 0..57 stands on the screen, in pixels; an empty rect for any
// other slot.
QRect listSlotRect(int slot);

}  // namespace PracticeRules

#pragma once
// The rules every word of a lesson must pass, whether it comes from a lesson
// source (wordmill-lesson check) or from a teacher's own list. Each problem is
// one WordFault that reads in English for the tool and in Japanese for the
// learner.

#include "core/LessonState.h"
#include "core/Senses.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct WordFault {
    enum class Kind {
        EmptyMeaning,
        EmptySpelling,
        SpellingTooLong,
        SpellingBlankEdge,
        SpellingBadStart,  // begins with an apostrophe, blank or hyphen
        SoundFileName,     // cannot name a file in the sound folder
        CueName,           // would share its file with an answer cue
        NoShiftJis,        // a character without a Shift_JIS (CP932) form
        Repeated,          // the spelling appears earlier in the lesson
        MeaningTooWide,
        SharedSense,  // two words share a sense of their meanings
    };
    Kind kind;
    int word = 0;    // 1-based position of the word in its lesson
    int other = 0;   // SharedSense: the other word's position; Repeated: the first one's
    QString text;    // the spelling, meaning or field concerned
    QString detail;  // SoundFileName: what is wrong; NoShiftJis: the character;
                     // SharedSense: the shared senses; SpellingBadStart: the first character

    // Without any position: "the spelling "x" ..." / 「x」は…
    QString english() const;
    QString japanese() const;
};

// Which set of words the rules are applied to. A lesson's words share the
// program's sound folder with the answer cues; an own list's recordings lie
// in a folder of their own, so "no" and "OK" may be words there.
enum class WordSet { Lesson, OwnList };

constexpr int kLongestSpelling = 20;

// The problem with one spelling, if any.
std::optional<WordFault> spellingFault(const QString &spelling, WordSet set = WordSet::Lesson);

// Every problem of a lesson's words, word by word in order, each word's own
// problems first, then the shared senses by pairs. The word count is not
// checked here.
std::vector<WordFault> checkWords(const std::vector<WordEntry> &words, WordSet set = WordSet::Lesson);

// True when the text comes back unchanged through CP932.
bool survivesCp932(const QString &text);
// The first character of the text without a CP932 form; null when none.
QChar firstCharWithoutCp932(const QString &text);

// The senses of a meaning: its comma-separated parts (、 ， , alike, commas
// inside a bracketed note do not split), each brought to one form — full-width
// and half-width forms folded (NFKC), both wave dashes as "~", blanks
// trimmed. A bracketed note stays part of its sense, so "（数が）多くの" and
// "多くの" are different senses.

// The narrowest place a meaning is shown is the find-the-mistake screen: 30 pt
// from 16 px in a window 522 px wide, room for 12 full-width characters
// (a half-width character counts as half of one).
constexpr int kWidestMeaningHalves = 24;
int meaningWidthInHalves(const QString &meaning);

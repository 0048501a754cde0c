#pragma once
// The one piece of program-wide state: the lesson in use, carried from the
// menu to the exercise screens.

#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>
#include <vector>

class RandomSource;

struct WordEntry {
    QString Meaning;   // Japanese meaning, first line of a record
    QString Spelling;  // English word, second line; also names its sound file
};

// Raised when an index into the word table leaves 0..60.
class WordIndexError : public std::out_of_range {
public:
    explicit WordIndexError(int index);
};

// 61 entries, 0..60. A lesson occupies 1..WordCount; entry 0 is never used.
// Every access checks its index before anything is read or written.
class WordTable {
public:
    static constexpr int kFirst = 0;
    static constexpr int kLast = 60;
    static constexpr int kMaxWords = kLast;  // entry 0 is never used

    WordEntry &operator()(int index);
    const WordEntry &operator()(int index) const;

private:
    static void check(int index);
    std::array<WordEntry, kLast + 1> entries_{};
};

struct LessonState {
    WordTable Words;
    int WordCount = 0;    // 0..60
    QString LessonKey;    // "N1".."N22"; the loader appends ".dat" in place
    QString LessonTitle;  // e.g. "Ｌｅｓｓｏｎ ３"
    QString SoundDir;     // the program's folder followed by "/MDA/"
    QStringList
        ListSoundDirs;  // own lists' recording folders ("…/"), looked in before SoundDir; none for a shipped lesson
    QString SoundFile;  // full path of the next sound
    bool Listening = false;  // the word test is taken by ear (聞き取り on the menu bar)
};

// Takes a whole lesson into the word table: its words into entries 1..n
// (entries above n keep what an earlier lesson left), WordCount, LessonKey,
// LessonTitle and ListSoundDirs (the folders of the lesson's own recordings,
// none for a shipped lesson). A lesson of no words or of more than the table
// holds changes nothing and gives false.
bool takeLesson(LessonState &state, const QString &key, const QString &title, std::vector<WordEntry> words,
                const QStringList &ownSoundDirs = {});

// Makes appDir the current folder and points SoundDir at its MDA folder.
void InitPaths(LessonState &state, const QString &appDir);

// Reseeds the random source and makes exactly WordCount swaps of two
// independently drawn entries of 1..WordCount (not a uniform shuffle: some
// orders are likelier than others, and that is how the drills have always
// mixed their words).
void ShuffleWords(LessonState &state, RandomSource &random);

// Int(count × r) + 1 for a draw r in [0, 1): an index in 1..count.
int drawIndex(int count, float r);

// Slots 0..20 always exist when a word is taken apart letter by letter; a
// longer word gets as many as it needs.
constexpr int kMinLetterSlots = 21;

// Slot 0 empty, slot k the k-th character of the word, every other slot
// empty; at least kMinLetterSlots slots.
QStringList letterSlots(const QString &word);

// The position 1..n of the character a drill picks in a word of n
// characters (the quiz hides it, the game replaces it), for a draw
// 0 <= r < 1: drawIndex(n, r), then one step back each, in this order, when
// the position is on an apostrophe, then on a blank, then on a hyphen. A
// position that falls to 0 moves forward to the word's first letter A–Z or
// a–z (to position 1 when it has none), so the picked character is always
// one the learner sees. 0 for an empty word, which has nothing to pick.
int letterPosition(const QString &word, float r);

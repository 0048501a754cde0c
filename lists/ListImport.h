#pragma once
// The steps of taking a list in that the program and wordmill-lesson share
// (lists/ListImporter.h runs them): which words need a spoken word made, the
// title a list starts with and the rules it must pass, and the message about
// words left silent.

#include "lists/ListReader.h"

#include <QString>
#include <QStringList>
#include <optional>

// The spellings of the list that need a spoken word of their own (made by
// VoiceMaker), in list order.
QStringList spellingsToVoice(const std::vector<WordEntry> &words, const QString &soundDir);

// The title a list is offered under: the sheet's title row where it has
// one, else its file's name, cut at a word to fit.
QString offeredTitle(const ReadList &list);
// The text as a title, whole words only where it must be cut to fit:
// a word ends at a blank, _ - . ・ 、 。 or where English letters and
// digits meet Japanese; a text with no such end within the room is cut
// where the room ends.
QString titleCutAtWord(const QString &text);

// How much room is left in a title as typed, counted as fitTitle counts it,
// in Japanese for the preview; fits is false when the title cannot be kept.
struct TitleRoom {
    QString japanese;
    bool fits = false;
};
TitleRoom titleRoom(const QString &title);

// What replacing a stored list with the list read would change, by spelling.
struct ListChanges {
    QStringList gone;     // in the stored list only
    QStringList added;    // in the list read only
    QStringList changed;  // in both, with another meaning
    bool same() const { return gone.isEmpty() && added.isEmpty() && changed.isEmpty(); }
};
ListChanges compareLists(const std::vector<WordEntry> &stored, const std::vector<WordEntry> &read);
// The preview's words about a stored list of the same title: that it is
// replaced, and what changes.
QString replacementText(const QString &title, int storedWords, const ListChanges &changes);

// What the menu says once a list is taken in: its title and how to play it.
QString listReadyMessage(const QString &title);

// What is wrong with a title (blanks simplified first): empty, wider than
// the exercise screens give it, or holding a character Shift_JIS (CP932),
// the lesson files' encoding, cannot keep. Nothing when it is fine.
std::optional<ListRemark> titleProblem(const QString &title);

// What the learner is told about words that stay silent: which words, and,
// when tools are missing, which packages give voices. Empty when none.
QString silentWordsMessage(const QStringList &silent, const QStringList &missingPackages, bool cancelled);

// The question after the making of spoken words was stopped: keep the list
// with these words silent? Says that no keeps nothing and how the words get
// their voices later.
QString keepSilentQuestion(const QStringList &silent);

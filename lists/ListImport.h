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

// The title a list is offered under: its file's name, cut to fit.
QString titleFromFileName(const QString &fileName);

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

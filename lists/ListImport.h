#pragma once
// The steps of taking a list in that the program and wordmill-lesson share:
// which words need a recording, the title a list starts with, and the
// message about words left silent.

#include "lists/ListReader.h"

#include <QString>
#include <QStringList>

// The spellings of the list that need a recording of their own, in list order.
QStringList spellingsToRecord(const std::vector<WordEntry> &words, const QString &soundDir);

// The title a list is offered under: its file's name, cut to fit.
QString titleFromFileName(const QString &fileName);

// What the learner is told about words that stay silent: which words, and,
// when tools are missing, which packages give voices. Empty when none.
QString silentWordsMessage(const QStringList &silent, const QStringList &missingPackages, bool cancelled);

#pragma once
// What a Japanese meaning says, sense by sense: two words whose meanings
// share a sense cannot both be asked by their meaning alone.

#include <QString>
#include <QStringList>

// The senses of a meaning: its comma-separated parts (、 ， , alike, commas
// inside a bracketed note do not split), each brought to one form — full-width
// and half-width forms folded (NFKC), both wave dashes as "~", blanks
// trimmed. A bracketed note stays part of its sense, so "（数が）多くの" and
// "多くの" are different senses.
QStringList meaningSenses(const QString &meaning);

// True when the two meanings have a sense in common.
bool shareASense(const QStringList &senses, const QStringList &otherSenses);

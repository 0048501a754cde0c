#pragma once
// The lesson author's side of lesson files: readable UTF-8 sources (one word a
// line, "meaning<TAB>spelling") and the checks every lesson must pass.

#include "core/LessonState.h"
#include "core/Senses.h"
#include "core/WordRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

struct LessonText {
    std::vector<WordEntry> words;
    QStringList problems;  // each names the file and the line or word
};

// Reads a source; every line must be a meaning and a spelling split by one TAB.
LessonText parseSource(const QByteArray &utf8, const QString &fileName);

// The source form of a lesson, also what "decode" prints.
QByteArray formatSource(const std::vector<WordEntry> &words);

// Reads a source (.txt) or a stored lesson (.dat) by its file name.
LessonText readLesson(const QString &path);

// Rules for one lesson: the word count its menu caption gives, sensible
// spellings that can name a sound file, non-empty meanings, no repeats,
// text that survives the CP932 round trip, no sense shared by two words
// (sharedSenseProblems), no sense that reads as a bare particle
// (bareParticleProblems) and meanings that fit every screen
// (meaningWidthProblems).
QStringList checkLesson(const QString &fileName, const std::vector<WordEntry> &words);

// Rules across lessons: no two spellings that differ only in letter case,
// since their sound files would collide on a case-insensitive file system,
// and a word met in several lessons glossed with the same notes in each
// (unevenNoteProblems).
QStringList checkAcrossLessons(const std::map<QString, std::vector<WordEntry>> &lessons);

// A note in a meaning ("（原形）～である", "大きい（b～）") tells the learner which
// word is meant where a bare sense would fit another as well. A spelling met
// in two lessons whose glosses hold the same sense, once notes are left out,
// must carry the same notes in both: a learner drilled on the noted form in
// one lesson meets the bare one in the other, where it fits a rival again.
QStringList unevenNoteProblems(const std::map<QString, std::vector<WordEntry>> &lessons);

// What is wrong with one spelling, or an empty text when it is fine.
QString spellingProblem(const QString &spelling);

// Rule for the word test, which shows only the meaning: within one lesson no
// two words may share a sense, or a learner who knows both words could give
// the other one and be marked wrong.
QStringList sharedSenseProblems(const QString &fileName, const std::vector<WordEntry> &words);

// A sense written as nothing but a case particle, or a case particle and の
// ("から", "からの"), reads as that particle: a learner sees "from" where the
// word is "empty". Such a sense needs what it attaches to in front of it, as
// "～から" or "（場所）まで" have, or kanji that fix the reading ("空（から）の").
// The particle a sense reads as, or an empty text when it reads as a word.
QString bareParticleIn(const QString &sense);
QStringList bareParticleProblems(const QString &fileName, const std::vector<WordEntry> &words);

QStringList meaningWidthProblems(const QString &fileName, const std::vector<WordEntry> &words);

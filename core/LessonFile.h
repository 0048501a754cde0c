#pragma once
// Reading lesson files: two scrambled CP932 lines per word (meaning, then
// spelling), CR LF between lines, the last line with or without it.

#include "core/LessonState.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct LessonLoadError {
    enum class Kind {
        Missing,           // no such file
        Unreadable,        // exists but cannot be read
        EndsInsideRecord,  // a meaning without its spelling at the end
        TooManyRecords,    // a 61st record
        BadCharacters,     // bytes that are not CP932 text
    };
    Kind kind;
    QString fileName;  // as the learner knows it, e.g. "N3.dat"
    int record = 0;    // 1-based record where the problem was found, 0 if none

    // A Japanese message for the learner, naming the file and the problem.
    QString message() const;
};

struct LessonRead {
    std::vector<WordEntry> words;
    std::optional<LessonLoadError> error;
};

// Splits file bytes into lines: CR LF ends a line, and a last line without
// it still counts. An empty file has no lines.
std::vector<QByteArray> splitLessonLines(const QByteArray &bytes);

// Unscrambles and decodes the records of a whole file. The end-of-file test
// comes only before a record, so an odd line count is an error.
LessonRead parseLesson(const QByteArray &bytes, const QString &fileName);

LessonRead readLessonFile(const QString &path);

// The reading half of the menu's Start: appends ".dat" to LessonKey, reads
// that file from dataDir and takes the whole lesson over into entries
// 1..n and WordCount (entries above n keep what an earlier lesson left).
// A file that cannot be loaded changes nothing, LessonKey included, and
// gives its error instead.
std::optional<LessonLoadError> loadLesson(LessonState &state, const QString &dataDir);

// Writes a lesson as stored bytes: scrambled CP932 lines ending in CR LF.
// Nothing when a text has no CP932 form.
std::optional<QByteArray> encodeLesson(const std::vector<WordEntry> &words);

#pragma once
// What must hold for any bytes at all, whether they come as a stored lesson
// (a teacher's own Data/N1.dat) or as a lesson source for the lesson tool.
// The fuzzers abort on the first failure; the ordinary tests run every seed
// and every input that ever failed through the same checks. Each check
// returns an empty text when all is well, else what went wrong.

#include "core/Cp932.h"
#include "core/LessonFile.h"
#include "core/LessonState.h"
#include "tools/lesson/LessonTool.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <vector>

namespace lessonchecks {

inline bool sameWords(const std::vector<WordEntry> &a, const std::vector<WordEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Meaning != b[i].Meaning || a[i].Spelling != b[i].Spelling)
            return false;
    }
    return true;
}

// A lesson of 46 words already in memory, as if a learner had just finished
// one; every entry of the table is filled, so any stray write shows.
inline LessonState previousLesson()
{
    LessonState state;
    for (int i = 1; i <= WordTable::kLast; ++i)
        state.Words(i) = WordEntry{QStringLiteral("前の意味%1").arg(i), QStringLiteral("before%1").arg(i)};
    state.WordCount = 46;
    state.LessonKey = QStringLiteral("N1");
    state.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ １");
    state.SoundDir = QStringLiteral("/nowhere/MDA/");
    state.SoundFile = QStringLiteral("/nowhere/MDA/before46.mp3");
    return state;
}

inline QString describeDifference(const LessonState &now, const LessonState &before, int firstEntry)
{
    for (int i = firstEntry; i <= WordTable::kLast; ++i) {
        if (now.Words(i).Meaning != before.Words(i).Meaning || now.Words(i).Spelling != before.Words(i).Spelling)
            return QStringLiteral("entry %1 changed").arg(i);
    }
    if (now.LessonTitle != before.LessonTitle || now.SoundDir != before.SoundDir || now.SoundFile != before.SoundFile)
        return QStringLiteral("the title or a sound path changed");
    return {};
}

// Lines as the file format defines them, counted independently of the
// loader: CR LF ends a line, and a last line without it still counts.
inline qsizetype lineCount(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    return bytes.count("\r\n") + (bytes.endsWith("\r\n") ? 0 : 1);
}

// Stores bytes as dataDir/N1.dat and lets the menu's loader read them over
// the previous lesson: either the whole file becomes the lesson (0..60
// words, one for every two lines), or the learner gets the Japanese message
// and the lesson in memory stays exactly as it was.
inline QString checkStoredLesson(const QByteArray &bytes, const QString &dataDir)
{
    QFile file(QDir(dataDir).filePath(QStringLiteral("N1.dat")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write the lesson file to test");
    file.close();

    // Copies share their texts, so each run costs no more than the load itself.
    static const LessonState before = previousLesson();
    LessonState state = before;
    const auto error = loadLesson(state, dataDir);
    const qsizetype lines = lineCount(bytes);

    if (error) {
        if (!error->message().startsWith(QStringLiteral("レッスンファイル「N1.dat」")))
            return QStringLiteral("the message does not name the file: ") + error->message();
        if (state.WordCount != before.WordCount || state.LessonKey != before.LessonKey)
            return QStringLiteral("a failed load changed the word count or the key");
        if (const QString diff = describeDifference(state, before, 0); !diff.isEmpty())
            return QStringLiteral("a failed load changed the lesson in memory: ") + diff;
        // Only characters that are not CP932 text, or a file too large to be
        // a lesson at all, may refuse an even number of lines within 60 words.
        constexpr qsizetype kLargestLessonFile = 1 << 20;
        if (lines % 2 == 0 && lines / 2 <= WordTable::kMaxWords && error->kind != LessonLoadError::Kind::BadCharacters
            && bytes.size() <= kLargestLessonFile)
            return QStringLiteral("%1 lines were refused as: %2").arg(lines).arg(error->message());
        return {};
    }

    if (state.WordCount < 0 || state.WordCount > WordTable::kMaxWords)
        return QStringLiteral("loaded %1 words").arg(state.WordCount);
    if (lines % 2 != 0 || state.WordCount != lines / 2)
        return QStringLiteral("%1 lines loaded as %2 words").arg(lines).arg(state.WordCount);
    if (state.LessonKey != QStringLiteral("N1.dat"))
        return QStringLiteral("the key became ") + state.LessonKey;
    if (!state.Words(0).Meaning.isEmpty() || !state.Words(0).Spelling.isEmpty())
        return QStringLiteral("entry 0 was written");
    if (const QString diff = describeDifference(state, before, state.WordCount + 1); !diff.isEmpty())
        return QStringLiteral("a load touched more than its own entries: ") + diff;
    return {};
}

inline bool roundTripsCp932(const QString &text)
{
    const auto bytes = encodeCp932(text);
    const auto back = bytes ? decodeCp932(*bytes) : std::nullopt;
    return back && *back == text;
}

// Reads bytes as a lesson source the way the lesson tool does: every problem
// names the file, the checks run on whatever was read, a clean source prints
// back as itself, and what "encode" would store reads back as the same words.
inline QString checkLessonSource(const QByteArray &bytes)
{
    const QString name = QStringLiteral("N1.txt");
    const LessonText text = parseSource(bytes, name);
    for (const QString &problem : text.problems) {
        if (!problem.startsWith(name + QLatin1Char(':')))
            return QStringLiteral("a problem does not name the file: ") + problem;
    }
    for (const QString &problem : checkLesson(name, text.words)) {
        if (!problem.startsWith(name + QLatin1Char(':')))
            return QStringLiteral("a check does not name the file: ") + problem;
    }

    if (text.problems.isEmpty()) {
        const LessonText again = parseSource(formatSource(text.words), name);
        if (!again.problems.isEmpty() || !sameWords(again.words, text.words))
            return QStringLiteral("a clean source does not print back as itself");
    }

    bool storable = true;
    for (const WordEntry &word : text.words)
        storable = storable && roundTripsCp932(word.Meaning) && roundTripsCp932(word.Spelling);
    const auto stored = encodeLesson(text.words);
    if (storable != stored.has_value())
        return QStringLiteral("encoding disagrees with the Shift_JIS check");
    if (!stored)
        return {};
    const LessonRead back = parseLesson(*stored, QStringLiteral("N1.dat"));
    if (static_cast<int>(text.words.size()) > WordTable::kMaxWords) {
        if (!back.error || back.error->kind != LessonLoadError::Kind::TooManyRecords)
            return QStringLiteral("%1 words were stored and read back without complaint").arg(text.words.size());
        return {};
    }
    if (back.error)
        return QStringLiteral("an encoded lesson does not read back: ") + back.error->message();
    if (!sameWords(back.words, text.words))
        return QStringLiteral("an encoded lesson reads back as other words");
    return {};
}

}  // namespace lessonchecks

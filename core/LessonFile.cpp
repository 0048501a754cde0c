/*
 * Reads and writes lesson files. Bytes are split on CRLF into lines, and each pair of lines is one
 * record: meaning, then spelling. Each line is unscrambled with angoux before it is decoded from
 * CP932. Each failure becomes a LessonLoadError whose message() is shown to the user, and
 * encodeLesson writes the same layout back.
 */
#include "core/LessonFile.h"

#include "core/Angoux.h"
#include "core/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// record counts from 1. The return after the switch covers a kind value that no case names.
QString LessonLoadError::message() const
{
    const QString file = QStringLiteral("レッスンファイル「%1」").arg(fileName);
    switch (kind) {
    case Kind::Missing:
        return file + QStringLiteral("が見つかりません。");
    case Kind::Unreadable:
        return file + QStringLiteral("を読み込めません。");
    case Kind::EndsInsideRecord:
        return file + QStringLiteral("は %1 語目の途中で終わっています。").arg(record);
    case Kind::TooManyRecords:
        return file + QStringLiteral("には %1 語より多くの単語があります。").arg(WordTable::kMaxWords);
    case Kind::BadCharacters:
        return file + QStringLiteral("の %1 語目に読めない文字があります。").arg(record);
    }
    return file + QStringLiteral("を読み込めません。");
}

// Only CRLF ends a line, so a lone LF stays inside its line. A final CRLF adds no empty line:
// "a\r\nb\r\n" and "a\r\nb" both give ["a", "b"], and empty input gives none.
std::vector<QByteArray> splitLessonLines(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0) {
            lines.push_back(bytes.mid(start));
            break;
        }
        lines.push_back(bytes.mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

LessonRead parseLesson(const QByteArray &bytes, const QString &fileName)
{
    LessonRead read;
    const std::vector<QByteArray> lines = splitLessonLines(bytes);
    // Clears the words read so far, so a failing file never yields part of a lesson.
    auto fail = [&](LessonLoadError::Kind kind, int record) {
        read.words.clear();
        read.error = LessonLoadError{kind, fileName, record};
        return read;
    };

    std::size_t next = 0;
    int record = 1;
    while (next < lines.size()) {
        // Tested before each record is read, so a file of exactly kMaxWords records passes and the
        // next record fails.
        if (record > WordTable::kMaxWords)
            return fail(LessonLoadError::Kind::TooManyRecords, record);
        // An odd count of lines fails on the last record: with 3 lines, record 2 has a meaning and
        // no spelling.
        if (next + 1 >= lines.size())
            return fail(LessonLoadError::Kind::EndsInsideRecord, record);
        // Lines are scrambled in CP932 code space, so angoux must run before decoding.
        const auto meaning = decodeCp932(angoux(lines[next]));
        const auto spelling = decodeCp932(angoux(lines[next + 1]));
        if (!meaning || !spelling)
            return fail(LessonLoadError::Kind::BadCharacters, record);
        read.words.push_back(WordEntry{*meaning, *spelling});
        next += 2;
        ++record;
    }
    return read;
}

// Errors found before parsing carry record 0.
LessonRead readLessonFile(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists())
        return LessonRead{{}, LessonLoadError{LessonLoadError::Kind::Missing, fileName, 0}};
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return LessonRead{{}, LessonLoadError{LessonLoadError::Kind::Unreadable, fileName, 0}};
    // A real lesson is a few kilobytes; anything far larger is not one.
    constexpr qint64 kLargestSensibleFile = 1 << 20;
    // A file over 1 MiB (1 << 20 bytes) is reported as having too many words.
    if (file.size() > kLargestSensibleFile)
        return LessonRead{{}, LessonLoadError{LessonLoadError::Kind::TooManyRecords, fileName, 0}};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return LessonRead{{}, LessonLoadError{LessonLoadError::Kind::Unreadable, fileName, 0}};
    return parseLesson(bytes, fileName);
}

std::optional<LessonLoadError> loadLesson(LessonState &state, const QString &dataDir)
{
    // Read into a table of its own and take it over only when the whole file
    // is good, so a bad file leaves the lesson in memory as it was.
    const QString fileName = state.LessonKey + QStringLiteral(".dat");
    LessonRead read = readLessonFile(QDir(dataDir).filePath(fileName));
    if (read.error)
        return read.error;
    // An empty file passes parsing with no words.
    if (read.words.empty()) {
        // An empty file is a lesson of no words: the count falls to 0 and
        // the entries stay as they were.
        state.LessonKey = fileName;
        state.WordCount = 0;
        state.ListSoundDirs.clear();
        return std::nullopt;
    }
    takeLesson(state, fileName, state.LessonTitle, std::move(read.words));
    return std::nullopt;
}

// Writes each line as CP932 bytes scrambled, then CRLF, so parseLesson reads the output back.
// Returns nothing if any character has no CP932 code.
std::optional<QByteArray> encodeLesson(const std::vector<WordEntry> &words)
{
    QByteArray out;
    for (const WordEntry &word : words) {
        for (const QString *text : {&word.Meaning, &word.Spelling}) {
            const auto bytes = encodeCp932(*text);
            if (!bytes)
                return std::nullopt;
            out += scramble(*bytes);
            out += "\r\n";
        }
    }
    return out;
}

#pragma once
// Reading a teacher's own word list from a workbook (.xlsx), CSV or
// tab-separated text, finding its two columns and checking every row by the
// rules every lesson passes. Nothing here touches the lesson state or disk
// beyond reading the one file.

#include "sheets/SheetText.h"
#include "core/LessonState.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Limits against hostile files.
constexpr qint64 kLargestListFile = 10 * 1024 * 1024;
constexpr qint64 kLargestWorkbookPart = 50 * 1024 * 1024;

// One thing said about a row (or about the whole file when row is 0), in
// Japanese for the learner and in English for the terminal.
struct ListRemark {
    int row = 0;  // as the spreadsheet shows it
    QString japanese;
    QString english;
};

struct ReadList {
    QString fileName;
    std::vector<WordEntry> words;
    std::vector<int> rows;             // the sheet row of each word
    int skippedRows = 0;               // leading rows that are not words (titles, headers)
    QString meaningColumn, spellingColumn;  // "A", "B", …
    std::vector<ListRemark> problems;  // any of these refuses the list
    std::vector<ListRemark> clashes;   // two meanings share a sense: kept only when confirmed
    std::vector<ListRemark> notes;     // cells joined or folded, said in the preview

    bool refused() const { return !problems.empty(); }
};

// Reads a list file of any accepted format by its content (and its name for
// .xls, which is not read). programDir: the program's folder, whose modules/
// holds the workbook reader (lists/ZipArchive.h).
ReadList readListFile(const QString &path, const QString &programDir);
ReadList readListBytes(const QByteArray &bytes, const QString &fileName, const QString &programDir);

// The rows of a workbook's first sheet; false with a problem said when the
// workbook cannot be read.
bool readWorkbook(const QByteArray &bytes, const QString &programDir, Sheet &sheet, ListRemark &problem);

// Decodes text bytes: UTF-16 with its byte-order mark, UTF-8 with or without
// one, else CP932. False when they are none of these.
bool decodeListText(const QByteArray &bytes, QString &text);

// The words of a sheet once its columns are found, each row checked.
ReadList checkSheet(const Sheet &sheet, const QString &fileName);

// The refusal as one Japanese message: the problems by row, the first 20
// and how many more.
QString refusalMessage(const ReadList &list);

// A title that fits the room the exercise screens give a lesson's title.
constexpr int kWidestTitleHalves = 18;
QString fitTitle(const QString &title);

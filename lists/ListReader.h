#pragma once
// Reading a teacher's own word list from a workbook (.xlsx), CSV or
// tab-separated text: the sheet is read by sheets/ (encodings, splitting,
// column finding, workbooks); here, which columns are the meaning and the
// spelling, and every row checked by the rules every lesson passes. Nothing
// here touches the lesson state or disk beyond reading the one file.

#include "sheets/SheetText.h"
#include "sheets/Workbook.h"
#include "core/LessonState.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Limits against hostile files (each part of a workbook: kLargestWorkbookPart).
constexpr qint64 kLargestListFile = 10 * 1024 * 1024;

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
    std::vector<int> rows;                  // the sheet row of each word
    int skippedRows = 0;                    // leading rows that are not words (titles, headers)
    QString sheetTitle;                     // the first of them whose only cell is text, if any
    QString meaningColumn, spellingColumn;  // "A", "B", …
    std::vector<ListRemark> problems;       // any of these refuses the list
    std::vector<ListRemark> clashes;        // two meanings share a sense: kept only when confirmed
    std::vector<ListRemark> notes;          // cells joined or folded, said in the preview

    bool refused() const { return !problems.empty(); }
};

// Reads a list file of any accepted format by its content (and its name for
// .xls, which is not read). programDir: the program's folder, whose modules/
// holds the workbook reader (sheets/ZipArchive.h).
ReadList readListFile(const QString &path, const QString &programDir);
ReadList readListBytes(const QByteArray &bytes, const QString &fileName, const QString &programDir);

// The words of a sheet once its columns are found, each row checked.
ReadList checkSheet(const Sheet &sheet, const QString &fileName);

// The refusal as one Japanese message: the problems by row, the first 20
// and how many more.
QString refusalMessage(const ReadList &list);

// A title that fits the room the exercise screens give a lesson's title.
constexpr int kWidestTitleHalves = 18;
QString fitTitle(const QString &title);

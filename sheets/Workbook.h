#pragma once
// Reading the first sheet of an Excel workbook (.xlsx) into rows numbered as
// the spreadsheet shows them: shared strings and inline strings, rich text
// joined, furigana left out. The zip archive is read through the module
// (sheets/ZipArchive.h).

#include "sheets/SheetText.h"

#include <QByteArray>
#include <QString>

// A part of a workbook is never unpacked past this, whatever it claims.
constexpr qint64 kLargestWorkbookPart = 50 * 1024 * 1024;

// Why a sheet could not be read, in Japanese for the learner and in English
// for the terminal.
struct SheetProblem {
    QString japanese;
    QString english;
};

// The rows of a workbook's first sheet, blank rows left out; false with the
// problem said when the workbook cannot be read or holds more than mostRows
// rows. programDir: the program's folder, whose modules/ holds the zip
// module.
bool readWorkbook(const QByteArray &bytes, const QString &programDir, Sheet &sheet, SheetProblem &problem,
                  int mostRows = kMostRowsRead);

// Reads a sheet file whatever its kind, by its name's ending and its first
// bytes: an .xlsx workbook's first sheet, or CSV or tab-separated text in
// UTF-8, UTF-16 or CP932. An old .xls workbook, undecodable text and more
// than mostRows rows are refused with the problem said.
bool readSheetBytes(const QByteArray &bytes, const QString &fileName, const QString &programDir, Sheet &sheet,
                    SheetProblem &problem, int mostRows = kMostRowsRead);

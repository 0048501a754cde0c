/*
 * Turns a sheet already read from a teacher's file into a checked word list, or a list with
 * reasons for refusing it. readListFile opens the file and checks its size, readListBytes checks
 * the size again and has the sheet read, and checkSheet finds the two columns, a title, and each
 * word row. Remarks about the whole file carry row 0. The rules' faults are sorted into problems,
 * which refuse the list, and sense clashes, which do not. refusalMessage and fitTitle only format
 * what a ReadList or a title already holds.
 */
#include "lists/ListReader.h"

#include "lists/ListsLog.h"
#include "core/WordRules.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Row 0 marks a remark about the whole file, so refusalMessage prints it without a row number.
ListRemark fileProblem(QString japanese, QString english)
{
    return ListRemark{0, std::move(japanese), std::move(english)};
}

// The list carries only its name and this one problem, so refused() is true and it has no words.
ReadList refusedWith(const QString &fileName, ListRemark problem)
{
    ReadList list;
    list.fileName = fileName;
    list.problems.push_back(std::move(problem));
    return list;
}

// The rows a remark about the whole file names: the first few, in Japanese
// and in English.
constexpr std::size_t kRowsNamed = 5;

// For rows {3, 7} this gives the two numbers joined by the Japanese comma; for seven rows it names
// the first five and adds the "and more" word.
QString rowsJapanese(const std::vector<int> &rows)
{
    QStringList named;
    for (std::size_t i = 0; i < rows.size() && i < kRowsNamed; ++i)
        named << QString::number(rows[i]);
    return QStringLiteral("%1 行目%2")
        .arg(named.join(QStringLiteral("、")), rows.size() > kRowsNamed ? QStringLiteral("ほか") : QString());
}

// For rows {4} this gives "row 4", and for {3, 7} it gives "rows 3, 7". With eight rows only the
// first five appear, followed by " and more".
QString rowsEnglish(const std::vector<int> &rows)
{
    QStringList named;
    for (std::size_t i = 0; i < rows.size() && i < kRowsNamed; ++i)
        named << QString::number(rows[i]);
    return QStringLiteral("row%1 %2%3")
        .arg(rows.size() > 1 ? QStringLiteral("s") : QString(), named.join(QStringLiteral(", ")),
             rows.size() > kRowsNamed ? QStringLiteral(" and more") : QString());
}

}  // namespace

ReadList checkSheet(const Sheet &sheet, const QString &fileName)
{
    ReadList list;
    list.fileName = fileName;
    // An empty sheet stops here, before findColumns sees it.
    if (sheet.empty()) {
        list.problems.push_back(fileProblem(QStringLiteral("単語が１つもありません（空のファイルです）。"),
                                            QStringLiteral("the file holds no words (it is empty)")));
        return list;
    }
    const ColumnChoice columns = findColumns(sheet);
    // When no pair of columns is found, the column finder's own wording is passed on, and no row
    // is looked at.
    if (!columns.found()) {
        list.problems.push_back(fileProblem(columns.problemJapanese, columns.problemEnglish));
        return list;
    }
    list.meaningColumn = columnName(columns.meaning);
    list.spellingColumn = columnName(columns.spelling);
    list.skippedRows = columns.skippedRows;
    // A title row above the words: one cell of text, not a number, alone.
    for (std::size_t i = 0; i < static_cast<std::size_t>(columns.firstWordRow) && list.sheetTitle.isEmpty(); ++i) {
        // For example, a row holding only "Unit 3" becomes the title, while a row holding only
        // "12" parses as a number and is passed over. The scan stops at the first row that
        // qualifies.
        QStringList filled;
        for (const QString &cell : sheet[i].cells) {
            if (!cell.trimmed().isEmpty())
                filled << cell.simplified();
        }
        bool number = false;
        if (filled.size() == 1)
            filled.front().toDouble(&number);
        if (filled.size() == 1 && !number)
            list.sheetTitle = filled.front();
    }

    // Rows that are no words stay out; a row is checked by the rules as a
    // word of the list, and faults are reported by the sheet's row number.
    std::vector<int> rowOfWord;
    std::vector<std::vector<ListRemark>> rowProblems;
    std::vector<WordEntry> candidates;
    std::vector<int> formsRows, marksRows;  // rows whose characters were folded
    for (std::size_t i = static_cast<std::size_t>(columns.firstWordRow); i < sheet.size(); ++i) {
        const SheetRow &row = sheet[i];
        // A short row lacks the later cells, and a missing cell reads as empty instead of going
        // out of range.
        const auto cell = [&](int column) { return column < row.cells.size() ? row.cells[column] : QString(); };
        const CleanCell meaning = cleanCell(cell(columns.meaning), false);
        const CleanCell spelling = cleanCell(cell(columns.spelling), true);
        // A row blank in both columns is dropped without any remark, so rowOfWord holds only the
        // sheet numbers of real words.
        if (meaning.text.isEmpty() && spelling.text.isEmpty())
            continue;
        if (meaning.joinedLines || spelling.joinedLines)
            list.notes.push_back({row.number, QStringLiteral("改行のあるセルを１行につなげました。"),
                                  QStringLiteral("a cell with a line break was joined with a blank")});
        if (spelling.foldedWidth)
            list.notes.push_back({row.number, QStringLiteral("全角の英字「%1」を半角にしました。").arg(spelling.text),
                                  QStringLiteral("full-width letters folded to \"%1\"").arg(spelling.text)});
        // Folded forms and marks are only collected here. They are reported once per file below,
        // so a long list is not flooded with the same note.
        if (meaning.foldedForms || spelling.foldedForms)
            formsRows.push_back(row.number);
        if (spelling.foldedMarks)
            marksRows.push_back(row.number);
        candidates.push_back(WordEntry{meaning.text, spelling.text});
        rowOfWord.push_back(row.number);
    }
    // Said once for the whole file, before the remarks on single rows.
    std::vector<ListRemark> folded;
    if (!formsRows.empty())
        folded.push_back({0,
                          QStringLiteral("〜 などの記号を、このプログラムで使える形に直しました（%1）。")
                              .arg(rowsJapanese(formsRows)),
                          QStringLiteral("marks such as the wave dash changed to forms this program can keep (%1)")
                              .arg(rowsEnglish(formsRows))});
    if (!marksRows.empty())
        folded.push_back({0,
                          QStringLiteral("英語の ’ や – を、キーボードで打てる ' や - に直しました（%1）。")
                              .arg(rowsJapanese(marksRows)),
                          QStringLiteral("typographic apostrophes and dashes in spellings changed to ' and - (%1)")
                              .arg(rowsEnglish(marksRows))});
    // The file-wide notes go in front of the per-row notes already pushed in the loop.
    list.notes.insert(list.notes.begin(), folded.begin(), folded.end());

    if (candidates.empty())
        list.problems.push_back(
            fileProblem(QStringLiteral("単語が１つもありません。"), QStringLiteral("no words found")));
    // Too many words is a problem, but the rows are still checked, so the teacher sees every fault
    // at once.
    if (static_cast<int>(candidates.size()) > WordTable::kMaxWords)
        list.problems.push_back(fileProblem(
            QStringLiteral("単語が %1 語あります。１つのリストは %2 語までです。")
                .arg(candidates.size())
                .arg(WordTable::kMaxWords),
            QStringLiteral("%1 words; a list holds at most %2").arg(candidates.size()).arg(WordTable::kMaxWords)));

    std::vector<bool> refusedRow(candidates.size(), false);
    for (const WordFault &fault : checkWords(candidates, WordSet::OwnList)) {
        // The fault's word number counts from 1 in candidate order, and rowOfWord turns it back
        // into the row the spreadsheet shows.
        const std::size_t index = static_cast<std::size_t>(fault.word) - 1;
        const int row = rowOfWord[index];
        // A shared sense only goes into clashes and does not refuse the list.
        if (fault.kind == WordFault::Kind::SharedSense) {
            const int otherRow = rowOfWord[static_cast<std::size_t>(fault.other) - 1];
            list.clashes.push_back(
                {row, QStringLiteral("意味「%1」が %2 行目と同じです。").arg(fault.detail).arg(otherRow),
                 QStringLiteral("shares the sense \"%1\" with row %2").arg(fault.detail).arg(otherRow)});
            continue;
        }
        refusedRow[index] = true;
        if (fault.kind == WordFault::Kind::Repeated) {
            // Both rows, so the teacher finds the pair without searching.
            const int firstRow = rowOfWord[static_cast<std::size_t>(fault.other) - 1];
            list.problems.push_back(
                {row, QStringLiteral("「%1」が %2 行目と %3 行目にあります。").arg(fault.text).arg(firstRow).arg(row),
                 QStringLiteral("\"%1\" appears in rows %2 and %3").arg(fault.text).arg(firstRow).arg(row)});
            continue;
        }
        // Any other fault is worded by the fault itself.
        list.problems.push_back({row, fault.japanese(), fault.english()});
    }
    // The sort is stable, so file-wide problems (row 0) come first and keep their order, and
    // several faults on one row stay in the order the rules gave them.
    std::stable_sort(list.problems.begin(), list.problems.end(),
                     [](const ListRemark &a, const ListRemark &b) { return a.row < b.row; });
    // Every candidate is kept, including those with problems, with its row beside it at the same
    // index.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        list.words.push_back(candidates[i]);
        list.rows.push_back(rowOfWord[i]);
    }
    return list;
}

ReadList readListBytes(const QByteArray &bytes, const QString &fileName, const QString &programDir)
{
    // Checked here as well as in readListFile, because bytes can also come from somewhere other
    // than a file.
    if (bytes.size() > kLargestListFile)
        return refusedWith(
            fileName,
            fileProblem(QStringLiteral("ファイルが大きすぎます（%1 MB まで）。").arg(kLargestListFile / (1024 * 1024)),
                        QStringLiteral("the file is larger than %1 MB").arg(kLargestListFile / (1024 * 1024))));
    Sheet sheet;
    SheetProblem problem;
    if (!readSheetBytes(bytes, fileName, programDir, sheet, problem))
        return refusedWith(fileName, fileProblem(problem.japanese, problem.english));
    return checkSheet(sheet, fileName);
}

ReadList readListFile(const QString &path, const QString &programDir)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    // The Japanese text names only the file name, while the English one and the log give the full
    // path.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLists) << "cannot open the list" << path << ':' << file.errorString();
        return refusedWith(fileName, fileProblem(QStringLiteral("ファイル「%1」を開けません。").arg(fileName),
                                                 QStringLiteral("cannot open %1").arg(path)));
    }
    if (file.size() > kLargestListFile)
        return refusedWith(
            fileName,
            fileProblem(QStringLiteral("ファイルが大きすぎます（%1 MB まで）。").arg(kLargestListFile / (1024 * 1024)),
                        QStringLiteral("the file is larger than %1 MB").arg(kLargestListFile / (1024 * 1024))));
    // Reading one byte past the limit lets readListBytes refuse a file that grew after its size
    // was checked.
    return readListBytes(file.read(kLargestListFile + 1), fileName, programDir);
}

QString refusalMessage(const ReadList &list)
{
    constexpr int kShown = 20;
    QStringList lines;
    lines << QStringLiteral("「%1」は単語リストとして使えません。").arg(list.fileName);
    int shown = 0;
    for (const ListRemark &problem : list.problems) {
        // With 23 problems, 20 lines are shown and the next line says 3 more.
        if (shown == kShown)
            break;
        lines << (problem.row > 0 ? QStringLiteral("%1 行目: %2").arg(problem.row).arg(problem.japanese)
                                  : problem.japanese);
        ++shown;
    }
    const int more = static_cast<int>(list.problems.size()) - shown;
    if (more > 0)
        lines << QStringLiteral("ほかに %1 件の問題があります。").arg(more);
    lines << QStringLiteral("リストは取り込まれていません。");
    // The lines are joined with carriage returns.
    return lines.join(u'\r');
}

QString fitTitle(const QString &title)
{
    QString out;
    for (QChar c : title.simplified()) {
        // Characters are added one at a time while the width in halves stays within
        // kWidestTitleHalves. The first character that would go over ends the title, even if
        // narrower ones follow it.
        if (meaningWidthInHalves(out + c) > kWidestTitleHalves)
            break;
        out += c;
    }
    return out;
}

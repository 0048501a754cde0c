#pragma once
// What must hold for any bytes at all read as a teacher's list in a text
// format: the splitter, the column finder and the row checks agree with
// each other and with a plain reading of the text. Shared by the fuzzer and
// by test_fuzz_inputs, which replays the seeds. Empty when all is well.

#include "lists/ListReader.h"
#include "sheets/SheetText.h"

#include <QString>

namespace listchecks {

inline QString checkSplit(const QString &text, QChar separator)
{
    const SplitText split = splitDelimited(text, separator);
    if (static_cast<int>(split.rows.size()) > kMostRowsRead)
        return QStringLiteral("more rows than the limit were read");
    int last = 0;
    for (const SheetRow &row : split.rows) {
        if (row.number <= last)
            return QStringLiteral("row numbers do not rise");
        last = row.number;
        if (row.cells.isEmpty())
            return QStringLiteral("a row without cells");
    }
    // Without quotes the splitter is a plain split by lines and separators,
    // blank lines left out.
    if (!text.contains(u'"') && !split.tooManyRows) {
        QString lines = text;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        int number = 0;
        std::size_t next = 0;
        const QStringList all = lines.split(u'\n');
        for (int i = 0; i < all.size(); ++i) {
            const QString &line = all[i];
            ++number;
            if (line.trimmed().isEmpty() || (line.split(separator).join(QString()).trimmed().isEmpty()))
                continue;
            if (next >= split.rows.size())
                return QStringLiteral("line %1 is missing from the rows").arg(number);
            const SheetRow &row = split.rows[next++];
            if (row.number != number || row.cells != line.split(separator))
                return QStringLiteral("line %1 was split differently").arg(number);
        }
        if (next != split.rows.size())
            return QStringLiteral("more rows than lines");
    }
    return {};
}

inline QString checkListBytes(const QByteArray &bytes)
{
    QString text;
    if (decodeSheetText(bytes, text)) {
        for (QChar separator : {QChar(u','), QChar(u'\t')}) {
            if (const QString failure = checkSplit(text, separator); !failure.isEmpty())
                return failure;
        }
        const SplitText split = splitDelimited(text, guessSeparator(text));
        const ColumnChoice columns = findColumns(split.rows);
        if (columns.found()) {
            if (columns.meaning == columns.spelling)
                return QStringLiteral("one column taken for both");
            if (columns.firstWordRow < 0 || columns.firstWordRow > static_cast<int>(split.rows.size()))
                return QStringLiteral("the first word row lies outside the sheet");
        } else if (columns.problemJapanese.isEmpty() || columns.problemEnglish.isEmpty()) {
            return QStringLiteral("no columns and no message");
        }
    }
    // No program folder: the workbook reader is not loaded here, so bytes
    // that look like a workbook are refused for that, and text is read.
    const ReadList list = readListBytes(bytes, QStringLiteral("list.csv"), QString());
    if (list.words.size() != list.rows.size())
        return QStringLiteral("words and rows differ in number");
    if (!list.refused() && (list.words.empty() || static_cast<int>(list.words.size()) > 60))
        return QStringLiteral("a list of %1 words was accepted").arg(list.words.size());
    for (const ListRemark &problem : list.problems) {
        if (problem.japanese.isEmpty() || problem.english.isEmpty())
            return QStringLiteral("a problem without its text");
        if (problem.row != 0 && std::find(list.rows.cbegin(), list.rows.cend(), problem.row) == list.rows.cend())
            return QStringLiteral("a problem on row %1, which holds no word").arg(problem.row);
    }
    if (list.refused() && refusalMessage(list).isEmpty())
        return QStringLiteral("a refusal without a message");
    return {};
}

}  // namespace listchecks

/*
 * Reads the first worksheet of an .xlsx workbook, and chooses between workbook and text reading
 * for any sheet file. readWorkbook opens the archive through ZipArchive and finds the first sheet
 * element's relationship id in xl/workbook.xml. It resolves that relationship's target against xl,
 * falling back to xl/worksheets/sheet1.xml, then loads the shared strings and walks the
 * worksheet's rows and cells into a map keyed by row number. A part that is merely absent is
 * tolerated for the relationships and shared strings but not for the workbook or worksheet; any
 * problem readPart states ends the read.
 */
#include "sheets/Workbook.h"

#include "sheets/SheetsLog.h"
#include "sheets/ZipArchive.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>

namespace {

SheetProblem fileProblem(QString japanese, QString english)
{
    return SheetProblem{std::move(japanese), std::move(english)};
}

// Reads one part of the workbook whole. False when it is absent (problem
// left empty) or cannot be read (problem said).
bool readPart(ZipArchive &zip, const QString &name, QByteArray &out, SheetProblem &problem)
{
    // Absent leaves problem untouched, so callers tell absence from failure by whether
    // problem.japanese is empty.
    switch (zip.read(name, kLargestWorkbookPart, out)) {
    case ZipArchive::Part::Read:
        return true;
    case ZipArchive::Part::Absent:
        return false;
    case ZipArchive::Part::CannotOpen:
        problem = fileProblem(QStringLiteral("ブックの中身（%1）を開けません。").arg(name),
                              QStringLiteral("cannot open the part %1 of the workbook").arg(name));
        return false;
    case ZipArchive::Part::Damaged:
        // Damaged breaks out to the damaged message after the switch, which is also where any
        // value the switch does not return on ends up.
        break;
    case ZipArchive::Part::TooLarge:
        // The limit is shown in whole megabytes, 50 for kLargestWorkbookPart.
        problem = fileProblem(QStringLiteral("ブックの中身（%1）が大きすぎます（%2 MB まで）。")
                                  .arg(name)
                                  .arg(kLargestWorkbookPart / (1024 * 1024)),
                              QStringLiteral("the part %1 of the workbook unpacks to more than %2 MB")
                                  .arg(name)
                                  .arg(kLargestWorkbookPart / (1024 * 1024)));
        return false;
    }
    problem = fileProblem(QStringLiteral("ブックの中身（%1）が壊れています。").arg(name),
                          QStringLiteral("the part %1 of the workbook is damaged").arg(name));
    return false;
}

// The text of a shared string or an inline string: its runs joined, the
// phonetic runs (furigana) left out.
QString readStringItem(QXmlStreamReader &xml)
{
    // Called with the reader on the start element of an si or is item; that element's name marks
    // where the item ends.
    const QString end = xml.name().toString();
    QString text;
    // Depth of nested phonetic elements; any t inside them is furigana and is skipped.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// "BC12" -> column 54 (0-based), -1 when the reference has no letters.
int columnOfReference(QStringView reference)
{
    // Base 26 with no zero digit: for BC, B gives 2, then 2*26 + 3 = 55, minus 1 is 54.
    int column = 0;
    bool any = false;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        // Digits end the letters; a reference of only digits, or an empty one, leaves any false
        // and gives -1.
        if (u < 'A' || u > 'Z')
            break;
        column = column * 26 + (u - 'A' + 1);
        any = true;
        // Past 16384, the most columns a worksheet can have, the reference is rejected.
        if (column > 16384)
            return -1;
    }
    return any ? column - 1 : -1;
}

QString resolvePart(const QString &base, const QString &target)
{
    // A target starting with / names a path from the archive's root.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = base.split(u'/');
    for (const QString &step : target.split(u'/')) {
        // Relative steps apply to base: with base xl, worksheets/sheet1.xml gives
        // xl/worksheets/sheet1.xml and ../x.xml gives x.xml; a .. beyond the root is dropped.
        if (step == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (step != u".") {
            parts << step;
        }
    }
    return parts.join(u'/');
}

}  // namespace

bool readWorkbook(const QByteArray &bytes, const QString &programDir, Sheet &sheet, SheetProblem &problem, int mostRows)
{
    ZipArchive zip(programDir, bytes);
    if (zip.opened() == ZipArchive::Opened::NoModule) {
        problem =
            fileProblem(QStringLiteral("Excel のブック（.xlsx）を読む部品（%1）が見つかりません。"
                                       "プログラムを入れ直すか、リストを「CSV UTF-8」で保存し直して下さい。")
                            .arg(zip.modulePath()),
                        QStringLiteral("the module that reads workbooks (%1) cannot be loaded").arg(zip.modulePath()));
        return false;
    }
    if (zip.opened() != ZipArchive::Opened::Open) {
        problem =
            fileProblem(QStringLiteral("Excel のブック（.xlsx）として読めません。ファイルが壊れているかもしれません。"),
                        QStringLiteral("not a readable .xlsx workbook (not a zip archive)"));
        return false;
    }
    // For a workbook or worksheet part that is absent: the file is a zip but holds no readable
    // sheet.
    const auto unreadable = [&] {
        problem = fileProblem(QStringLiteral("Excel のブック（.xlsx）の中にワークシートが見つかりません。"),
                              QStringLiteral("the workbook holds no worksheet that can be read"));
        return false;
    };

    // The first sheet in the workbook's order, through its relationship.
    QByteArray part;
    if (!readPart(zip, QStringLiteral("xl/workbook.xml"), part, problem))
        return problem.japanese.isEmpty() ? unreadable() : false;
    QString firstSheetId;
    {
        QXmlStreamReader xml(part);
        // Only the first sheet element counts: the loop stops once its id is known. The
        // attribute's local name is matched, so a prefixed id is found.
        while (!xml.atEnd() && firstSheetId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.name() == u"id")
                        firstSheetId = attribute.value().toString();
                }
            }
        }
    }
    // Used when the workbook names no sheet id, or its relationships are absent or hold no
    // matching Id.
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!firstSheetId.isEmpty() && readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), part, problem)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QLatin1String("Id")) == firstSheetId) {
                sheetPart =
                    resolvePart(QStringLiteral("xl"), xml.attributes().value(QLatin1String("Target")).toString());
                break;
            }
        }
    }
    // Set here only when the relationships part existed but could not be read.
    if (!problem.japanese.isEmpty())
        return false;

    std::vector<QString> shared;
    // An absent shared strings part is no problem: shared stays empty, and every s cell then reads
    // empty.
    if (readPart(zip, QStringLiteral("xl/sharedStrings.xml"), part, problem)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                shared.push_back(readStringItem(xml));
        }
        // The strings read before the fault are kept; cells past them read empty.
        if (xml.hasError())
            qCWarning(lcSheets) << "workbook: the shared strings break off at line" << xml.lineNumber() << ':'
                                << xml.errorString();
    }
    if (!problem.japanese.isEmpty())
        return false;

    if (!readPart(zip, sheetPart, part, problem))
        return problem.japanese.isEmpty() ? unreadable() : false;
    QXmlStreamReader xml(part);
    // Keyed by row number, so rows come out in ascending order whatever the file's order, and
    // cells given for one row number more than once land in one list.
    std::map<int, QStringList> rows;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            const int given = xml.attributes().value(QLatin1String("r")).toInt();
            // A row without a usable r attribute takes the number after the previous row: row 3
            // followed by two unnumbered rows gives 4 and 5.
            rowNumber = given > 0 ? given : rowNumber + 1;
            // 1048576 is the most rows a worksheet can have; a larger number stops the reading.
            if (rowNumber > 1048576)
                break;
        } else if (xml.name() == u"c") {
            const QString reference = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            int column = columnOfReference(reference);
            // Creates the row's entry on its first cell, even when that cell is then skipped for
            // its column.
            QStringList &cells = rows[rowNumber];
            if (column < 0)
                column = static_cast<int>(cells.size());
            // The skipped cell's inner elements are passed over by the outer loop, since none is a
            // row or c.
            if (column > 255)
                continue;
            QString value;
            // Reads to the cell's own end. v holds the stored value, a shared-string index for s
            // cells; is holds an inline string; other children are ignored.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == u"is") {
                    value = readStringItem(xml);
                } else if (xml.isEndElement() && xml.name() == u"c") {
                    break;
                }
            }
            // Text like 2 gives shared[2]; a non-number or an out-of-range index gives an empty
            // cell.
            if (type == u"s") {
                bool ok = false;
                const qsizetype index = value.toLongLong(&ok);
                value = ok && index >= 0 && index < static_cast<qsizetype>(shared.size())
                            ? shared[static_cast<std::size_t>(index)]
                            : QString();
            }
            // Pads with empty cells, so a cell in column D after one in A leaves B and C empty.
            while (cells.size() <= column)
                cells << QString();
            cells[column] = value;
        }
        // Stops once the map holds more than mostRows rows, so later rows are never parsed.
        if (rows.size() > static_cast<std::size_t>(mostRows))
            break;
    }
    // A worksheet that breaks off keeps the rows read before the fault.
    if (xml.hasError() && !rows.empty())
        qCWarning(lcSheets) << "workbook: the worksheet breaks off after" << rows.size() << "rows at line"
                            << xml.lineNumber() << ':' << xml.errorString();
    if (xml.hasError() && rows.empty()) {
        problem = fileProblem(QStringLiteral("Excel のブック（.xlsx）のワークシートが壊れています。"),
                              QStringLiteral("the worksheet is not well-formed XML"));
        return false;
    }
    sheet.clear();
    // Rows with no cells, or whose cells are all blank after trimming, are dropped; the rest keep
    // their spreadsheet row number.
    for (auto &[number, cells] : rows) {
        const bool blank =
            std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.trimmed().isEmpty(); });
        if (!blank)
            sheet.push_back(SheetRow{number, cells});
        // Counts kept rows, so mostRows + 1 non-blank rows are refused.
        if (static_cast<int>(sheet.size()) > mostRows) {
            problem = fileProblem(QStringLiteral("行が多すぎます（%1 行まで）。").arg(mostRows),
                                  QStringLiteral("more than %1 rows").arg(mostRows));
            return false;
        }
    }
    return true;
}

bool readSheetBytes(const QByteArray &bytes, const QString &fileName, const QString &programDir, Sheet &sheet,
                    SheetProblem &problem, int mostRows)
{
    // The suffix is checked before the leading bytes, so a file named .xls is refused whatever it
    // holds.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // D0 CF 11 E0 begins a compound file, the container of old .xls workbooks.
    if (suffix == u"xls" || bytes.startsWith("\xD0\xCF\x11\xE0")) {
        // The single CR breaks the message into two lines in the box.
        problem = fileProblem(QStringLiteral("古い Excel の形式（.xls）は読めません。\r"
                                             "Excel で「名前を付けて保存」から「Excel ブック（.xlsx）」か"
                                             "「CSV UTF-8」で保存し直して下さい。"),
                              QStringLiteral("an old .xls workbook; save it as .xlsx or CSV first"));
        return false;
    }
    // PK 03 04 begins a zip's local file header, so a workbook under another name still reads as
    // one.
    if (suffix == u"xlsx" || bytes.startsWith("PK\x03\x04"))
        return readWorkbook(bytes, programDir, sheet, problem, mostRows);
    QString text;
    if (!decodeSheetText(bytes, text)) {
        problem = fileProblem(QStringLiteral("文字を読み取れません。Excel のブック（.xlsx）か、"
                                             "CSV・タブ区切りのテキスト（UTF-8、UTF-16、Shift_JIS）を選んで下さい。"),
                              QStringLiteral("not text in UTF-8, UTF-16 or Shift_JIS, and not a workbook"));
        return false;
    }
    // The separator is guessed from the text itself, whatever the suffix, so a .csv holding tabs
    // still splits.
    SplitText split = splitDelimited(text, guessSeparator(text), mostRows);
    if (split.tooManyRows) {
        problem = fileProblem(QStringLiteral("行が多すぎます（%1 行まで）。").arg(mostRows),
                              QStringLiteral("more than %1 rows").arg(mostRows));
        return false;
    }
    sheet = std::move(split.rows);
    return true;
}

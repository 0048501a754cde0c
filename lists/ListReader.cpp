#include "lists/ListReader.h"

#include "core/Cp932.h"
#include "sheets/ZipArchive.h"
#include "core/WordRules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <map>

namespace {

ListRemark fileProblem(QString japanese, QString english)
{
    return ListRemark{0, std::move(japanese), std::move(english)};
}

ReadList refusedWith(const QString &fileName, ListRemark problem)
{
    ReadList list;
    list.fileName = fileName;
    list.problems.push_back(std::move(problem));
    return list;
}

// Reads one part of the workbook whole. False when it is absent (problem
// left empty) or cannot be read (problem said).
bool readPart(ZipArchive &zip, const QString &name, QByteArray &out, ListRemark &problem)
{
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
        break;
    case ZipArchive::Part::TooLarge:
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
    const QString end = xml.name().toString();
    QString text;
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
    int column = 0;
    bool any = false;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        column = column * 26 + (u - 'A' + 1);
        any = true;
        if (column > 16384)
            return -1;
    }
    return any ? column - 1 : -1;
}

QString resolvePart(const QString &base, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = base.split(u'/');
    for (const QString &step : target.split(u'/')) {
        if (step == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (step != u".") {
            parts << step;
        }
    }
    return parts.join(u'/');
}

} // namespace

bool readWorkbook(const QByteArray &bytes, const QString &programDir, Sheet &sheet, ListRemark &problem)
{
    ZipArchive zip(programDir, bytes);
    if (zip.opened() == ZipArchive::Opened::NoModule) {
        problem = fileProblem(QStringLiteral("Excel のブック（.xlsx）を読む部品（%1）が見つかりません。"
                                             "プログラムを入れ直すか、リストを「CSV UTF-8」で保存し直して下さい。")
                                  .arg(zip.modulePath()),
                              QStringLiteral("the module that reads workbooks (%1) cannot be loaded")
                                  .arg(zip.modulePath()));
        return false;
    }
    if (zip.opened() != ZipArchive::Opened::Open) {
        problem = fileProblem(QStringLiteral("Excel のブック（.xlsx）として読めません。ファイルが壊れているかもしれません。"),
                              QStringLiteral("not a readable .xlsx workbook (not a zip archive)"));
        return false;
    }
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
        while (!xml.atEnd() && firstSheetId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.name() == u"id")
                        firstSheetId = attribute.value().toString();
                }
            }
        }
    }
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!firstSheetId.isEmpty() && readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), part, problem)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QLatin1String("Id")) == firstSheetId) {
                sheetPart = resolvePart(QStringLiteral("xl"), xml.attributes().value(QLatin1String("Target")).toString());
                break;
            }
        }
    }
    if (!problem.japanese.isEmpty())
        return false;

    std::vector<QString> shared;
    if (readPart(zip, QStringLiteral("xl/sharedStrings.xml"), part, problem)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                shared.push_back(readStringItem(xml));
        }
    }
    if (!problem.japanese.isEmpty())
        return false;

    if (!readPart(zip, sheetPart, part, problem))
        return problem.japanese.isEmpty() ? unreadable() : false;
    QXmlStreamReader xml(part);
    std::map<int, QStringList> rows;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            const int given = xml.attributes().value(QLatin1String("r")).toInt();
            rowNumber = given > 0 ? given : rowNumber + 1;
            if (rowNumber > 1048576)
                break;
        } else if (xml.name() == u"c") {
            const QString reference = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            int column = columnOfReference(reference);
            QStringList &cells = rows[rowNumber];
            if (column < 0)
                column = static_cast<int>(cells.size());
            if (column > 255)
                continue;
            QString value;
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
            if (type == u"s") {
                bool ok = false;
                const qsizetype index = value.toLongLong(&ok);
                value = ok && index >= 0 && index < static_cast<qsizetype>(shared.size())
                    ? shared[static_cast<std::size_t>(index)]
                    : QString();
            }
            while (cells.size() <= column)
                cells << QString();
            cells[column] = value;
        }
        if (rows.size() > static_cast<std::size_t>(kMostRowsRead))
            break;
    }
    if (xml.hasError() && rows.empty()) {
        problem = fileProblem(QStringLiteral("Excel のブック（.xlsx）のワークシートが壊れています。"),
                              QStringLiteral("the worksheet is not well-formed XML"));
        return false;
    }
    sheet.clear();
    for (auto &[number, cells] : rows) {
        const bool blank = std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.trimmed().isEmpty(); });
        if (!blank)
            sheet.push_back(SheetRow{number, cells});
        if (static_cast<int>(sheet.size()) > kMostRowsRead) {
            problem = fileProblem(QStringLiteral("行が多すぎます（%1 行まで）。").arg(kMostRowsRead),
                                  QStringLiteral("more than %1 rows").arg(kMostRowsRead));
            return false;
        }
    }
    return true;
}

bool decodeListText(const QByteArray &bytes, QString &text)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (bytes.size() % 2 != 0)
            return false;
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decoder(bytes.mid(2));
        return !decoder.hasError();
    }
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (body.contains('\0'))
        return false;
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(body);
    if (!utf8.hasError()) {
        text = asUtf8;
        return true;
    }
    if (const auto cp932 = decodeCp932(body)) {
        text = *cp932;
        return true;
    }
    return false;
}

ReadList checkSheet(const Sheet &sheet, const QString &fileName)
{
    ReadList list;
    list.fileName = fileName;
    if (sheet.empty()) {
        list.problems.push_back(fileProblem(QStringLiteral("単語が１つもありません（空のファイルです）。"),
                                            QStringLiteral("the file holds no words (it is empty)")));
        return list;
    }
    const ColumnChoice columns = findColumns(sheet);
    if (!columns.found()) {
        list.problems.push_back(fileProblem(columns.problemJapanese, columns.problemEnglish));
        return list;
    }
    list.meaningColumn = columnName(columns.meaning);
    list.spellingColumn = columnName(columns.spelling);
    list.skippedRows = columns.skippedRows;

    // Rows that are no words stay out; a row is checked by the rules as a
    // word of the list, and faults are reported by the sheet's row number.
    std::vector<int> rowOfWord;
    std::vector<std::vector<ListRemark>> rowProblems;
    std::vector<WordEntry> candidates;
    for (std::size_t i = static_cast<std::size_t>(columns.firstWordRow); i < sheet.size(); ++i) {
        const SheetRow &row = sheet[i];
        const auto cell = [&](int column) { return column < row.cells.size() ? row.cells[column] : QString(); };
        const CleanCell meaning = cleanCell(cell(columns.meaning), false);
        const CleanCell spelling = cleanCell(cell(columns.spelling), true);
        if (meaning.text.isEmpty() && spelling.text.isEmpty())
            continue;
        if (meaning.joinedLines || spelling.joinedLines)
            list.notes.push_back({row.number, QStringLiteral("改行のあるセルを１行につなげました。"),
                                  QStringLiteral("a cell with a line break was joined with a blank")});
        if (spelling.foldedWidth)
            list.notes.push_back({row.number, QStringLiteral("全角の英字「%1」を半角にしました。").arg(spelling.text),
                                  QStringLiteral("full-width letters folded to \"%1\"").arg(spelling.text)});
        candidates.push_back(WordEntry{meaning.text, spelling.text});
        rowOfWord.push_back(row.number);
    }

    if (candidates.empty())
        list.problems.push_back(fileProblem(QStringLiteral("単語が１つもありません。"), QStringLiteral("no words found")));
    if (static_cast<int>(candidates.size()) > WordTable::kMaxWords)
        list.problems.push_back(fileProblem(
            QStringLiteral("単語が %1 語あります。１つのリストは %2 語までです。").arg(candidates.size()).arg(WordTable::kMaxWords),
            QStringLiteral("%1 words; a list holds at most %2").arg(candidates.size()).arg(WordTable::kMaxWords)));

    std::vector<bool> refusedRow(candidates.size(), false);
    for (const WordFault &fault : checkWords(candidates, WordSet::OwnList)) {
        const std::size_t index = static_cast<std::size_t>(fault.word) - 1;
        const int row = rowOfWord[index];
        if (fault.kind == WordFault::Kind::SharedSense) {
            const int otherRow = rowOfWord[static_cast<std::size_t>(fault.other) - 1];
            list.clashes.push_back({row,
                                    QStringLiteral("意味「%1」が %2 行目と同じです。").arg(fault.detail).arg(otherRow),
                                    QStringLiteral("shares the sense \"%1\" with row %2").arg(fault.detail).arg(otherRow)});
            continue;
        }
        refusedRow[index] = true;
        list.problems.push_back({row, fault.japanese(), fault.english()});
    }
    std::stable_sort(list.problems.begin(), list.problems.end(),
                     [](const ListRemark &a, const ListRemark &b) { return a.row < b.row; });
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        list.words.push_back(candidates[i]);
        list.rows.push_back(rowOfWord[i]);
    }
    return list;
}

ReadList readListBytes(const QByteArray &bytes, const QString &fileName, const QString &programDir)
{
    if (bytes.size() > kLargestListFile)
        return refusedWith(fileName, fileProblem(QStringLiteral("ファイルが大きすぎます（%1 MB まで）。")
                                                     .arg(kLargestListFile / (1024 * 1024)),
                                                 QStringLiteral("the file is larger than %1 MB")
                                                     .arg(kLargestListFile / (1024 * 1024))));
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xls" || bytes.startsWith("\xD0\xCF\x11\xE0")) {
        return refusedWith(fileName,
                           fileProblem(QStringLiteral("古い Excel の形式（.xls）は読めません。\r"
                                                      "Excel で「名前を付けて保存」から「Excel ブック（.xlsx）」か"
                                                      "「CSV UTF-8」で保存し直して下さい。"),
                                       QStringLiteral("an old .xls workbook; save it as .xlsx or CSV first")));
    }
    if (suffix == u"xlsx" || bytes.startsWith("PK\x03\x04")) {
        Sheet sheet;
        ListRemark problem;
        if (!readWorkbook(bytes, programDir, sheet, problem))
            return refusedWith(fileName, problem);
        return checkSheet(sheet, fileName);
    }
    QString text;
    if (!decodeListText(bytes, text))
        return refusedWith(fileName,
                           fileProblem(QStringLiteral("文字を読み取れません。Excel のブック（.xlsx）か、"
                                                      "CSV・タブ区切りのテキスト（UTF-8、UTF-16、Shift_JIS）を選んで下さい。"),
                                       QStringLiteral("not text in UTF-8, UTF-16 or Shift_JIS, and not a workbook")));
    const SplitText split = splitDelimited(text, guessSeparator(text));
    if (split.tooManyRows)
        return refusedWith(fileName, fileProblem(QStringLiteral("行が多すぎます（%1 行まで）。").arg(kMostRowsRead),
                                                 QStringLiteral("more than %1 rows").arg(kMostRowsRead)));
    return checkSheet(split.rows, fileName);
}

ReadList readListFile(const QString &path, const QString &programDir)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusedWith(fileName, fileProblem(QStringLiteral("ファイル「%1」を開けません。").arg(fileName),
                                                 QStringLiteral("cannot open %1").arg(path)));
    if (file.size() > kLargestListFile)
        return refusedWith(fileName, fileProblem(QStringLiteral("ファイルが大きすぎます（%1 MB まで）。")
                                                     .arg(kLargestListFile / (1024 * 1024)),
                                                 QStringLiteral("the file is larger than %1 MB")
                                                     .arg(kLargestListFile / (1024 * 1024))));
    return readListBytes(file.read(kLargestListFile + 1), fileName, programDir);
}

QString refusalMessage(const ReadList &list)
{
    constexpr int kShown = 20;
    QStringList lines;
    lines << QStringLiteral("「%1」は単語リストとして使えません。").arg(list.fileName);
    int shown = 0;
    for (const ListRemark &problem : list.problems) {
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
    return lines.join(u'\r');
}

QString fitTitle(const QString &title)
{
    QString out;
    for (QChar c : title.simplified()) {
        if (meaningWidthInHalves(out + c) > kWidestTitleHalves)
            break;
        out += c;
    }
    return out;
}

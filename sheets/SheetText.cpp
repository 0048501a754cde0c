/*
 * Turns the bytes of a word-list sheet into rows and picks its meaning and spelling columns.
 * decodeSheetText finds the encoding: UTF-16 by its byte-order mark, else strict UTF-8, else
 * CP932. guessSeparator chooses tab or comma, and splitDelimited breaks the text into numbered
 * rows. findColumns cleans and classifies every cell through cleanCell and cellKind to choose one
 * column of each kind, or else fills a Japanese and an English problem text naming the columns it
 * saw.
 */
#include "sheets/SheetText.h"

#include "core/Cp932.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <utility>

// Reads the text as quoted or unquoted fields: inside quotes a doubled quote is one quote, and
// outside them CR, LF or CRLF ends a row. Rows whose cells are all blank are dropped but still
// counted, so "a,b\r\n\r\nc" gives row 1 {a, b} and row 3 {c}. The first non-blank row beyond
// mostRows is not kept; it sets tooManyRows and stops the scan.
SplitText splitDelimited(const QString &text, QChar separator, int mostRows)
{
    SplitText out;
    SheetRow row;
    row.number = 1;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false;  // something (even a pair of quotes) was in this field
    int record = 1;

    const auto endField = [&] {
        row.cells << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRow = [&] {
        endField();
        const bool blank = std::all_of(row.cells.cbegin(), row.cells.cend(),
                                       [](const QString &cell) { return cell.trimmed().isEmpty(); });
        if (!blank) {
            if (static_cast<int>(out.rows.size()) >= mostRows)
                out.tooManyRows = true;
            else
                out.rows.push_back(row);
        }
        ++record;
        row = SheetRow{record, {}};
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !out.tooManyRows; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (c == u'\r') {
                // A line break inside a cell is kept as one LF.
                if (i + 1 < n && text.at(i + 1) == u'\n')
                    ++i;
                field += u'\n';
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start, after nothing but blanks, which
        // are dropped. A quote later in a field, or after a closing quote, stays as text, so ab"c
        // stays ab"c.
        if (c == u'"' && !fieldStarted && field.trimmed().isEmpty()) {
            field.clear();
            inQuotes = true;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endRow();
        } else {
            // Text after a closing quote is kept, as spreadsheets do.
            field += c;
            if (!c.isSpace())
                fieldStarted = true;
        }
    }
    // Closes a last row that has no line break after it. After a final line break the field, the
    // cells and fieldStarted are already reset, so no empty row is added. A quote left open keeps
    // the rest of the text in the last cell.
    if (!out.tooManyRows && (!field.isEmpty() || !row.cells.isEmpty() || fieldStarted))
        endRow();
    return out;
}

// Splits the first 8192 characters both ways, with splitDelimited's default row limit, and counts
// the rows that come out with two cells or more. A tie, including text with neither separator,
// gives the comma.
QChar guessSeparator(const QString &text)
{
    // Look at the first rows only. The separator that splits more rows into
    // two cells or more wins; a comma inside a meaning splits only some.
    const QString head = text.left(8192);
    const auto rowsSplit = [&](QChar separator) {
        const SplitText split = splitDelimited(head, separator);
        return std::count_if(split.rows.cbegin(), split.rows.cend(),
                             [](const SheetRow &row) { return row.cells.size() >= 2; });
    };
    return rowsSplit(u'\t') > rowsSplit(u',') ? QChar(u'\t') : QChar(u',');
}

// Full-width Latin letters and digits (U+FF01..U+FF5E) and the ideographic space fall outside the
// ranges below, so they do not count as Japanese; this lets cleanCell fold them in an English
// cell.
bool isJapaneseCharacter(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Han:
        return true;
    case QChar::Script_Common:
    case QChar::Script_Inherited:
        // The marks kana are written with belong to no script of their own:
        // the prolonged sound mark, the middle dot, the (half-width) voicing
        // marks and the combining voicing marks.
        return (c >= 0x3099 && c <= 0x30FF) || (c >= 0xFF70 && c <= 0xFF9F);
    default:
        return false;
    }
}

// Walks code points rather than UTF-16 units, so a kanji stored as a surrogate pair is judged as
// one character.
bool holdsJapanese(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (isJapaneseCharacter(c))
            return true;
    }
    return false;
}

// UTF-16 needs its byte-order mark and an even byte count. Other text loses a UTF-8 byte-order
// mark and is refused if it holds a NUL byte. It is then tried as strict UTF-8 before CP932, so
// plain ASCII reads as UTF-8. If both fail, it returns false and leaves text as it was.
bool decodeSheetText(const QByteArray &bytes, QString &text)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (bytes.size() % 2 != 0)
            return false;
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decoder(bytes.mid(2));
        return !decoder.hasError();
    }
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // NUL is valid UTF-8, so without this check UTF-16 lacking a byte-order mark would decode as
    // text full of NULs.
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

bool foldToCp932Forms(QString &text)
{
    // The JIS table's characters of these codes have no CP932 form; the
    // Microsoft table's do. The yen sign and the overline go to their
    // full-width forms: 0x5C and 0x7E read back as \ and ~.
    static constexpr std::pair<char16_t, char16_t> kForms[] = {
        {0x301C, 0xFF5E},  // 〜 wave dash → ～
        {0x2016, 0x2225},  // ‖ double vertical line → ∥
        {0x2212, 0xFF0D},  // − minus sign → －
        {0x00A2, 0xFFE0},  // ¢ → ￠
        {0x00A3, 0xFFE1},  // £ → ￡
        {0x00AC, 0xFFE2},  // ¬ → ￢
        {0x2014, 0x2015},  // — em dash → ― horizontal bar
        {0x00A6, 0xFFE4},  // ¦ → ￤
        {0x00A5, 0xFFE5},  // ¥ → ￥
        {0x203E, 0xFFE3},  // ‾ overline → ￣
        {0x00A0, u' '},    // no-break space → blank
    };
    bool changed = false;
    for (QChar &c : text) {
        for (const auto &[from, to] : kForms) {
            if (c.unicode() == from) {
                c = QChar(to);
                changed = true;
                break;
            }
        }
    }
    return changed;
}

// Turns typographic apostrophes and hyphens into ASCII ones, so "don’t" becomes "don't"; cellKind
// accepts only the ASCII marks in a spelling.
bool foldSpellingMarks(QString &text)
{
    bool changed = false;
    for (QChar &c : text) {
        switch (c.unicode()) {
        case 0x2019:  // ’
        case 0x2018:  // ‘
        case 0x2032:  // ′ prime
        case 0xFF07:  // ＇ full-width apostrophe
            c = QChar(u'\'');
            changed = true;
            break;
        case 0x2010:  // ‐ hyphen
        case 0x2011:  // ‑ non-breaking hyphen
        case 0x2013:  // – en dash
            c = QChar(u'-');
            changed = true;
            break;
        default:
            break;
        }
    }
    return changed;
}

// Joins a cell's lines with single spaces, trimming each line and dropping blank ones.
// "run\r\n\r\nfast" gives "run fast" with joinedLines set; one line with a trailing break leaves
// joinedLines false. CP932 forms are always folded. With fold set and no Japanese in the cell,
// marks and widths are folded too, so "ｃａｔ" becomes "cat" with foldedWidth set.
CleanCell cleanCell(const QString &raw, bool fold)
{
    CleanCell cell;
    QString text = raw;
    if (text.contains(u'\n') || text.contains(u'\r')) {
        QStringList parts;
        for (const QString &part : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
        }
        const QString joined = parts.join(u' ');
        cell.joinedLines = parts.size() > 1;
        text = joined;
    }
    // Trimmed first, so that a no-break space at an edge goes unremarked.
    text = text.trimmed();
    cell.foldedForms = foldToCp932Forms(text);
    // Full-width forms of ASCII (U+FF01..U+FF5E) and the ideographic space
    // become their ASCII forms when the cell has no Japanese; in a Japanese
    // meaning they stay as they are.
    if (fold && !holdsJapanese(text)) {
        cell.foldedMarks = foldSpellingMarks(text);
        for (QChar &c : text) {
            const char16_t u = c.unicode();
            if (u >= 0xFF01 && u <= 0xFF5E) {
                // The full-width block runs parallel to ASCII from '!': U+FF41 ａ minus U+FF01 plus
                // 0x21 gives 0x61, a.
                c = QChar(static_cast<char16_t>(u - 0xFF01 + 0x21));
                cell.foldedWidth = true;
            } else if (u == 0x3000) {
                c = QChar(u' ');
                cell.foldedWidth = true;
            }
        }
    }
    cell.text = text.trimmed();
    return cell;
}

// Checks in order: empty, any Japanese, spelling, number. A spelling is ASCII letters with spaces,
// hyphens, apostrophes and periods, and holds at least one letter, so "o'clock" is a Spelling.
// "3.5" is a Number, and so is a cell of only hyphens or periods. "A4" fits neither and is Other.
CellKind cellKind(const QString &cleaned)
{
    if (cleaned.isEmpty())
        return CellKind::Empty;
    if (holdsJapanese(cleaned))
        return CellKind::Japanese;
    bool letter = false, digitsOnly = true, spellingOnly = true;
    for (QChar c : cleaned) {
        const char16_t u = c.unicode();
        const bool isLetter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        letter = letter || isLetter;
        if (!(u >= '0' && u <= '9') && u != '.' && u != '-' && u != '+')
            digitsOnly = false;
        if (!isLetter && u != ' ' && u != '-' && u != '\'' && u != '.')
            spellingOnly = false;
    }
    if (spellingOnly && letter)
        return CellKind::Spelling;
    if (digitsOnly)
        return CellKind::Number;
    return CellKind::Other;
}

// Spreadsheet column letters from a zero-based index, in base 26 with no zero digit: 0 gives A, 25
// gives Z, and 26 gives AA (n = 27 yields A, then n = 1 yields A).
QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

namespace {

struct ColumnCounts {
    int japanese = 0;
    int spelling = 0;
    QString sample;  // the first text seen in the column
};

}  // namespace

ColumnChoice findColumns(const Sheet &sheet)
{
    ColumnChoice choice;
    int width = 0;
    for (const SheetRow &row : sheet)
        width = std::max(width, static_cast<int>(row.cells.size()));
    std::vector<ColumnCounts> columns(static_cast<std::size_t>(width));
    const auto kindAt = [&](const SheetRow &row, int column) {
        return column < row.cells.size() ? cellKind(cleanCell(row.cells[column]).text) : CellKind::Empty;
    };
    for (const SheetRow &row : sheet) {
        for (int c = 0; c < row.cells.size(); ++c) {
            const QString text = cleanCell(row.cells[c]).text;
            ColumnCounts &counts = columns[static_cast<std::size_t>(c)];
            // The sample is replaced only while it is empty, so it ends as the column's first
            // non-blank text, cut to twelve characters.
            if (counts.sample.isEmpty())
                counts.sample = text.left(12);
            const CellKind kind = cellKind(text);
            counts.japanese += kind == CellKind::Japanese;
            counts.spelling += kind == CellKind::Spelling;
        }
    }

    const int rows = static_cast<int>(sheet.size());
    std::vector<int> meaningColumns, spellingColumns;
    for (int c = 0; c < width; ++c) {
        // Doubling avoids integer division and asks for a strict majority of all rows, so a row
        // too short to reach the column counts against it. Of 10 rows, 6 Japanese cells qualify
        // (12 > 10) and 5 do not. A cell is never both kinds, so no column qualifies twice.
        if (2 * columns[static_cast<std::size_t>(c)].japanese > rows)
            meaningColumns.push_back(c);
        if (2 * columns[static_cast<std::size_t>(c)].spelling > rows)
            spellingColumns.push_back(c);
    }

    if (meaningColumns.size() == 1 && spellingColumns.size() == 1) {
        choice.meaning = meaningColumns.front();
        choice.spelling = spellingColumns.front();
        // Skips leading rows, such as a heading, until one row has a Japanese meaning and a
        // spelling in the chosen columns. Both kinds fill more than half the rows, so some row has
        // both and the search stops before rows.
        int first = 0;
        while (first < rows
               && !(kindAt(sheet[static_cast<std::size_t>(first)], choice.meaning) == CellKind::Japanese
                    && kindAt(sheet[static_cast<std::size_t>(first)], choice.spelling) == CellKind::Spelling))
            ++first;
        choice.firstWordRow = first;
        choice.skippedRows = first;
        return choice;
    }

    // Each column is listed by its letter, with its sample when it has one. An empty sheet lists
    // （なし） or none.
    QStringList seenJa, seenEn;
    for (int c = 0; c < width; ++c) {
        const QString sample = columns[static_cast<std::size_t>(c)].sample;
        seenJa << (sample.isEmpty() ? columnName(c) : QStringLiteral("%1 列（%2）").arg(columnName(c), sample));
        seenEn << (sample.isEmpty() ? columnName(c) : QStringLiteral("%1 (%2)").arg(columnName(c), sample));
    }
    const QString seenJapanese = seenJa.isEmpty() ? QStringLiteral("（なし）") : seenJa.join(QStringLiteral("、"));
    const QString seenEnglish = seenEn.isEmpty() ? QStringLiteral("none") : seenEn.join(QStringLiteral(", "));
    // A missing kind is reported before any ambiguity, and when neither kind is found both are
    // named.
    if (meaningColumns.empty() || spellingColumns.empty()) {
        QStringList missingJa, missingEn;
        if (meaningColumns.empty()) {
            missingJa << QStringLiteral("日本語の意味（かなか漢字）の列");
            missingEn << QStringLiteral("column of Japanese meanings (kana or kanji in most rows)");
        }
        if (spellingColumns.empty()) {
            missingJa << QStringLiteral("英語（半角の英字だけ）の列");
            missingEn << QStringLiteral("column of English words (only ASCII letters in most rows)");
        }
        choice.problemJapanese = QStringLiteral("%1が見つかりません。\r見つかった列: %2\r"
                                                "１行に日本語の意味と英語の単語を１つずつ書いたリストを選んで下さい。")
                                     .arg(missingJa.join(QStringLiteral("と")), seenJapanese);
        choice.problemEnglish = QStringLiteral("found no %1. Columns seen: %2.")
                                    .arg(missingEn.join(QStringLiteral(" and no ")), seenEnglish);
        return choice;
    }
    // When both kinds have several candidates, only the meaning columns are named.
    if (meaningColumns.size() > 1 || spellingColumns.size() > 1) {
        QStringList twoJa, twoEn;
        for (int c : meaningColumns.size() > 1 ? meaningColumns : spellingColumns) {
            twoJa << columnName(c);
            twoEn << columnName(c);
        }
        const bool meanings = meaningColumns.size() > 1;
        choice.problemJapanese =
            QStringLiteral("%1 の列がどれも%2のようで、どの列を使うか決められません。\r見つかった列: %3\r"
                           "日本語の意味の列と英語の列を１つずつにして下さい。")
                .arg(twoJa.join(QStringLiteral("、")),
                     meanings ? QStringLiteral("日本語の意味") : QStringLiteral("英語"), seenJapanese);
        choice.problemEnglish =
            QStringLiteral("columns %1 all look like %2; cannot tell which to use. Columns seen: "
                           "%3. Leave one column of Japanese meanings and one of English words.")
                .arg(twoEn.join(QStringLiteral(", ")),
                     meanings ? QStringLiteral("Japanese meanings") : QStringLiteral("English words"), seenEnglish);
        return choice;
    }
    return choice;  // not reached: one of the cases above holds
}

#pragma once
// The hand-written part of reading a teacher's list: splitting CSV or
// tab-separated text into rows and cells as a spreadsheet writes them, and
// finding which two columns hold the meaning and the spelling. Pure
// functions, shared by every format (a workbook's sheet arrives as rows too).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <vector>

// One row as the spreadsheet shows it: its number (1 = the first row) and
// its cells from column A on.
struct SheetRow {
    int number = 0;
    QStringList cells;
};
using Sheet = std::vector<SheetRow>;

// More rows than this are not read: no word list is that long.
constexpr int kMostRowsRead = 1000;

struct SplitText {
    Sheet rows;
    bool tooManyRows = false;  // rows beyond kMostRowsRead were left unread
};

// Splits text as a spreadsheet writes CSV (separator ',') or tab-separated
// text (separator '\t'): a field that begins with a quote runs to the
// closing quote and may hold separators, line breaks and doubled quotes;
// CR LF, LF and CR all end a row outside quotes. Row numbers count records,
// so a row after a cell with a line break keeps the number the spreadsheet
// gives it. Rows with no text at all are left out; past mostRows rows the
// text is not read further (tooManyRows).
SplitText splitDelimited(const QString &text, QChar separator, int mostRows = kMostRowsRead);

// Decodes the bytes of a text sheet: UTF-16 with its byte-order mark, UTF-8
// with or without one, else CP932. False when they are none of these.
bool decodeSheetText(const QByteArray &bytes, QString &text);

// ',' or '\t': the separator that splits the first rows into more cells.
QChar guessSeparator(const QString &text);

// Whether a character is written in Japanese: hiragana, katakana (full- and
// half-width, with their prolonged sound and voicing marks) or kanji (the
// compatibility ideographs and those beyond the first plane included).
bool isJapaneseCharacter(char32_t c);
// Whether any character of the text is (surrogate pairs taken whole).
bool holdsJapanese(QStringView text);

// The characters whose Shift_JIS code the JIS and the Microsoft tables give
// different characters, each made the form that comes back unchanged through
// CP932 (〜 U+301C becomes ～ U+FF5E, ¥ U+00A5 ￥ U+FFE5, ‾ U+203E ￣ U+FFE3,
// never \ or ~), and the no-break space made a blank. Every other character
// stays as it is. True when anything changed.
bool foldToCp932Forms(QString &text);

// The apostrophes and hyphens word processors and phones put into a spelling
// (’ ‘ ′ ＇ and ‐ ‑ –) made the ' and - a learner types. True when anything
// changed.
bool foldSpellingMarks(QString &text);

// A cell as it is used: line breaks inside it joined with a blank, blanks
// trimmed, characters folded to their CP932 forms (foldToCp932Forms), and
// with fold set, in a cell without Japanese, the marks of a spelling folded
// (foldSpellingMarks) and full-width letters, digits and signs folded to
// ASCII.
struct CleanCell {
    QString text;
    bool joinedLines = false;
    bool foldedWidth = false;
    bool foldedForms = false;  // foldToCp932Forms changed something
    bool foldedMarks = false;  // foldSpellingMarks changed something
};
CleanCell cleanCell(const QString &raw, bool fold = true);

// What a cleaned cell looks like.
enum class CellKind {
    Empty,
    Japanese,  // holds kana or kanji (holdsJapanese)
    Spelling,  // only ASCII letters, blanks, hyphens, apostrophes and dots, at least one letter
    Number,    // only digits (and signs), like a row number
    Other,
};
CellKind cellKind(const QString &cleaned);

// Spreadsheet name of the 0-based column: A, B, …, Z, AA, …
QString columnName(int column);

struct ColumnChoice {
    int meaning = -1;      // 0-based column of the Japanese meanings
    int spelling = -1;     // 0-based column of the English spellings
    int firstWordRow = 0;  // index into the sheet of the first row read as a word
    int skippedRows = 0;   // rows before it that did not fit (titles, headers)
    // When no pair or more than one pair of columns fits: the columns seen
    // and what is needed, in Japanese and in English.
    QString problemJapanese;
    QString problemEnglish;
    bool found() const { return meaning >= 0 && spelling >= 0; }
};

// One rule for the whole sheet, by majority: the meaning column is the one
// whose cells hold Japanese in more than half of the rows, the spelling
// column the one whose cells are spellings in more than half of the rows.
// Number-only and other columns are ignored. Leading rows where the two
// columns do not both fit are skipped and counted.
ColumnChoice findColumns(const Sheet &sheet);

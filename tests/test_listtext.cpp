// The hand-written part of reading a teacher's list: the CSV/TSV splitter,
// the cell rules and the column finder, by tables.

#include "sheets/SheetText.h"
#include "core/WordRules.h"

#include <QtTest>
#include <algorithm>

// Registers Sheet with Qt's meta-type system, so QTest::addColumn<Sheet> and QFETCH can carry
// whole sheets as table data in findsTheTwoColumns.
Q_DECLARE_METATYPE(Sheet)

namespace {

// Rows written as "number:cell|cell|cell;number:…".
QString show(const Sheet &sheet)
{
    // Each row becomes "number:cells" with its cells joined by '|', and rows are joined by ';'. An
    // empty sheet therefore gives an empty string, which is what the "nothing" row expects. Line
    // breaks inside a cell stay as they are, as in "1:a|川\n（大きな）".
    QStringList rows;
    for (const SheetRow &row : sheet)
        rows << QStringLiteral("%1:%2").arg(row.number).arg(row.cells.join(u'|'));
    return rows.join(u';');
}

// Builds a sheet by hand with row numbers 1, 2, 3 and so on, as the splitter would number a file
// that has no blank rows. This lets the column tests skip text parsing.
Sheet sheetOf(const QList<QStringList> &rows)
{
    Sheet sheet;
    int number = 1;
    for (const QStringList &cells : rows)
        sheet.push_back(SheetRow{number++, cells});
    return sheet;
}

}  // namespace

class ListTextTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the input text, the separator as a one-character string (the test uses only
    // its first QChar), and the expected result in show()'s form.
    void splitsAsASpreadsheetWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("rows");
        QTest::newRow("plain CR LF") << "a,b\r\nc,d\r\n"
                                     << ","
                                     << "1:a|b;2:c|d";
        QTest::newRow("LF, no final break") << "a,b\nc,d"
                                            << ","
                                            << "1:a|b;2:c|d";
        // A lone CR ends a row just as LF does. The final CR does not add an empty third row.
        QTest::newRow("lone CR ends a row") << "a,b\rc,d\r"
                                            << ","
                                            << "1:a|b;2:c|d";
        QTest::newRow("quoted comma") << "\"dog, big\",犬\n"
                                      << ","
                                      << "1:dog, big|犬";
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",言う\n"
                                        << ","
                                        << "1:say \"hi\"|言う";
        QTest::newRow("empty quoted field") << "\"\",x\n"
                                            << ","
                                            << "1:|x";
        // A CR LF inside quotes becomes a single "\n" in the cell and does not move the row count,
        // so "b,c" is still row 2 even though it is the third physical line.
        QTest::newRow("line break in quotes keeps the row numbers") << "a,\"川\r\n（大きな）\"\r\nb,c\r\n"
                                                                    << ","
                                                                    << "1:a|川\n（大きな）;2:b|c";
        // The empty line and the line holding only a separator are both left out, but they still
        // count, so " c , d " is row 4. The splitter keeps the blanks around cells; trimming is
        // cleanCell's job.
        QTest::newRow("blank rows left out, numbers kept") << "a,b\n\n,\n c , d \n"
                                                           << ","
                                                           << "1:a|b;4: c | d ";
        QTest::newRow("tabs") << "1\tred\t赤\n2\twhite\t白\n"
                              << "\t"
                              << "1:1|red|赤;2:2|white|白";
        // The caller fixes the separator, so a comma in a tab file is an ordinary letter.
        QTest::newRow("comma inside a tab file") << "dog, big\t犬\n"
                                                 << "\t"
                                                 << "1:dog, big|犬";
        // Text after a closing quote is added to the same cell, so "ab" plus c gives abc.
        QTest::newRow("text after a closing quote stays") << "\"ab\"c,d\n"
                                                          << ","
                                                          << "1:abc|d";
        // With no closing quote, everything to the end, including the comma and the line break,
        // goes into one cell.
        QTest::newRow("unclosed quote runs to the end") << "\"ab,c\nd"
                                                        << ","
                                                        << "1:ab,c\nd";
        // A quote that does not open a field is kept as a letter.
        QTest::newRow("quote inside a field is a letter") << "o\"clock,時\n"
                                                          << ","
                                                          << "1:o\"clock|時";
        // Empty text gives no rows, so show() returns an empty string.
        QTest::newRow("nothing") << ""
                                 << ","
                                 << "";
    }
    void splitsAsASpreadsheetWrites()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, rows);
        // separator.at(0) is valid in every row because each row gives a non-empty separator, the
        // empty-text row included.
        QCOMPARE(show(splitDelimited(text, separator.at(0)).rows), rows);
    }

    // Exactly kMostRowsRead rows must not raise tooManyRows. One row more must raise it and leave
    // exactly kMostRowsRead rows.
    void stopsAfterTheMostRowsItReads()
    {
        QString text;
        for (int i = 0; i < kMostRowsRead; ++i)
            text += QStringLiteral("w,語\n");
        QVERIFY(!splitDelimited(text, u',').tooManyRows);
        const SplitText over = splitDelimited(text + QStringLiteral("x,y\n"), u',');
        QVERIFY(over.tooManyRows);
        // The cast lets QCOMPARE compare two ints when rows.size() has a wider type.
        QCOMPARE(static_cast<int>(over.rows.size()), kMostRowsRead);
    }

    // These rows check that commas inside the meanings of a tab file do not make the guess a
    // comma, and that a tab inside a quoted CSV cell does not make it a tab.
    void guessesTheSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::newRow("comma") << "a,b\nc,d\n"
                               << ",";
        QTest::newRow("tab") << "a\tb\nc\td\n"
                             << "\t";
        QTest::newRow("tab file with commas in meanings") << "dog\t犬, いぬ\ncat\tねこ\n"
                                                          << "\t";
        QTest::newRow("csv with a tab in a quoted cell") << "\"a\tb\",c,d\ne,f,g\n"
                                                         << ",";
    }
    void guessesTheSeparator()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QCOMPARE(guessSeparator(text), separator.at(0));
    }

    // kind is kept as an int so the enum fits a test column. The four flags report which changes
    // cleanCell made; trimming the edges sets none of them.
    void cleansAndKindsCells_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("forms");  // folded to CP932 forms
        QTest::addColumn<bool>("marks");  // a spelling's marks folded
        QTest::newRow("kanji") << "犬"
                               << "犬" << int(CellKind::Japanese) << false << false << false << false;
        QTest::newRow("half-width kana") << QStringLiteral("\uFF72\uFF88") << QStringLiteral("\uFF72\uFF88")
                                         << int(CellKind::Japanese) << false << false << false << false;
        // Inner blanks, '.', '\'' and '-' are all allowed in a Spelling, and the outer blanks are
        // trimmed without raising a flag.
        QTest::newRow("spelling with blank, dot, apostrophe, hyphen")
            << " Mr. o'clock-x "
            << "Mr. o'clock-x" << int(CellKind::Spelling) << false << false << false << false;
        // Full-width letters fold to ASCII and set foldedWidth only when the cell holds no
        // Japanese. Compare "ＣＤ店" in the next row, which keeps its full-width letters.
        QTest::newRow("full-width letters folded")
            << "Ｔｏｋｙｏ"
            << "Tokyo" << int(CellKind::Spelling) << false << true << false << false;
        QTest::newRow("full-width in Japanese kept")
            << "ＣＤ店"
            << "ＣＤ店" << int(CellKind::Japanese) << false << false << false << false;
        // The line break is replaced by one space and joinedLines is set.
        QTest::newRow("line break joined")
            << "川\n（大きな）"
            << "川 （大きな）" << int(CellKind::Japanese) << true << false << false << false;
        // Digits alone make a Number, and full-width digits are folded first, so "１２" gives "12"
        // with foldedWidth set.
        QTest::newRow("number") << "12"
                                << "12" << int(CellKind::Number) << false << false << false << false;
        QTest::newRow("full-width number") << "１２"
                                           << "12" << int(CellKind::Number) << false << true << false << false;
        QTest::newRow("slash is no spelling") << "and/or"
                                              << "and/or" << int(CellKind::Other) << false << false << false << false;
        // By this table, a cell of dots alone counts as a Number, not a Spelling.
        QTest::newRow("dots alone are no spelling")
            << "..."
            << "..." << int(CellKind::Number) << false << false << false << false;
        // U+301C becomes U+FF5E and the yen sign U+00A5 becomes U+FFE5; each sets foldedForms.
        QTest::newRow("wave dash in a meaning") << QStringLiteral("\u301Cさん") << QStringLiteral("\uFF5Eさん")
                                                << int(CellKind::Japanese) << false << false << true << false;
        QTest::newRow("yen sign in a meaning") << QStringLiteral("円（\u00A5）") << QStringLiteral("円（\uFFE5）")
                                               << int(CellKind::Japanese) << false << false << true << false;
        // A no-break space inside a cell becomes a plain space and counts as a forms fold. At an
        // edge it is trimmed away instead, so no flag is set.
        QTest::newRow("no-break space inside") << QStringLiteral("ice\u00A0cream") << "ice cream"
                                               << int(CellKind::Spelling) << false << false << true << false;
        QTest::newRow("no-break space at an edge goes unremarked")
            << QStringLiteral("dog\u00A0") << "dog" << int(CellKind::Spelling) << false << false << false << false;
        // Typographic apostrophes and en dashes become ASCII only in a Spelling and set
        // foldedMarks. In a Japanese cell, as in "犬’s", they are kept.
        QTest::newRow("typographic apostrophe is a spelling")
            << QStringLiteral("don\u2019t") << "don't" << int(CellKind::Spelling) << false << false << false << true;
        QTest::newRow("en dash is a spelling") << QStringLiteral("well\u2013known") << "well-known"
                                               << int(CellKind::Spelling) << false << false << false << true;
        QTest::newRow("apostrophe in Japanese kept") << QStringLiteral("犬\u2019s") << QStringLiteral("犬\u2019s")
                                                     << int(CellKind::Japanese) << false << false << false << false;
        // Blanks and a line break alone clean to "". joinedLines stays false because no text is
        // left to join.
        QTest::newRow("empty") << "  \n "
                               << "" << int(CellKind::Empty) << false << false << false << false;
    }
    void cleansAndKindsCells()
    {
        QFETCH(QString, raw);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, joined);
        QFETCH(bool, folded);
        QFETCH(bool, forms);
        QFETCH(bool, marks);
        // The kind is worked out from the cleaned text, not the raw text, so "１２" is judged as
        // "12".
        const CleanCell cell = cleanCell(raw);
        QCOMPARE(cell.text, text);
        QCOMPARE(int(cellKind(cell.text)), kind);
        QCOMPARE(cell.joinedLines, joined);
        QCOMPARE(cell.foldedWidth, folded);
        QCOMPARE(cell.foldedForms, forms);
        QCOMPARE(cell.foldedMarks, marks);
    }

    // Each character the JIS and Microsoft tables read differently becomes
    // the one form that comes back through CP932, never \\ or ~.
    void foldsToTheFormsCp932Keeps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("wave dash") << QStringLiteral("\u301C") << QStringLiteral("\uFF5E");
        QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QStringLiteral("\u2225");
        QTest::newRow("minus sign") << QStringLiteral("\u2212") << QStringLiteral("\uFF0D");
        QTest::newRow("cent sign") << QStringLiteral("\u00A2") << QStringLiteral("\uFFE0");
        QTest::newRow("pound sign") << QStringLiteral("\u00A3") << QStringLiteral("\uFFE1");
        QTest::newRow("not sign") << QStringLiteral("\u00AC") << QStringLiteral("\uFFE2");
        QTest::newRow("em dash") << QStringLiteral("\u2014") << QStringLiteral("\u2015");
        QTest::newRow("broken bar") << QStringLiteral("\u00A6") << QStringLiteral("\uFFE4");
        QTest::newRow("yen sign") << QStringLiteral("\u00A5") << QStringLiteral("\uFFE5");
        QTest::newRow("overline") << QStringLiteral("\u203E") << QStringLiteral("\uFFE3");
        QTest::newRow("no-break space") << QStringLiteral("\u00A0") << QStringLiteral(" ");
    }
    void foldsToTheFormsCp932Keeps()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        // Each input alone must fail the CP932 round trip, so every row tests a character that
        // needs folding.
        QVERIFY(!survivesCp932(text));
        // The character is wrapped in a hiragana letter and an ASCII letter, so the comparison
        // also proves the fold leaves its neighbours alone.
        QString changed = QStringLiteral("\u3042") + text + QStringLiteral("b");
        // foldToCp932Forms returns true when it changed the text.
        QVERIFY(foldToCp932Forms(changed));
        QCOMPARE(changed, QStringLiteral("\u3042") + folded + QStringLiteral("b"));
        QVERIFY(survivesCp932(changed));
        // An ASCII backslash or tilde would also pass the round trip, so this check rules them out
        // as fold targets.
        QVERIFY(!changed.contains(u'\\') && !changed.contains(u'~'));
    }

    // What already comes back through CP932 stays, and the marks of a
    // spelling are folded only by foldSpellingMarks.
    void foldsOnlyWhatItMust_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("forms");  // after foldToCp932Forms
        QTest::addColumn<QString>("marks");  // after foldSpellingMarks
        // Forms that already survive CP932 are left unchanged by both folds.
        QTest::newRow("full-width tilde and its kin")
            << QStringLiteral("\uFF5E\u2225\uFF0D\u2015\uFFE5") << QStringLiteral("\uFF5E\u2225\uFF0D\u2015\uFFE5")
            << QStringLiteral("\uFF5E\u2225\uFF0D\u2015\uFFE5");
        QTest::newRow("ASCII") << "don't be-e ~\\"
                               << "don't be-e ~\\"
                               << "don't be-e ~\\";
        // A right single quote survives CP932, so only foldSpellingMarks changes it.
        QTest::newRow("right single quote") << QStringLiteral("don\u2019t") << QStringLiteral("don\u2019t") << "don't";
        QTest::newRow("left and right single quotes") << QStringLiteral("rock \u2018n\u2019 roll")
                                                      << QStringLiteral("rock \u2018n\u2019 roll") << "rock 'n' roll";
        QTest::newRow("prime") << QStringLiteral("o\u2032clock") << QStringLiteral("o\u2032clock") << "o'clock";
        QTest::newRow("full-width apostrophe") << QStringLiteral("it\uFF07s") << QStringLiteral("it\uFF07s") << "it's";
        QTest::newRow("hyphen") << QStringLiteral("T\u2010shirt") << QStringLiteral("T\u2010shirt") << "T-shirt";
        QTest::newRow("non-breaking hyphen")
            << QStringLiteral("e\u2011mail") << QStringLiteral("e\u2011mail") << "e-mail";
        QTest::newRow("en dash") << QStringLiteral("well\u2013known") << QStringLiteral("well\u2013known")
                                 << "well-known";
        // foldToCp932Forms turns the em dash into U+2015, while foldSpellingMarks leaves it alone:
        // an em dash is not a hyphen.
        QTest::newRow("em dash is no hyphen")
            << QStringLiteral("a\u2014b") << QStringLiteral("a\u2015b") << QStringLiteral("a\u2014b");
        // foldSpellingMarks leaves the Japanese wave dash alone; only the forms fold changes it.
        QTest::newRow("Japanese") << QStringLiteral("\u301C\u3057\u3066") << QStringLiteral("\uFF5E\u3057\u3066")
                                  << QStringLiteral("\u301C\u3057\u3066");
    }
    void foldsOnlyWhatItMust()
    {
        QFETCH(QString, text);
        QFETCH(QString, forms);
        QFETCH(QString, marks);
        QString byForms = text;
        // Each fold's return value must be true exactly when its output differs from the input.
        QCOMPARE(foldToCp932Forms(byForms), forms != text);
        QCOMPARE(byForms, forms);
        QString byMarks = text;
        QCOMPARE(foldSpellingMarks(byMarks), marks != text);
        QCOMPARE(byMarks, marks);
    }

    // One rule for "written in Japanese", which decides both whether a cell
    // is a meaning and whether its full-width letters stay as they are.
    void tellsJapaneseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("hiragana") << QStringLiteral("いぬ") << true;
        QTest::newRow("katakana") << QStringLiteral("セイウチ") << true;
        // A prolonged sound mark or a middle dot alone still counts as Japanese.
        QTest::newRow("prolonged sound mark alone") << QStringLiteral("ー") << true;
        QTest::newRow("middle dot alone") << QStringLiteral("・") << true;
        QTest::newRow("half-width katakana") << QStringLiteral("\uFF76\uFF9E") << true;
        QTest::newRow("half-width prolonged sound mark") << QStringLiteral("\uFF70") << true;
        QTest::newRow("kanji") << QStringLiteral("犬") << true;
        QTest::newRow("iteration mark") << QStringLiteral("々") << true;
        QTest::newRow("compatibility ideograph U+F929") << QStringLiteral("\uF929") << true;
        QTest::newRow("compatibility ideograph U+FA11") << QStringLiteral("\uFA11") << true;
        // Characters beyond U+FFFF are stored in a QString as surrogate pairs, so these rows
        // require the pair to be read as one code point. The emoji rows are also pairs but must
        // not count as Japanese.
        QTest::newRow("kanji beyond the first plane U+20B9F") << QString::fromUcs4(U"\U00020B9F") << true;
        QTest::newRow("kanji beyond the first plane among letters") << QString::fromUcs4(U"a\U00020B9Fb") << true;
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F436") << false;
        QTest::newRow("emoji with full-width letters") << QString::fromUcs4(U"\U0001F436ＡＢ") << false;
        // A lone high surrogate, with no partner, must not count as Japanese.
        QTest::newRow("a lone surrogate") << QString(QChar(0xD842)) << false;
        QTest::newRow("full-width letters") << QStringLiteral("ＡＢＣ") << false;
        // Ideographic punctuation alone is not enough to count as Japanese.
        QTest::newRow("ideographic comma and full stop") << QStringLiteral("、。") << false;
        QTest::newRow("hangul") << QStringLiteral("한국") << false;
        QTest::newRow("ASCII") << QStringLiteral("dog") << false;
    }
    void tellsJapaneseText()
    {
        QFETCH(QString, text);
        QFETCH(bool, japanese);
        QCOMPARE(holdsJapanese(text), japanese);
        // cellKind must agree with holdsJapanese, so the two cannot drift apart.
        QCOMPARE(cellKind(text) == CellKind::Japanese, japanese);
        // A cell without Japanese has its full-width letters folded.
        const bool hasFullWidth = std::any_of(text.cbegin(), text.cend(),
                                              [](QChar c) { return c.unicode() >= 0xFF21 && c.unicode() <= 0xFF3A; });
        // For example, "ＡＢＣ" folds, and so does "🐶ＡＢ" because an emoji is not Japanese, while
        // "ＣＤ店" would not fold.
        QCOMPARE(cleanCell(text).foldedWidth, hasFullWidth && !japanese);
    }

    // Names follow bijective base 26: 0 to 25 are A to Z, the 676 two-letter names cover 26 to 701
    // and end at ZZ, and 702 starts AAA.
    void namesColumnsAsSpreadsheetsDo()
    {
        QCOMPARE(columnName(0), QStringLiteral("A"));
        QCOMPARE(columnName(25), QStringLiteral("Z"));
        QCOMPARE(columnName(26), QStringLiteral("AA"));
        QCOMPARE(columnName(701), QStringLiteral("ZZ"));
        QCOMPARE(columnName(702), QStringLiteral("AAA"));
    }

    // meaning and spelling are 0-based column indices, with -1 when no choice is made. skipped
    // counts the leading rows before the first word. problemMentions is a phrase the Japanese
    // problem text must contain, or empty when there is no problem.
    void findsTheTwoColumns_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<int>("meaning");
        QTest::addColumn<int>("spelling");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("problemMentions");
        // The title row and the header row are both skipped, so skipped is 2. The meaning is
        // column 2 and the spelling column 1.
        QTest::newRow("番号, English, 日本語 with a title and a header") << sheetOf({{"Unit 3 テスト"},
                                                                                     {"番号", "英語", "日本語"},
                                                                                     {"1", "dog", "犬"},
                                                                                     {"2", "cat", "ねこ"},
                                                                                     {"3", "bird", "鳥"}})
                                                                         << 2 << 1 << 2 << "";
        QTest::newRow("meaning first, no header") << sheetOf({{"赤い", "red"}, {"青い", "blue"}}) << 0 << 1 << 0 << "";
        QTest::newRow("an English header row is skipped too")
            << sheetOf({{"English", "Japanese"}, {"dog", "犬"}, {"cat", "ねこ"}, {"bird", "鳥"}}) << 1 << 0 << 1 << "";
        // "and/or" is an Other cell in the middle of the list. It neither moves the columns nor
        // counts as skipped, because only leading rows are skipped.
        QTest::newRow("a bad row in the middle does not move the columns")
            << sheetOf({{"dog", "犬"}, {"and/or", "または"}, {"cat", "ねこ"}}) << 1 << 0 << 0 << "";
        // The third column holds Japanese in only one of three rows, so it is not taken as a
        // second meaning column.
        QTest::newRow("extra Japanese notes in a minority of rows are ignored")
            << sheetOf({{"dog", "犬", "例: 犬を飼う"}, {"cat", "ねこ", ""}, {"bird", "鳥", ""}}) << 1 << 0 << 0 << "";
        QTest::newRow("no Japanese column") << sheetOf({{"english", "german"}, {"dog", "Hund"}, {"cat", "Katze"}}) << -1
                                            << -1 << 0 << "日本語の意味（かなか漢字）の列が見つかりません";
        QTest::newRow("no English column") << sheetOf({{"犬", "いぬ"}, {"猫", "ねこ"}}) << -1 << -1 << 0
                                           << "英語（半角の英字だけ）の列が見つかりません";
        // When two columns qualify, the message names them with columnName letters, here B and C.
        QTest::newRow("two meaning columns") << sheetOf({{"dog", "犬", "いぬ"}, {"cat", "猫", "ねこ"}}) << -1 << -1 << 0
                                             << "B、C の列がどれも日本語の意味";
        // "don’t" must be read as a Spelling. Otherwise that row would also look like a heading
        // and skipped would be 2 instead of 1.
        QTest::newRow("a typographic apostrophe in the first word is no title")
            << sheetOf({{"英語", "日本語"}, {"don\u2019t", "\u301Cするな"}, {"cat", "ねこ"}, {"dog", "犬"}}) << 1 << 0
            << 1 << "";
        // An empty sheet still gives a message listing the columns found, which here is none.
        QTest::newRow("nothing at all") << Sheet{} << -1 << -1 << 0 << "見つかった列: （なし）";
    }
    void findsTheTwoColumns()
    {
        QFETCH(Sheet, sheet);
        QFETCH(int, meaning);
        QFETCH(int, spelling);
        QFETCH(int, skipped);
        QFETCH(QString, problemMentions);
        const ColumnChoice choice = findColumns(sheet);
        QCOMPARE(choice.meaning, meaning);
        QCOMPARE(choice.spelling, spelling);
        QCOMPARE(choice.skippedRows, skipped);
        // Since only leading rows are skipped, the index of the first word row equals the number
        // skipped in every row of this table.
        QCOMPARE(choice.firstWordRow, skipped);
        // With no expected problem, the Japanese problem text must be empty. Otherwise it must
        // contain the phrase, and the English text must be non-empty too.
        if (problemMentions.isEmpty()) {
            QVERIFY(choice.problemJapanese.isEmpty());
        } else {
            QVERIFY2(choice.problemJapanese.contains(problemMentions), qPrintable(choice.problemJapanese));
            QVERIFY(!choice.problemEnglish.isEmpty());
        }
    }
};

// Runs the tests under a QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(ListTextTest)
#include "test_listtext.moc"

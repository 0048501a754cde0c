// Teachers' lists as real files, written at test time by a real spreadsheet
// writer and as Excel writes its text formats: each accepted or refused with
// the expected rows.

#include "lists/ListImport.h"
#include "lists/ListReader.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test fixture: initTestCase writes every list file once into one temporary folder, and each
// test reads from it by name; QTemporaryDir removes the folder and its files when the fixture is
// destroyed.
class ListReadTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Paths inside the shared temporary folder, where make_lists.py wrote the files named in the
    // data tables.
    QString file(const QString &name) const { return dir.filePath(name); }
    // The build's program folder, whose modules/ holds the workbook reader.
    static QString programDir() { return QStringLiteral(WORDMILL_BUILD_DIR); }

    // Renders the accepted words as "row:spelling=meaning" joined by ';', for example
    // "3:dog=犬;4:cat=ねこ", so one string comparison checks both the words and the file rows they
    // came from; rows is indexed with the words, so it needs an entry for each word.
    static QString rowsOf(const ReadList &list)
    {
        QStringList rows;
        for (std::size_t i = 0; i < list.words.size(); ++i)
            rows << QStringLiteral("%1:%2=%3").arg(list.rows[i]).arg(list.words[i].Spelling, list.words[i].Meaning);
        return rows.join(u';');
    }

    // Joins the row of each remark, in order, with ','. For example "3,4"; an empty vector gives
    // "", which the tables use for no notes.
    static QString problemRows(const std::vector<ListRemark> &remarks)
    {
        QStringList rows;
        for (const ListRemark &remark : remarks)
            rows << QString::number(remark.row);
        return rows.join(u',');
    }

private slots:
    // Runs once before all tests: the Python script writes each test file into the temporary
    // folder, with the wait bounded at two minutes.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QProcess maker;
        maker.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(WORDMILL_SOURCE_DIR "/tests/lists/make_lists.py"), dir.path()});
        QVERIFY(maker.waitForFinished(120000));
        // Only a missing openpyxl module skips the whole test case; any other non-zero exit fails
        // it at the next check.
        if (maker.exitCode() != 0 && maker.readAllStandardError().contains("No module named 'openpyxl'"))
            QSKIP("python3-openpyxl is not installed (tools/install-deps.sh installs it)");
        QCOMPARE(maker.exitCode(), 0);
    }

    // Each row names a generated file and its expected result: the word count, the first three
    // words as rowsOf renders them, the skipped rows, the found columns as "meaning,spelling"
    // letters, and the rows of notes.
    void acceptsListsAsTeachersKeepThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("firstRows");  // the first three words
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("columns");  // meaning, spelling
        QTest::addColumn<QString>("noteRows");
        QTest::newRow("workbook 番号/英語/日本語, furigana and rich text")
            << "unit3.xlsx" << 10 << "3:dog=犬;4:cat=ねこ;5:school=学校" << 2 << "C,B"
            << "";
        QTest::newRow("workbook meaning first")
            << "meaning-first.xlsx" << 3 << "1:red=赤い;2:blue=青い;3:green=緑の" << 0 << "A,B"
            << "";
        QTest::newRow("Excel CSV UTF-8 with BOM")
            << "excel-utf8.csv" << 3 << "2:apple=りんご;3:banana=バナナ;4:orange=オレンジ" << 1 << "B,A"
            << "";
        QTest::newRow("Shift_JIS CSV with CR LF")
            << "shift-jis.csv" << 3 << "2:Monday=月曜日;3:Tuesday=火曜日;4:Wednesday=水曜日" << 1 << "A,B"
            << "";
        QTest::newRow("UTF-16 tab text") << "unicode-text.txt" << 3 << "2:red=赤;3:white=白;4:black=黒" << 1 << "C,B"
                                         << "";
        QTest::newRow("quoted commas and quotes")
            << "quoted.csv" << 6 << "2:hello=こんにちは, やあ;3:say \"hello\"=「こんにちは」と言う;4:water=水, 飲み水"
            << 1 << "B,A"
            << "";
        // The list is accepted although rows 7 and 8 carry notes.
        QTest::newRow("title, header, blank rows, a line break, full-width letters")
            << "messy.csv" << 4 << "4:bird=鳥;7:river=川 （大きな）;8:Tokyo=東京" << 2 << "B,A"
            << "7,8";
        // "0,0" is two notes that concern the whole file rather than one row.
        QTest::newRow("typographic apostrophe, en dash, wave dash and yen sign folded")
            << "typographic.csv" << 3 << "2:don't=～してはいけない;3:well-known=よく知られた;4:yen=円（￥）" << 1
            << "B,A"
            << "0,0";
    }
    void acceptsListsAsTeachersKeepThem()
    {
        QFETCH(QString, name);
        QFETCH(int, words);
        QFETCH(QString, firstRows);
        QFETCH(int, skipped);
        QFETCH(QString, columns);
        QFETCH(QString, noteRows);
        // The program folder is passed so the reader can find the workbook reader under modules/.
        const ReadList list = readListFile(file(name), programDir());
        // On a refusal, the refusal message becomes the failure text.
        QVERIFY2(!list.refused(), qPrintable(refusalMessage(list)));
        QCOMPARE(static_cast<int>(list.words.size()), words);
        // section keeps the first three entries. Numbers are file rows, not word positions, so
        // "3:dog" is the first word of unit3.xlsx.
        QCOMPARE(rowsOf(list).section(u';', 0, 2), firstRows);
        QCOMPARE(list.skippedRows, skipped);
        QCOMPARE(list.meaningColumn + u',' + list.spellingColumn, columns);
        QCOMPARE(problemRows(list.notes), noteRows);
        // None of these files has a clash; clashesAreKeptForTheLearnerToConfirm covers that case.
        QVERIFY(list.clashes.empty());
    }

    void theWorkbookKeepsItsOwnWords()
    {
        // The phonetic runs are no part of the meaning; "no" and "OK" are
        // words of an own list.
        const ReadList list = readListFile(file(QStringLiteral("unit3.xlsx")), programDir());
        // イヌ and ガッコウ are the readings of 犬 and 学校, so neither may appear anywhere in the rendered
        // rows.
        QVERIFY(!rowsOf(list).contains(QStringLiteral("イヌ")));
        QVERIFY(!rowsOf(list).contains(QStringLiteral("ガッコウ")));
        // The four rows run 7 to 10 without a gap, so none of these short or punctuated words was
        // skipped.
        QVERIFY(
            rowsOf(list).contains(QStringLiteral("7:no=いいえ;8:OK=よろしい;9:Mr.=～さん（男性）;10:o'clock=～時")));
    }

    // Each row is a file that must be refused; the time limit in the test also applies to every
    // one of them.
    void refusesWithTheRowsAtFault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rows");      // rows of the problems, 0 for the whole file
        QTest::addColumn<QString>("mentions");  // in the Japanese message
        QTest::newRow("61 words") << "sixty-one.csv"
                                  << "0"
                                  << "61 語";
        // Two faulty rows give two problems, and the message is checked for the first one.
        QTest::newRow("a spelling with / and a character without Shift_JIS")
            << "bad-rows.csv"
            << "3,4"
            << "3 行目: 「and/or」は音声ファイルの名前にできません";
        // The later occurrence carries the problem, and its message names both rows.
        QTest::newRow("a spelling twice") << "repeated.csv"
                                          << "12"
                                          << "12 行目: 「apple」が 3 行目と 12 行目にあります。";
        QTest::newRow("no Japanese column") << "no-japanese.csv"
                                            << "0"
                                            << "A 列（english）、B 列（german）";
        QTest::newRow("empty file") << "empty.csv"
                                    << "0"
                                    << "空のファイル";
        QTest::newRow("random bytes") << "random.bin"
                                      << "0"
                                      << "文字を読み取れません";
        QTest::newRow("a workbook that is no zip") << "not-a-zip.xlsx"
                                                   << "0"
                                                   << "壊れている";
        QTest::newRow("a workbook with a 1 GB part") << "huge-part.xlsx"
                                                     << "0"
                                                     << "大きすぎます";
        QTest::newRow("an old .xls") << "old.xls"
                                     << "0"
                                     << ".xlsx";
    }
    void refusesWithTheRowsAtFault()
    {
        QFETCH(QString, name);
        QFETCH(QString, rows);
        QFETCH(QString, mentions);
        // The clock covers the whole read. A reader that unpacked the whole 1 GB part would not
        // finish within the five seconds.
        QElapsedTimer clock;
        clock.start();
        const ReadList list = readListFile(file(name), programDir());
        QVERIFY(list.refused());
        // A whole-file refusal is reported as the single row 0.
        QCOMPARE(problemRows(list.problems), rows);
        const QString message = refusalMessage(list);
        QVERIFY2(message.contains(mentions), qPrintable(message));
        // Every refusal ends with the same sentence, whatever its cause.
        QVERIFY(message.endsWith(QStringLiteral("リストは取り込まれていません。")));
        // Nothing is unpacked beyond the limit, however large the part.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // A program folder without modules/ must refuse only workbooks. The message points to saving
    // as CSV UTF-8, and the English detail names the missing library, while a CSV file still
    // reads.
    void withoutTheWorkbookReaderOnlyWorkbooksAreRefused()
    {
        QTemporaryDir bare;  // a program folder without modules/
        const ReadList workbook = readListFile(file(QStringLiteral("unit3.xlsx")), bare.path());
        QVERIFY(workbook.refused());
        const QString message = refusalMessage(workbook);
        QVERIFY2(message.contains(QStringLiteral("読む部品")) && message.contains(QStringLiteral("CSV UTF-8")),
                 qPrintable(message));
        QVERIFY(workbook.problems.front().english.contains(QStringLiteral("libwordmill_zip.so")));
        const ReadList text = readListFile(file(QStringLiteral("excel-utf8.csv")), bare.path());
        QVERIFY2(!text.refused(), qPrintable(refusalMessage(text)));
    }

    void clashesAreKeptForTheLearnerToConfirm()
    {
        // A clash does not refuse the list. It is kept in clashes on row 2, and its Japanese text
        // names row 1, the row it clashes with.
        const ReadList list = readListFile(file(QStringLiteral("clash.csv")), programDir());
        QVERIFY(!list.refused());
        QCOMPARE(problemRows(list.clashes), QStringLiteral("2"));
        QVERIFY(list.clashes.front().japanese.contains(QStringLiteral("1 行目")));
    }

    // Builds 25 rows in memory, each expected to be a problem. The message lists rows up to 20 and
    // counts the other 5.
    void aRefusalListsTwentyProblemsAndCountsTheRest()
    {
        QString csv;
        // QChar(u'a' + i) for i from 1 to 25 appends b through z, so every spelling is distinct
        // and no row is a repeat.
        for (int i = 1; i <= 25; ++i)
            csv += QStringLiteral("longwordlongwordlong%1,意味%2\n").arg(QChar(u'a' + i)).arg(i);
        // The .csv name tells the reader how to take the bytes; no file is written.
        const ReadList list = readListBytes(csv.toUtf8(), QStringLiteral("many.csv"), programDir());
        QCOMPARE(static_cast<int>(list.problems.size()), 25);
        const QString message = refusalMessage(list);
        QVERIFY(message.contains(QStringLiteral("20 行目")));
        QVERIFY(!message.contains(QStringLiteral("21 行目")));
        QVERIFY(message.contains(QStringLiteral("ほかに 5 件の問題があります。")));
    }

    void limitsTheFileSize()
    {
        // One byte beyond kLargestListFile is enough to refuse, and the message gives the limit as
        // 10 MB.
        const ReadList list =
            readListBytes(QByteArray(kLargestListFile + 1, 'a'), QStringLiteral("big.csv"), programDir());
        QVERIFY(list.refused());
        QVERIFY(refusalMessage(list).contains(QStringLiteral("10 MB")));
    }

    // The room is nine full-width characters, with a half-width one counting half. In "Lesson 3
    // の単語ABCDEF", the nine half-width characters "Lesson 3 " count 4.5, の単語 counts 3 and ABC
    // counts 1.5, which makes 9, so D is cut. Runs of blanks become one blank, and blanks at the
    // ends are removed.
    void titlesFitTheScreens_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("fitted");
        QTest::newRow("short") << "unit3"
                               << "unit3";
        QTest::newRow("nine full-width fit") << "一二三四五六七八九"
                                             << "一二三四五六七八九";
        QTest::newRow("the tenth is cut") << "一二三四五六七八九十"
                                          << "一二三四五六七八九";
        QTest::newRow("half-width count half") << "Lesson 3 の単語ABCDEF"
                                               << "Lesson 3 の単語ABC";
        QTest::newRow("blanks simplified") << "  Unit   5 "
                                           << "Unit 5";
    }
    void titlesFitTheScreens()
    {
        QFETCH(QString, given);
        QFETCH(QString, fitted);
        QCOMPARE(fitTitle(given), fitted);
    }

    // The title offered: the sheet's title row, else the file's name, cut
    // at the end of a word within the room.
    void titlesOfferedEndAtAWord_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("offered");
        // A header row and three words with no title row, used after a title row or on its own.
        const QByteArray words = "英語,日本語\ndog,犬\nbook,本\ncat,ねこ\n";
        // The whole title counts 10.5 (英語 2, blank 0.5, 第3課 2.5, blank 0.5, 単語テスト 5), so it is cut
        // at the last blank that leaves "英語 第3課" at 5. The empty cells after it still leave one
        // cell with text.
        QTest::newRow("the title row, cut at a blank") << "英語 第3課 単語テスト,,\n" + words << "u.csv"
                                                       << "英語 第3課";
        QTest::newRow("a title row that fits") << "第3課の単語\n" + words << "u.csv"
                                               << "第3課の単語";
        // When the first row is no title, the offered title is the file name without its
        // extension.
        QTest::newRow("a number alone is no title") << "2026\n" + words << "unit3.csv"
                                                    << "unit3";
        QTest::newRow("two cells are no title") << "第3課,単語\n" + words << "unit3.csv"
                                                << "unit3";
        QTest::newRow("no title row: the file name") << words << "unit3.csv"
                                                     << "unit3";
        // The name is 24 half-width characters, or 12. The room holds 18, which ends just after
        // "and_", so the cut is made at that underscore.
        QTest::newRow("a long file name, cut at _") << words << "unit3_animals_and_plants.csv"
                                                    << "unit3_animals_and";
        // "Lesson12" counts 4, and the change from English to Japanese counts as the end of a
        // word.
        QTest::newRow("cut where English meets Japanese") << words << "Lesson12単語テストのリスト.csv"
                                                          << "Lesson12";
        // With no word end in reach, exactly 18 half-width letters (9) are kept, cutting inside
        // the word.
        QTest::newRow("no end of a word within the room") << words << "abcdefghijklmnopqrstuvwxyz.csv"
                                                          << "abcdefghijklmnopqr";
    }
    void titlesOfferedEndAtAWord()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, fileName);
        QFETCH(QString, offered);
        const ReadList list = readListBytes(sheet, fileName, programDir());
        QVERIFY(!list.refused());
        QCOMPARE(offeredTitle(list), offered);
        // The offered title must already fit, so fitTitle leaves it unchanged.
        QCOMPARE(fitTitle(offered), offered);
    }
};

QTEST_GUILESS_MAIN(ListReadTest)
#include "test_listread.moc"

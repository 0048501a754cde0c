// Class rosters as real files (text as Excel writes it, workbooks by a real
// spreadsheet writer, CSV sets as a folder and a zip), each read with the
// expected learners or refused with the expected rows; and the column and
// date rules on their own.

#include "record/Roster.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test reads the roster files that initTestCase writes into the temporary directory, through
// readRoster with the build directory. The _data slots each feed one row per case to the test slot
// of the same name.
class RosterTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Set once the maker script has run, and true only if roster.xlsx exists. When it is false the
    // .xlsx rows skip instead of failing, because the script can exit with 0 without writing
    // workbooks.
    bool haveWorkbooks = false;

    // Resolves a name inside the temporary directory. Names the script never writes, such as
    // nowhere.csv or set-no-manifest, become paths that do not exist, and the refusal cases rely
    // on that.
    QString file(const QString &name) const { return dir.filePath(name); }
    static QString programDir() { return QStringLiteral(WORDMILL_BUILD_DIR); }

    // class/number/name/kana of each learner, ';' between them.
    static QString learnersOf(const Roster &roster)
    {
        QStringList out;
        for (const RosterLearner &l : roster.learners)
            out << QStringLiteral("%1/%2/%3/%4").arg(l.className).arg(l.number).arg(l.name, l.kana);
        return out.join(u';');
    }

    // Joins the row of each problem with commas in the roster's order, e.g. "2,3". A refusal of
    // the whole file shows as "0".
    static QString problemRows(const Roster &roster)
    {
        QStringList rows;
        for (const RosterProblem &p : roster.problems)
            rows << QString::number(p.row);
        return rows.join(u',');
    }

    // Builds a Sheet without a file. The pre-increment numbers the rows from 1, so three rows are
    // numbered 1, 2 and 3.
    static Sheet sheetOf(const QList<QStringList> &rows)
    {
        Sheet sheet;
        int number = 0;
        for (const QStringList &cells : rows)
            sheet.push_back(SheetRow{++number, cells});
        return sheet;
    }

private slots:
    // Runs the fixture script with the temporary directory as its argument. It waits at most
    // 120000 ms. A time-out or a non-zero exit fails the whole test case before any slot runs.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QProcess maker;
        maker.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(WORDMILL_SOURCE_DIR "/tests/roster/make_rosters.py"), dir.path()});
        QVERIFY(maker.waitForFinished(120000));
        QCOMPARE(maker.exitCode(), 0);
        haveWorkbooks = QFile::exists(file(QStringLiteral("roster.xlsx")));
    }

    void readsRosters_data()
    {
        // Sixty-six copies of three characters give 198, and two more make 200. Every character is
        // in the BMP, so QString::size is also 200, which keepsTheSetsIdsAndGrades checks.
        const QString long200 = QStringLiteral("寿限無").repeated(66) + QStringLiteral("寿限");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("learners");
        // 𠮷 lies beyond the BMP, so it takes two UTF-16 units in the name.
        // keepsTheSetsIdsAndGrades checks its code point through toUcs4.
        QTest::newRow("UTF-8 CSV with BOM: old forms, a character beyond the BMP, a 200-character name")
            << "utf8.csv" << 4
            << QStringLiteral("1/1/髙橋　太郎/たかはし　たろう;1/2/𠮷田　花子/よしだ　はなこ;"
                              "2/1/齋藤　學/さいとう　まなぶ;2/2/%1/じゅげむ")
                   .arg(long200);
        // The expected list has no 𠮷田 learner, so this file is expected to yield 3 learners, not
        // 4.
        QTest::newRow("CP932 CSV under a title row")
            << "cp932.csv" << 3
            << QStringLiteral("1/1/髙橋　太郎/たかはし　たろう;2/1/齋藤　學/さいとう　まなぶ;2/2/%1/じゅげむ")
                   .arg(long200);
        QTest::newRow("UTF-16 tab text") << "utf16.txt" << 4
                                         << QStringLiteral(
                                                "1/1/髙橋　太郎/たかはし　たろう;1/2/𠮷田　花子/よしだ　はなこ;"
                                                "2/1/齋藤　學/さいとう　まなぶ;2/2/%1/じゅげむ")
                                                .arg(long200);
        QTest::newRow("no headings: columns by their cells")
            << "no-headings.csv" << 3
            << "3年1組/1/山田　一郎/やまだ　いちろう;3年1組/2/川口　二郎/かわぐち　じろう;3年2組/1/森　三郎/"
               "もり　さぶろう";
        // The empty expectation skips the list comparison, so only the count of 1000 is checked.
        // 1001.csv is refused.
        QTest::newRow("1,000 learners") << "1000.csv" << 1000 << "";
        QTest::newRow("workbook 学年/組/番号/名前/よみ")
            << "roster.xlsx" << 2 << "A/1/髙橋　太郎/たかはし　たろう;A/2/𠮷田　花子/よしだ　はなこ";
        // The set rows expect the kana in katakana and the classes as homeroom names. The zip row
        // and the enrollments-only row expect the same three learners as this folder.
        QTest::newRow("CSV set as a folder: pupils by roles, homerooms, kana, 出席番号")
            << "set" << 3
            << "5年1組/1/髙橋　太郎/タカハシ　タロウ;5年1組/2/𠮷田　花子/ヨシダ　ハナコ;6年1組/1/齋藤　学/"
               "サイトウ　マナブ";
        QTest::newRow("CSV set as a zip") << "set.zip" << 3
                                          << "5年1組/1/髙橋　太郎/タカハシ　タロウ;5年1組/2/𠮷田　花子/"
                                             "ヨシダ　ハナコ;6年1組/1/齋藤　学/サイトウ　マナブ";
        QTest::newRow("CSV set without roles: pupils by enrollments")
            << "set-enrollments-only.zip" << 3
            << "5年1組/1/髙橋　太郎/タカハシ　タロウ;5年1組/2/𠮷田　花子/ヨシダ　ハナコ;6年1組/1/齋藤　学/"
               "サイトウ　マナブ";
    }

    void readsRosters()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(QString, learners);
        // Workbook rows need what the maker script writes only when it can make workbooks, so they
        // skip when haveWorkbooks is false.
        if (name.endsWith(QLatin1String(".xlsx")) && !haveWorkbooks)
            QSKIP("python3-openpyxl is not installed (tools/install-deps.sh installs it)");
        const Roster roster = readRoster(file(name), programDir());
        // On failure the message is the English refusal, so a wrongly refused fixture shows why.
        QVERIFY2(roster.accepted(), qPrintable(rosterRefusalEnglish(roster)));
        QCOMPARE(static_cast<int>(roster.learners.size()), count);
        if (!learners.isEmpty())
            QCOMPARE(learnersOf(roster), learners);
    }

    // Set rosters carry the set's own id and grade. Learner 2's row is 4, the row in users.csv and
    // not its place in the list. Rosters read from a sheet leave rosterId empty.
    void keepsTheSetsIdsAndGrades()
    {
        const Roster roster = readRoster(file(QStringLiteral("set.zip")), programDir());
        QVERIFY(roster.accepted());
        QCOMPARE(roster.learners.at(0).rosterId, QStringLiteral("u1"));
        QCOMPARE(roster.learners.at(2).grade, QStringLiteral("P6"));
        QCOMPARE(roster.learners.at(2).row, 4);  // users.csv's row
        const Roster sheet = readRoster(file(QStringLiteral("utf8.csv")), programDir());
        QVERIFY(sheet.learners.at(0).rosterId.isEmpty());
        QCOMPARE(sheet.learners.at(3).name.size(), 200);
        QCOMPARE(sheet.learners.at(1).name.toUcs4().at(0), 0x20BB7u);
    }

    // rows is the comma-joined list of problem rows, with "0" for a refusal of the whole file.
    // japanese and english need only be contained in the first problem's texts.
    void refusesBadRosters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("japanese");  // a part of the first problem
        QTest::addColumn<QString>("english");
        // The problem is reported at row 4, the second use of the number, and its text names row
        // 2, where the number first appears.
        QTest::newRow("a number twice in one class") << "twice.csv"
                                                     << "4"
                                                     << "1番は1組に二人います（2 行目"
                                                     << "number 1 is twice in class 1 (as in row 2)";
        QTest::newRow("a missing name") << "no-name.csv"
                                        << "3"
                                        << "氏名がありません"
                                        << "no name";
        // Both date-shaped class cells are reported, one problem for each row.
        QTest::newRow("classes Excel made dates") << "date-class.csv"
                                                  << "2,3"
                                                  << "組「2月1日」が日付になっています"
                                                  << "is a date";
        QTest::newRow("a number that is none") << "bad-number.csv"
                                               << "2"
                                               << "番号「一」が数字ではありません"
                                               << "is not a number";
        QTest::newRow("no name column") << "no-name-column.csv"
                                        << "0"
                                        << "氏名の列が見つかりません"
                                        << "no name column";
        QTest::newRow("no learners") << "heading-only.csv"
                                     << "0"
                                     << "学習者が一人もいません"
                                     << "no learners";
        // Too many learners is a refusal of the whole roster, so its row is 0, not the 1001st
        // learner's row.
        QTest::newRow("1,001 learners") << "1001.csv"
                                        << "0"
                                        << "学習者が多すぎます（1001 人います。1000 人まで）"
                                        << "1001 learners; at most 1000";
        QTest::newRow("an old .xls") << "old.xls"
                                     << "0"
                                     << "古い Excel の形式（.xls）"
                                     << "an old .xls workbook";
        // The script never writes nowhere.csv, so readRoster gets a path that does not exist.
        QTest::newRow("a missing file") << "nowhere.csv"
                                        << "0"
                                        << "を開けません"
                                        << "cannot open";
        QTest::newRow("a set without its manifest") << "set-no-manifest"
                                                    << "0"
                                                    << "manifest.csv がありません"
                                                    << "no manifest.csv";
        QTest::newRow("a set without roles and enrollments") << "set-no-pupils.zip"
                                                             << "0"
                                                             << "roles.csv も enrollments.csv もなく"
                                                             << "neither roles.csv nor";
        QTest::newRow("a workbook's class cell that is a date") << "date-class.xlsx"
                                                                << "2"
                                                                << "が日付になっています"
                                                                << "is a date";
    }

    void refusesBadRosters()
    {
        QFETCH(QString, name);
        QFETCH(QString, rows);
        QFETCH(QString, japanese);
        QFETCH(QString, english);
        if (name.endsWith(QLatin1String(".xlsx")) && !haveWorkbooks)
            QSKIP("python3-openpyxl is not installed (tools/install-deps.sh installs it)");
        const Roster roster = readRoster(file(name), programDir());
        QVERIFY(!roster.accepted());
        QCOMPARE(problemRows(roster), rows);
        QVERIFY2(roster.problems.front().japanese.contains(japanese), qPrintable(roster.problems.front().japanese));
        QVERIFY2(roster.problems.front().english.contains(english), qPrintable(roster.problems.front().english));
        // The whole refusal names the file, and each row.
        QVERIFY(rosterRefusalJapanese(roster).startsWith(QStringLiteral("「%1」は名簿として使えません。").arg(name)));
        // Problems at row 0 have no "row N: " prefix, so only a positive row is looked for in the
        // English refusal.
        if (roster.problems.front().row > 0)
            QVERIFY(rosterRefusalEnglish(roster).contains(QStringLiteral("row %1: ").arg(roster.problems.front().row)));
    }

    void findsColumns_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("columns");  // class, grade, number, name, kana, heading row
        QTest::newRow("headings in any order, full-width and with blanks")
            << QList<QStringList>{{"ふりがな", "氏　名", "ＮＯ", "クラス", "学年"}, {"あ", "亜", "1", "1", "1"}}
            << "3,4,2,1,0,0";
        // The heading row counts from zero. The headings are the second row, which sheetOf numbers
        // 2, but the expected value is 1.
        QTest::newRow("a title row above the headings")
            << QList<QStringList>{{"2026年度 名簿"}, {"出席番号", "名前", "よみ"}, {"1", "亜", "あ"}}
            << "-1,-1,0,1,2,1";
        QTest::newRow("a heading for the name only: the others by their cells")
            << QList<QStringList>{{"", "氏名", ""}, {"1", "青木", "あおき"}, {"2", "伊藤", "いとう"}}
            << "-1,-1,0,1,2,0";
        // Without headings the heading row is -1. The expected columns are kana 0, name 1, class
        // 2, grade 3 and number 4.
        QTest::newRow("no headings: kanji is the name, kana the reading, classes and grades by their form")
            << QList<QStringList>{{"あおき", "青木", "2組", "3年", "7"}, {"いとう", "伊藤", "2組", "3年", "8"}}
            << "2,3,4,1,0,-1";
        // With kana only, the first kana column becomes the name and no kana column is given (-1).
        QTest::newRow("no headings, names in kana only: the first is the name")
            << QList<QStringList>{{"あおき", "1"}, {"いとう", "2"}} << "-1,-1,1,0,-1,-1";
        // The number column is still found at 0 even though no name column is, so a name is not
        // needed to find the other columns.
        QTest::newRow("nothing like a name") << QList<QStringList>{{"1", "2"}, {"3", "4"}} << "-1,-1,0,-1,-1,-1";
    }

    void findsColumns()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, columns);
        const RosterColumns found = findRosterColumns(sheetOf(rows));
        QCOMPARE(QStringLiteral("%1,%2,%3,%4,%5,%6")
                     .arg(found.className)
                     .arg(found.grade)
                     .arg(found.number)
                     .arg(found.name)
                     .arg(found.kana)
                     .arg(found.headingRow),
                 columns);
    }

    // Digits alone split both ways: "46054" counts as a date and "101" does not. Likewise "1-Feb"
    // is a date and "2-1" is not, and an empty cell is never one.
    void tellsDatesFromClasses_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("date");
        QTest::newRow("2月1日") << "2月1日" << true;
        QTest::newRow("２月１日 full-width") << "２月１日" << true;
        QTest::newRow("ISO date") << "2026-02-01" << true;
        QTest::newRow("ISO date and time") << "2026-02-01T00:00:00" << true;
        QTest::newRow("English Excel") << "1-Feb" << true;
        QTest::newRow("workbook serial") << "46054" << true;
        QTest::newRow("2-1") << "2-1" << false;
        QTest::newRow("3年2組") << "3年2組" << false;
        QTest::newRow("A") << "A" << false;
        QTest::newRow("room 101") << "101" << false;
        QTest::newRow("empty") << "" << false;
    }

    void tellsDatesFromClasses()
    {
        QFETCH(QString, cell);
        QFETCH(bool, date);
        QCOMPARE(looksLikeDate(cell), date);
    }
};

// The GUI-less main runs the tests under a QCoreApplication, since these tests make no widgets.
QTEST_GUILESS_MAIN(RosterTest)
#include "test_roster.moc"

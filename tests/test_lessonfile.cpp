// Reading lesson files: record counts, line endings, empty fields and every
// way a file can be bad.

#include "core/Angoux.h"
#include "core/Cp932.h"
#include "core/LessonFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the bytes one line of a lesson file holds: the text encoded to CP932 and then passed
// through scramble, with no line break. The dereference relies on the text having a CP932 form,
// which every text passed here has.
QByteArray storedLine(const QString &text)
{
    return scramble(*encodeCp932(text));
}

// n records "意味k" / "wordk", each line ending in CR LF.
QByteArray lessonOf(int records)
{
    QByteArray bytes;
    // Records count from 1, so record k holds the meaning "意味k" and the spelling "wordk".
    // lessonOf(0) gives an empty array, which the tests use as an empty lesson.
    for (int k = 1; k <= records; ++k)
        bytes +=
            storedLine(QStringLiteral("意味%1").arg(k)) + "\r\n" + storedLine(QStringLiteral("word%1").arg(k)) + "\r\n";
    return bytes;
}

}  // namespace

// Tests the lesson reader on bytes in memory (parseLesson), on files in a temporary folder
// (readLessonFile, loadLesson) and through encodeLesson, checking both the words read and the
// kind, record and message of each error.
class LessonFileTest : public QObject {
    Q_OBJECT

private slots:
    void recordsLoadInFileOrder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        // The rows go up to sixty records, the largest count that loads; sixty-one is in the table
        // of bad files.
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("one record") << lessonOf(1) << 1;
        QTest::newRow("thirty records") << lessonOf(30) << 30;
        QTest::newRow("exactly sixty") << lessonOf(60) << 60;
        QByteArray noFinalBreak = lessonOf(3);
        // chop(2) drops the final CR LF, so the last spelling runs to the end of the file and
        // still completes a third record.
        noFinalBreak.chop(2);
        QTest::newRow("last line without CR LF") << noFinalBreak << 3;
    }

    void recordsLoadInFileOrder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        const LessonRead read = parseLesson(bytes, QStringLiteral("N1.dat"));
        QVERIFY(!read.error);
        // words is a std::vector, so its size is a std::size_t; the cast lets QCOMPARE compare two
        // ints.
        QCOMPARE(static_cast<int>(read.words.size()), records);
        for (int k = 1; k <= records; ++k) {
            // Index k - 1 because the vector is zero-based while the records are numbered from 1.
            QCOMPARE(read.words[static_cast<std::size_t>(k - 1)].Meaning, QStringLiteral("意味%1").arg(k));
            QCOMPARE(read.words[static_cast<std::size_t>(k - 1)].Spelling, QStringLiteral("word%1").arg(k));
        }
    }

    void anEmptyLineIsAnEmptyField()
    {
        // Four lines make two records: an empty first line is record 1's meaning, and the closing
        // "\r\n\r\n" ends the 時 line and then an empty line, which is record 2's spelling. An
        // empty line is a field, not a line to skip.
        const QByteArray bytes =
            "\r\n" + storedLine(QStringLiteral("o'clock")) + "\r\n" + storedLine(QStringLiteral("時")) + "\r\n\r\n";
        const LessonRead read = parseLesson(bytes, QStringLiteral("N2.dat"));
        QVERIFY(!read.error);
        QCOMPARE(read.words.size(), std::size_t(2));
        QCOMPARE(read.words[0].Meaning, QString());
        QCOMPARE(read.words[0].Spelling, QStringLiteral("o'clock"));
        QCOMPARE(read.words[1].Meaning, QStringLiteral("時"));
        QCOMPARE(read.words[1].Spelling, QString());
    }

    void badFilesAreReportedNotLoaded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("message");
        // Two whole records and then one lone line make five lines, so the third record has a
        // meaning but no spelling, and the error names record 3.
        QByteArray odd = lessonOf(2) + storedLine(QStringLiteral("余り")) + "\r\n";
        QTest::newRow("odd line count") << odd << int(LessonLoadError::Kind::EndsInsideRecord) << 3
                                        << QStringLiteral(
                                               "レッスンファイル「N5.dat」は 3 語目の途中で終わっています。");
        // Record 61 is the first one past the limit of sixty, and the error names it.
        QTest::newRow("sixty-one records")
            << lessonOf(61) << int(LessonLoadError::Kind::TooManyRecords) << 61
            << QStringLiteral("レッスンファイル「N5.dat」には 60 語より多くの単語があります。");
        // These bytes are added raw, not through storedLine. Record 1 is good and the bad bytes
        // fall in record 2's meaning, while the "x" line completes record 2, so the count of lines
        // is even and the error concerns characters, not an unfinished record.
        QByteArray broken = lessonOf(1) + QByteArray("\x82\x20", 2) + "\r\nx\r\n";
        QTest::newRow("not CP932") << broken << int(LessonLoadError::Kind::BadCharacters) << 2
                                   << QStringLiteral("レッスンファイル「N5.dat」の 2 語目に読めない文字があります。");
    }

    void badFilesAreReportedNotLoaded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(int, record);
        QFETCH(QString, message);
        const LessonRead read = parseLesson(bytes, QStringLiteral("N5.dat"));
        QVERIFY(read.error);
        QCOMPARE(int(read.error->kind), kind);
        QCOMPARE(read.error->record, record);
        QCOMPARE(read.error->message(), message);
        // A failed parse returns no words at all, even when earlier records were good, as record 1
        // is in the "not CP932" row.
        QVERIFY(read.words.empty());
    }

    void filesThatCannotBeRead()
    {
        QTemporaryDir dir;
        // The temporary folder starts empty, so N7.dat does not exist and the kind is Missing.
        const LessonRead missing = readLessonFile(dir.filePath(QStringLiteral("N7.dat")));
        QVERIFY(missing.error);
        QCOMPARE(missing.error->kind, LessonLoadError::Kind::Missing);
        QCOMPARE(missing.error->message(), QStringLiteral("レッスンファイル「N7.dat」が見つかりません。"));

        // A folder with the file's name exists but cannot be read as a file, which gives
        // Unreadable, not Missing.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("N8.dat")));
        const LessonRead folder = readLessonFile(dir.filePath(QStringLiteral("N8.dat")));
        QVERIFY(folder.error);
        QCOMPARE(folder.error->kind, LessonLoadError::Kind::Unreadable);
    }

    void encodedLessonsReadBack()
    {
        const std::vector<WordEntry> words{{QStringLiteral("アイスクリーム"), QStringLiteral("ice cream")},
                                           {QStringLiteral("２１"), QStringLiteral("twenty-one")}};
        const auto bytes = encodeLesson(words);
        QVERIFY(bytes);
        // Every line, the last one included, ends in CR LF.
        QVERIFY(bytes->endsWith("\r\n"));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("N4.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*bytes);
        file.close();
        const LessonRead read = readLessonFile(file.fileName());
        QVERIFY(!read.error);
        QCOMPARE(read.words.size(), words.size());
        QCOMPARE(read.words[1].Spelling, QStringLiteral("twenty-one"));
        // An emoji has no CP932 form, so encodeLesson gives an empty result instead of bytes.
        QVERIFY(!encodeLesson({{QStringLiteral("😀"), QStringLiteral("smile")}}));
    }

    // The menu's loader over a lesson already in memory: a good file replaces
    // entries 1..n and the count, a bad one changes nothing at all.
    void loadingTakesAWholeLessonOrNothing_data()
    {
        QTest::addColumn<int>("records");  // -1: a folder, -2: a huge file
        QTest::addColumn<bool>("loads");
        // Thirty records over the forty-six already loaded show that entries 31 to 60 keep their
        // old words.
        QTest::newRow("thirty after forty-six") << 30 << true;
        QTest::newRow("exactly sixty") << 60 << true;
        QTest::newRow("an empty lesson") << 0 << true;
        QTest::newRow("sixty-one") << 61 << false;
        QTest::newRow("a folder named like the file") << -1 << false;
        QTest::newRow("3 GiB of nothing") << -2 << false;
    }

    void loadingTakesAWholeLessonOrNothing()
    {
        QFETCH(int, records);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("N4.dat"));
        if (records == -1) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("N4.dat")));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The clock check below requires loadLesson to turn away this 3 GiB file in under two
            // seconds.
            if (records == -2)
                QVERIFY(file.resize(qint64(3) << 30));  // sparse: nothing is written
            else
                file.write(lessonOf(records));
        }

        // Entries 1 to 60 hold old words and entry 0 is left as it is. LessonKey is "N4" without
        // ".dat", so a load that succeeds shows itself when the key changes to "N4.dat".
        LessonState state;
        for (int i = 1; i <= 60; ++i)
            state.Words(i) = WordEntry{QStringLiteral("前%1").arg(i), QStringLiteral("old%1").arg(i)};
        state.WordCount = 46;
        state.LessonKey = QStringLiteral("N4");
        QElapsedTimer clock;
        clock.start();
        // Only the folder is passed; the file name has to come from the state.
        const auto error = loadLesson(state, dir.path());
        QVERIFY(clock.elapsed() < 2000);

        QCOMPARE(!error, loads);
        QCOMPARE(state.LessonKey, loads ? QStringLiteral("N4.dat") : QStringLiteral("N4"));
        QCOMPARE(state.WordCount, loads ? records : 46);
        // Entry 0 is never written: lesson entries run from 1.
        QCOMPARE(state.Words(0).Spelling, QString());
        for (int i = 1; i <= 60; ++i) {
            // Example, "thirty after forty-six": entries 1 to 30 become word1 to word30, entries
            // 31 to 60 stay old31 to old60, and WordCount becomes 30, although old entries 31 to
            // 46 are still there.
            const bool replaced = loads && i <= records;
            QCOMPARE(state.Words(i).Spelling,
                     replaced ? QStringLiteral("word%1").arg(i) : QStringLiteral("old%1").arg(i));
        }
        // Every failure message starts with the file's name, including for the folder and the huge
        // file.
        if (error)
            QVERIFY(error->message().startsWith(QStringLiteral("レッスンファイル「N4.dat」")));
    }
};

// No QApplication is made, because these tests use no widgets.
QTEST_APPLESS_MAIN(LessonFileTest)
#include "test_lessonfile.moc"

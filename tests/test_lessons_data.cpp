// The 22 lessons as shipped: every source and every built lesson file passes
// the author's checks, and each built file reads back word for word as its
// source says.

#include "shell/LessonFile.h"
#include "shell/MenuTables.h"
#include "tools/lesson/LessonTool.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSources = QStringLiteral(WORDMILL_SOURCE_DIR "/data/lessons/");
const QString kBuilt = QStringLiteral(WORDMILL_BUILD_DIR "/Data/");
const QString kTool = QStringLiteral(WORDMILL_BUILD_DIR "/wordmill-lesson");

QStringList filesOfAllLessons(const QString &folder, const QString &suffix)
{
    QStringList files;
    for (int i = 0; i < kLessonOptionCount; ++i)
        files << folder + lessonOption(i)->key + suffix;
    return files;
}

} // namespace

class LessonsDataTest : public QObject {
    Q_OBJECT

private slots:
    void theLessonToolFindsNothingWrong_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("sources") << filesOfAllLessons(kSources, QStringLiteral(".txt"));
        QTest::newRow("built lesson files") << filesOfAllLessons(kBuilt, QStringLiteral(".dat"));
    }

    void theLessonToolFindsNothingWrong()
    {
        QFETCH(QStringList, files);
        QProcess tool;
        tool.start(kTool, QStringList{QStringLiteral("check")} + files);
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    }

    void everyBuiltLessonReadsBackAsItsSource()
    {
        for (int i = 0; i < kLessonOptionCount; ++i) {
            const QString key = lessonOption(i)->key;
            const LessonText source = readLesson(kSources + key + QStringLiteral(".txt"));
            QVERIFY2(source.problems.isEmpty(), qPrintable(source.problems.join('\n')));
            const LessonRead built = readLessonFile(kBuilt + key + QStringLiteral(".dat"));
            QVERIFY2(!built.error, qPrintable(key));
            QCOMPARE(built.words.size(), source.words.size());
            QCOMPARE(static_cast<int>(built.words.size()), lessonOption(i)->wordCount);
            for (std::size_t k = 0; k < built.words.size(); ++k) {
                QCOMPARE(built.words[k].Meaning, source.words[k].Meaning);
                QCOMPARE(built.words[k].Spelling, source.words[k].Spelling);
            }
        }
    }

    void decodeThenEncodeGivesTheSameBytes()
    {
        QTemporaryDir dir;
        for (int i = 0; i < kLessonOptionCount; ++i) {
            const QString built = kBuilt + lessonOption(i)->key + QStringLiteral(".dat");
            QProcess decode;
            decode.start(kTool, {QStringLiteral("decode"), built});
            QVERIFY(decode.waitForFinished(60000));
            QCOMPARE(decode.exitCode(), 0);
            const QString text = dir.filePath(QStringLiteral("lesson.txt"));
            const QString again = dir.filePath(QStringLiteral("again.dat"));
            QFile source(text);
            QVERIFY(source.open(QIODevice::WriteOnly));
            source.write(decode.readAllStandardOutput());
            source.close();
            QCOMPARE(QProcess::execute(kTool, {QStringLiteral("encode"), text, again}), 0);
            QFile a(built);
            QFile b(again);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(built));
        }
    }

    void theCheckCatchesBadLessons_data()
    {
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty meaning") << "" << "cat" << "the meaning is empty";
        QTest::newRow("empty spelling") << "猫" << "" << "the spelling is empty";
        QTest::newRow("too long") << "長い" << "abcdefghijklmnopqrstu" << "more than 20";
        QTest::newRow("trailing blank") << "猫" << "cat " << "begins or ends with a blank";
        QTest::newRow("leading apostrophe") << "猫" << "'cat" << "begins with \"'\"";
        QTest::newRow("leading hyphen") << "猫" << "-cat" << "begins with \"-\"";
        QTest::newRow("path separator") << "猫" << "c/at" << "path separator";
        QTest::newRow("backslash") << "猫" << "c\\at" << "path separator";
        QTest::newRow("dot dot") << "猫" << "c..at" << "\"..\"";
        QTest::newRow("control") << "猫" << QStringLiteral("c\x01t") << "control character";
        QTest::newRow("no Shift_JIS form") << "😀" << "smile" << "without a Shift_JIS";
        QTest::newRow("a cue's name") << "いいえ" << "no" << "answer cue no.mp3";
        QTest::newRow("a cue's name in other case") << "オーケー" << "ok" << "answer cue OK.mp3";
        QTest::newRow("repeated") << "猫" << "dog" << "appears twice";
    }

    void theCheckCatchesBadLessons()
    {
        QFETCH(QString, meaning);
        QFETCH(QString, spelling);
        QFETCH(QString, problem);
        // A lesson of the right length with one bad word in it.
        std::vector<WordEntry> words;
        for (int k = 1; k < 30; ++k)
            words.push_back({QStringLiteral("意味"), QStringLiteral("word%1").arg(k)});
        words.push_back({meaning, spelling == QStringLiteral("dog") ? QStringLiteral("word1") : spelling});
        const QStringList problems = checkLesson(QStringLiteral("N1.txt"), words);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(QStringLiteral("N1.txt: word 30: ")), qPrintable(problems[0]));
        QVERIFY2(problems[0].contains(problem), qPrintable(problems[0]));
    }

    void theCheckCountsWordsAndCaseCollisions()
    {
        const std::vector<WordEntry> few{{QStringLiteral("五月"), QStringLiteral("May")}};
        const QStringList count = checkLesson(QStringLiteral("N1.txt"), few);
        QCOMPARE(count.size(), 1);
        QVERIFY(count[0].contains(QStringLiteral("has 1 words")));
        QVERIFY(!checkLesson(QStringLiteral("N99.txt"), few).isEmpty());

        const QStringList clash = checkAcrossLessons(
            {{QStringLiteral("N1.txt"), few}, {QStringLiteral("N16.txt"), {{QStringLiteral("～かもしれない"), QStringLiteral("may")}}}});
        QCOMPARE(clash.size(), 1);
        QVERIFY(clash[0].contains(QStringLiteral("only in letter case")));
        QVERIFY(checkAcrossLessons({{QStringLiteral("N1.txt"), few}, {QStringLiteral("N21.txt"), few}}).isEmpty());
    }

    void sourcesMustSplitEachLineByOneTab()
    {
        const LessonText text = parseSource("猫\tcat\n犬 dog\n鳥\tbird\textra\n", QStringLiteral("N3.txt"));
        QCOMPARE(text.words.size(), std::size_t(1));
        QCOMPARE(text.problems.size(), 2);
        QVERIFY(text.problems[0].startsWith(QStringLiteral("N3.txt: line 2")));
        QVERIFY(text.problems[1].startsWith(QStringLiteral("N3.txt: line 3")));
    }

    void carriageReturnsOnlyEndLines_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("badLine");  // 0: no problem
        QTest::newRow("CR LF endings") << QByteArray("猫\tcat\r\n犬\tdog\r\n") << 2 << 0;
        QTest::newRow("LF endings, last without") << QByteArray("猫\tcat\n犬\tdog") << 2 << 0;
        QTest::newRow("CR CR LF") << QByteArray("猫\tcat\r\n犬\tdog\r\r\n") << 1 << 2;
        QTest::newRow("CR inside a meaning") << QByteArray("猫\rの\tcat\n") << 0 << 1;
        QTest::newRow("CR-only endings") << QByteArray("猫\tcat\r犬\tdog\r") << 0 << 1;
    }

    void carriageReturnsOnlyEndLines()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, words);
        QFETCH(int, badLine);
        const LessonText text = parseSource(source, QStringLiteral("N3.txt"));
        QCOMPARE(static_cast<int>(text.words.size()), words);
        if (badLine == 0) {
            QCOMPARE(text.problems, QStringList());
        } else {
            QCOMPARE(text.problems.size(), 1);
            QCOMPARE(text.problems[0],
                     QStringLiteral("N3.txt: line %1 holds a carriage return inside it").arg(badLine));
        }
        // Whatever was read prints back as the same words.
        QCOMPARE(static_cast<int>(parseSource(formatSource(text.words), QStringLiteral("N3.txt")).words.size()),
                 words);
    }
};

QTEST_APPLESS_MAIN(LessonsDataTest)
#include "test_lessons_data.moc"

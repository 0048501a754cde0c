// The class as a spreadsheet: one row per learner, lesson and mode, a
// learner who never practised on a row of their own, and names of any
// characters kept as written through the CSV file.

#include "record/ClassCsv.h"
#include "record/Csv.h"
#include "core/Navigator.h"

#include <QtTest>

namespace {

// Builds a finished run that started at 10:00 local time on the given day of April 2026. Practice
// runs pass no score, so their row leaves the best and last score cells empty.
RunRow run(const QString &key, const QString &title, int mode, int day, std::optional<int> score)
{
    RunRow row;
    row.mode = mode;
    row.lessonKey = key;
    row.lessonTitle = title;
    // The day decides which run counts as last. For N1 tests on days 1, 3 and 5 with scores 60, 90
    // and 70, the row shows a best of 90, a last score of 70 and a last day of 2026/04/05.
    row.startedAt = QDateTime(QDate(2026, 4, day), QTime(10, 0), Qt::LocalTime);
    row.score = score;
    row.outcome = RunOutcome::Finished;
    return row;
}

// Every learner is in class 1組, grade 5, with reading かな. The id is built from the number, and the
// number also fills the 番号 column.
Learner learner(const QString &name, int number)
{
    return {QStringLiteral("id-%1").arg(number),
            {},
            QStringLiteral("1組"),
            QStringLiteral("5"),
            number,
            name,
            QStringLiteral("かな"),
            false,
            false};
}

}  // namespace

class ClassCsvTest : public QObject {
    Q_OBJECT

private slots:
    void oneRowPerLearnerLessonAndMode()
    {
        // The second learner has no runs, yet still gets a row with a count of 0 and empty lesson,
        // mode, score and date cells.
        const std::vector<LearnerRuns> learners{
            {learner(QStringLiteral("𠮷田　花子"), 1),
             {run(QStringLiteral("N1"), QStringLiteral("Lesson 1"), ModeCode::Test, 1, 60),
              run(QStringLiteral("N1"), QStringLiteral("Lesson 1"), ModeCode::Test, 3, 90),
              run(QStringLiteral("N1"), QStringLiteral("Lesson 1"), ModeCode::Test, 5, 70),
              run(QStringLiteral("N1"), QStringLiteral("Lesson 1"), ModeCode::Practice, 2, std::nullopt),
              run(QStringLiteral("own-1"), QStringLiteral("教科書 Unit 1"), ModeCode::Test, 4, 80)},
             {}},
            {learner(QStringLiteral("=髙橋"), 2), {}, {}},
        };
        const std::vector<QStringList> rows = classSummaryRows(learners);
        QStringList joined;
        for (const QStringList &row : rows)
            joined << row.join(u'|');
        // The expected lesson cell is built with the same function the code uses, so the test does
        // not depend on how the name is formatted.
        const QString lesson1 = lessonDisplayName(QStringLiteral("N1"), QStringLiteral("Lesson 1"));
        QCOMPARE(joined, (QStringList{
                             QStringLiteral("組|学年|番号|氏名|ふりがな|レッスン|練習|回数|最高点|前回の点|最後の日"),
                             QStringLiteral("1組|5|1|𠮷田　花子|かな|%1|%2|1|||2026/04/02")
                                 .arg(lesson1, recordModeName(ModeCode::Practice)),
                             QStringLiteral("1組|5|1|𠮷田　花子|かな|%1|%2|3|90|70|2026/04/05")
                                 .arg(lesson1, recordModeName(ModeCode::Test)),
                             QStringLiteral("1組|5|1|𠮷田　花子|かな|教科書 Unit 1|%1|1|80|80|2026/04/04")
                                 .arg(recordModeName(ModeCode::Test)),
                             QStringLiteral("1組|5|2|=髙橋|かな|||0|||"),
                         }));
        // Through the file: UTF-8 with its mark, the name as written, a
        // formula-like name made text.
        const QByteArray file = Csv::document(rows);
        // These are the UTF-8 byte order mark bytes, which must come before the header row.
        QVERIFY(file.startsWith("\xEF\xBB\xBF"));
        QVERIFY(QString::fromUtf8(file).contains(QStringLiteral("𠮷田　花子")));
        // The leading apostrophe shows that a cell starting with = is written as text.
        QVERIFY(QString::fromUtf8(file).contains(QStringLiteral(",'=髙橋,")));
    }
};

QTEST_GUILESS_MAIN(ClassCsvTest)
#include "test_classcsv.moc"

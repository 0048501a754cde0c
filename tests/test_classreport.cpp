// The class's report: which page holds what (a table of cases), how much a
// page of the drawing holds, and the PDF itself: a valid file with the pages
// the layout gives, its faces embedded with the text mapped back to
// characters, stopped between pages, and written by its job on a thread of
// its own, leaving no file when stopped.

#include "record/ClassReport.h"
#include "record/ui/ClassReportPdf.h"
#include "core/Navigator.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "T0:0+40/0+22" a table page (class, learners, lessons), "C0:0+22" a chart
// page (lessons), "P0:3/0+22" a pupil's page (learner, lessons).
QString describe(const std::vector<ClassReport::Page> &pages)
{
    QStringList out;
    for (const ClassReport::Page &page : pages) {
        switch (page.kind) {
        case ClassReport::Page::Kind::Table:
            out << QStringLiteral("T%1:%2+%3/%4+%5")
                       .arg(page.part)
                       .arg(page.firstLearner)
                       .arg(page.learners)
                       .arg(page.firstLesson)
                       .arg(page.lessons);
            break;
        case ClassReport::Page::Kind::Chart:
            out << QStringLiteral("C%1:%2+%3").arg(page.part).arg(page.firstLesson).arg(page.lessons);
            break;
        case ClassReport::Page::Kind::Pupil:
            out << QStringLiteral("P%1:%2/%3+%4")
                       .arg(page.part)
                       .arg(page.firstLearner)
                       .arg(page.firstLesson)
                       .arg(page.lessons);
            break;
        }
    }
    return out.join(u' ');
}

RunRow testRun(const QString &key, int score, int day)
{
    RunRow run;
    run.mode = ModeCode::Test;
    run.lessonKey = key;
    run.lessonTitle = key;
    run.startedAt = QDateTime(QDate(2026, 11, day), QTime(10, 0), Qt::UTC);
    run.score = score;
    return run;
}

// A class of `pupils` learners (the first two with names of their own) who
// ran the word test on `lessons` lessons, and a class of one.
ClassReport::Report report(int pupils, int lessons)
{
    std::vector<LearnerRuns> learners;
    for (int i = 1; i <= pupils; ++i) {
        const QString name = i == 1   ? QStringLiteral("髙橋　太郎")
                             : i == 2 ? QStringLiteral("𠮷田　花子")
                                      : QStringLiteral("生徒　%1").arg(i);
        LearnerRuns entry{
            {QStringLiteral("id%1").arg(i), {}, QStringLiteral("2-1"), {}, i, name, {}, false, false}, {}, {}};
        for (int lesson = 1; lesson <= lessons; ++lesson)
            entry.runs.push_back(testRun(QStringLiteral("N%1").arg(lesson), 40 + (i * 7 + lesson * 3) % 60, lesson));
        learners.push_back(entry);
    }
    learners.push_back(
        {{QStringLiteral("other"), {}, QStringLiteral("2-2"), {}, 1, QStringLiteral("森　健"), {}, false, false},
         {testRun(QStringLiteral("N1"), 80, 3)},
         {}});
    return ClassReport::reportFor(makeOverview(learners), ModeCode::Test, QDate(2026, 12, 13));
}

int pagesIn(const QByteArray &pdf)
{
    // Page objects, not the page tree (/Type /Pages).
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/")
                            + pdf.count("/Type /Page>"));
}

}  // namespace

class ClassReportTest : public QObject {
    Q_OBJECT

private slots:
    void layOut_data()
    {
        QTest::addColumn<QString>("parts");        // learners×lessons of each class
        QTest::addColumn<QList<int>>("capacity");  // table rows, table lessons, bars, pupil lessons
        QTest::addColumn<QString>("pages");
        QTest::newRow("a class that fits")
            << "3x2" << QList<int>{40, 22, 25, 22} << "T0:0+3/0+2 C0:0+2 P0:0/0+2 P0:1/0+2 P0:2/0+2";
        QTest::newRow("more learners than a page holds") << "5x1" << QList<int>{2, 22, 25, 22}
                                                         << "T0:0+2/0+1 T0:2+2/0+1 T0:4+1/0+1 C0:0+1 "
                                                            "P0:0/0+1 P0:1/0+1 P0:2/0+1 P0:3/0+1 P0:4/0+1";
        QTest::newRow("more lessons than a page holds: table, chart and pupil split")
            << "1x5" << QList<int>{40, 2, 3, 4} << "T0:0+1/0+2 T0:0+1/2+2 T0:0+1/4+1 C0:0+3 C0:3+2 P0:0/0+4 P0:0/4+1";
        QTest::newRow("both: each block of learners with all its lessons")
            << "3x3" << QList<int>{2, 2, 25, 22}
            << "T0:0+2/0+2 T0:0+2/2+1 T0:2+1/0+2 T0:2+1/2+1 C0:0+3 P0:0/0+3 P0:1/0+3 P0:2/0+3";
        QTest::newRow("no lessons in the mode: names alone, no chart")
            << "2x0" << QList<int>{40, 22, 25, 22} << "T0:0+2/0+0 P0:0/0+0 P0:1/0+0";
        QTest::newRow("a class without learners gets no page, the next follows")
            << "0x4,1x1" << QList<int>{40, 22, 25, 22} << "T1:0+1/0+1 C1:0+1 P1:0/0+1";
        QTest::newRow("two classes in order") << "1x1,2x1" << QList<int>{40, 22, 25, 22}
                                              << "T0:0+1/0+1 C0:0+1 P0:0/0+1 T1:0+2/0+1 C1:0+1 P1:0/0+1 P1:1/0+1";
        QTest::newRow("a capacity of nothing counts as one")
            << "2x1" << QList<int>{0, 0, 0, 0} << "T0:0+1/0+1 T0:1+1/0+1 C0:0+1 P0:0/0+1 P0:1/0+1";
        QTest::newRow("nothing") << "" << QList<int>{40, 22, 25, 22} << "";
    }

    void layOut()
    {
        QFETCH(QString, parts);
        QFETCH(QList<int>, capacity);
        QFETCH(QString, pages);
        std::vector<ClassReport::Part> classes;
        for (const QString &part : parts.split(u',', Qt::SkipEmptyParts))
            classes.push_back({part.section(u'x', 0, 0).toInt(), part.section(u'x', 1, 1).toInt()});
        const ClassReport::Capacity fits{capacity[0], capacity[1], capacity[2], capacity[3]};
        QCOMPARE(describe(ClassReport::layOut(classes, fits)), pages);
    }

    void capacity_data()
    {
        QTest::addColumn<bool>("drawing");  // the drawing's own sizes, else all zero
        QTest::addColumn<QList<int>>("capacity");
        // A class of 40 and the 22 lessons fit one page; a pupil's 22 lessons one page.
        QTest::newRow("the drawing's A4 landscape") << true << QList<int>{40, 22, 25, 22};
        QTest::newRow("no room at all") << false << QList<int>{1, 1, 1, 1};
    }

    void capacity()
    {
        QFETCH(bool, drawing);
        QFETCH(QList<int>, capacity);
        const ClassReport::Capacity fits =
            ClassReport::capacityFor(drawing ? ClassReportPdf::metrics() : ClassReport::Metrics{});
        QCOMPARE((QList<int>{fits.tableRows, fits.tableLessons, fits.chartLessons, fits.pupilLessons}), capacity);
    }

    // Everyone's overview is reported class by class, in the order met;
    // each class has the lessons its own learners ran.
    void reportByClass()
    {
        const ClassReport::Report made = report(3, 2);
        QCOMPARE(made.parts.size(), 2u);
        QCOMPARE(made.parts[0].className, QStringLiteral("2-1"));
        QCOMPARE(made.parts[0].overview.learners.size(), 3u);
        QCOMPARE(made.parts[0].lessons, (std::vector<QString>{"N1", "N2"}));
        QCOMPARE(made.parts[1].className, QStringLiteral("2-2"));
        QCOMPARE(made.parts[1].lessons, std::vector<QString>{"N1"});
        const std::optional<LessonAverage> average = classAverage(made.parts[1].overview, QStringLiteral("N1"), 1);
        QVERIFY(average);
        QCOMPARE(average->value, 80.0);
        QCOMPARE(average->learners, 1);
    }

    // A class of 45 over three lessons and a class of one: the class's
    // table on two pages, its chart, a page per pupil; then the other class.
    void aValidPdfWithEveryPage()
    {
        const ClassReport::Report made = report(45, 3);
        const int expected = 2 + 1 + 45 + (1 + 1 + 1);
        QCOMPARE(static_cast<int>(ClassReport::layOut(ClassReport::partsOf(made),
                                                      ClassReport::capacityFor(ClassReportPdf::metrics()))
                                      .size()),
                 expected);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        std::atomic<bool> stop{false};
        int told = 0;
        QCOMPARE(ClassReportPdf::write(made, buffer, stop,
                                       [&told](int done, int pages) {
                                           QCOMPARE(pages, 51);
                                           told = done;
                                       }),
                 ClassReportPdf::Outcome::Written);
        QCOMPARE(told, expected);
        const QByteArray pdf = buffer.data();
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        QCOMPARE(pagesIn(pdf), expected);
        QVERIFY(pdf.contains("/Count 51"));
        // A4 landscape, in points.
        QVERIFY(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 842(\\.0+)? 595(\\.0+)?\\]"))
                    .match(QString::fromLatin1(pdf))
                    .hasMatch());
        // The faces are embedded, the default one and the one that holds 𠮷.
        QVERIFY(pdf.contains("/FontFile2"));
        QVERIFY(pdf.contains("/BaseFont /IPAPGothic"));
        QVERIFY(pdf.contains("/BaseFont /NotoSansCJKjp-Regular"));
        // The text maps back to its characters: 髙 of 髙橋 and 森.
        QVERIFY(pdf.contains("<9AD9>"));
        QVERIFY(pdf.contains("<68EE>"));
    }

    // Stopped between two pages: nothing more is drawn.
    void stoppedBetweenPages()
    {
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        std::atomic<bool> stop{false};
        int drawn = 0;
        QCOMPARE(ClassReportPdf::write(report(10, 2), buffer, stop,
                                       [&](int done, int) {
                                           drawn = done;
                                           if (done == 2)
                                               stop = true;
                                       }),
                 ClassReportPdf::Outcome::Stopped);
        QCOMPARE(drawn, 2);
    }

    // The job writes on a thread of its own and tells its end; stopped, it
    // leaves no file and tells nothing.
    void theJobWritesAndStops()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("成績表.pdf"));
        {
            ClassReportJob job;
            QSignalSpy ended(&job, &ClassReportJob::ended);
            QSignalSpy progressed(&job, &ClassReportJob::progressed);
            QVERIFY(job.start(report(5, 2), path));
            QVERIFY(job.busy());
            QVERIFY(!job.start(report(5, 2), path));  // one at a time
            QVERIFY(ended.wait(10000));
            QCOMPARE(ended.at(0).at(0).value<ClassReportPdf::Outcome>(), ClassReportPdf::Outcome::Written);
            QCOMPARE(ended.at(0).at(1).toString(), path);
            QCOMPARE(progressed.last().at(0).toInt(), 10);
            QVERIFY(!job.busy());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(pagesIn(file.readAll()), 10);
        }
        const QString stopped = folder.filePath(QStringLiteral("止めた.pdf"));
        ClassReportJob job;
        QSignalSpy ended(&job, &ClassReportJob::ended);
        QVERIFY(job.start(report(300, 22), stopped));
        QElapsedTimer timer;
        timer.start();
        job.stop();
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!job.busy());
        QTest::qWait(100);
        QCOMPARE(ended.count(), 0);
        QVERIFY(!QFileInfo::exists(stopped));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("成績表.pdf")});
    }
};

QTEST_MAIN(ClassReportTest)
#include "test_classreport.moc"

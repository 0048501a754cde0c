// The teacher's side: a 40-learner roster read (CSV as Excel writes it in
// UTF-8 and in CP932, tab-separated UTF-16, and a workbook when one is
// given), and the class overview on 40 learners × one school year (10,000
// runs, 300,000 answers, generated beside a second class) from the class
// chosen to the table painted, the query on the writer's thread included;
// its parts, the class's weak words and the class's PDF report.
//   bench_class [FOLDER] [ROSTER.xlsx]
// FOLDER (a fresh temporary one unless given) becomes XDG_DATA_HOME; a
// record generated there before is used again.

#include "Median.h"
#include "RecordBench.h"
#include "record/ClassRecord.h"
#include "record/ClassReport.h"
#include "record/RecordStore.h"
#include "record/Roster.h"
#include "record/RunKeeper.h"
#include "record/ui/ClassReportPdf.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/TeacherWindow.h"
#include "frame/Alerts.h"
#include "core/LessonCatalogue.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// Builds a roster sheet as one string: a header row, then one row per learner in class 2-1. The
// family name cycles with i % 8 and the given name moves on every eight learners ((i / 8) % 8).
// Each name gets an ideographic space and the learner's number, so every name is unique. For
// example, i = 9 takes family[1] and given[1] and ends in "9".
QString rosterText(int learners, const QString &separator)
{
    // The list includes a character beyond the Basic Multilingual Plane, which UTF-16 stores as a
    // surrogate pair.
    static const QStringList family{"髙橋", "𠮷田", "佐藤", "鈴木", "齋藤", "田中", "渡邊", "伊藤"};
    static const QStringList given{"太郎", "花子", "次郎", "一美", "學", "さくら", "翔", "葵"};
    QStringList rows{QStringList{"組", "出席番号", "氏名", "ふりがな"}.join(separator)};
    for (int i = 1; i <= learners; ++i)
        rows << QStringList{QStringLiteral("2-1"), QString::number(i),
                            family[i % family.size()] + QChar(0x3000) + given[(i / 8) % given.size()]
                                + QString::number(i),
                            QStringLiteral("よみ　%1").arg(i)}
                    .join(separator);
    // Rows end in CRLF, the last one included, as a spreadsheet's export does.
    return rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Writes the bytes exactly as given; callers prepend any byte-order mark themselves.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Reads the same file 21 times and prints the median together with the first, cold read. The
// learner count comes from the last read. The sheet is marked REFUSED if any one of the reads was
// not accepted.
void timeRoster(const QString &label, const QString &path, const QString &programDir)
{
    std::vector<double> wall;
    int learners = 0;
    bool accepted = true;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        const Roster roster = readRoster(path, programDir);
        wall.push_back(ms(timer));
        learners = static_cast<int>(roster.learners.size());
        accepted = accepted && roster.accepted();
    }
    std::printf("roster read, %s: %d learners%s, %.2f ms (median of 21; the first %.2f ms)\n", qPrintable(label),
                learners, accepted ? "" : " (REFUSED)", median(wall), wall.front());
}

// Sleeps in the event loop until the overview has come: no busy polling,
// so the thread's CPU time is the window's own work.
void waitForOverview(TeacherWindow *window)
{
    // WaitForMoreEvents blocks until an event arrives, so the loop sleeps instead of spinning
    // between events.
    while (!window->overviewShown())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    QTemporaryDir temporary;
    // The temporary directory is created either way, but it is used only when no folder is given.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    // Set before any record path is looked up, so the record and the roster files all land under
    // this folder.
    qputenv("XDG_DATA_HOME", folder.toLocal8Bit());
    // The program's folder, where modules/ holds the workbook reader.
    const QString programDir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");

    // A 40-learner roster, as a teacher's sheet comes.
    {
        const QString text = rosterText(40, QStringLiteral(","));
        const QString utf8 = folder + QStringLiteral("/roster-utf8.csv");
        // EF BB BF is the UTF-8 byte-order mark, which Excel puts at the start of a UTF-8 CSV.
        writeFile(utf8, "\xEF\xBB\xBF" + text.toUtf8());
        timeRoster(QStringLiteral("CSV, UTF-8 with BOM"), utf8, programDir);
        const QString cp932 = folder + QStringLiteral("/roster-cp932.csv");
        // 𠮷 has no CP932 code: that sheet writes 吉 as Excel would have to.
        QStringEncoder toCp932("Shift_JIS");
        // text is const, so the replacement is made on a copy; the UTF-8 and UTF-16 sheets keep
        // the original character.
        writeFile(cp932, toCp932.encode(QString(text).replace(QStringLiteral("𠮷"), QStringLiteral("吉"))));
        timeRoster(QStringLiteral("CSV, CP932"), cp932, programDir);
        const QString utf16 = folder + QStringLiteral("/roster-utf16.txt");
        QStringEncoder toUtf16(QStringConverter::Utf16LE);
        // FF FE is the UTF-16LE byte-order mark. encode() returns a proxy, so it is converted to a
        // QByteArray before the concatenation.
        writeFile(utf16, "\xFF\xFE" + QByteArray(toUtf16.encode(rosterText(40, QStringLiteral("\t")))));
        timeRoster(QStringLiteral("tab-separated UTF-16"), utf16, programDir);
        // The workbook is timed only when a second argument names one.
        if (argc > 2)
            timeRoster(QStringLiteral("workbook ") + QFileInfo(QString::fromLocal8Bit(argv[2])).fileName(),
                       QString::fromLocal8Bit(argv[2]), programDir);
    }

    constexpr int kRuns = 10000;
    constexpr int kAnswers = 30;
    // Generation runs only when no record exists yet, so a rerun with the same folder reuses the
    // record.
    if (!QFileInfo::exists(defaultRecordPath())) {
        RecordStore store(defaultRecordPath(), QStringLiteral("generate"));
        store.open();
        QElapsedTimer timer;
        timer.start();
        // Class 2-1 gets kRuns runs (10,000) and 2-2 a fifth of that (2,000), each class with 40
        // learners.
        for (const QString &className : {QStringLiteral("2-1"), QStringLiteral("2-2")}) {
            QStringList ids;
            for (int i = 1; i <= 40; ++i) {
                Learner learner{{},
                                {},
                                className,
                                QStringLiteral("2"),
                                i,
                                QStringLiteral("生徒　%1").arg(i),
                                QStringLiteral("せいと　%1").arg(i),
                                false,
                                false};
                store.addLearner(learner);
                // The id is read only after addLearner has been given the learner.
                ids << learner.id;
            }
            // A school year: 200 days, the six modes.
            generateRuns(store, className == QStringLiteral("2-1") ? kRuns : kRuns / 5, kAnswers, 200, 6,
                         className == QStringLiteral("2-1") ? 23 : 24, ids);
        }
        // Truncating SQLite's write-ahead log folds the generated rows into the main file, so the
        // timed reads that follow do not first meet a large log.
        QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // kRuns × kAnswers = 10,000 × 30 = 300,000 answers.
        std::printf("generated 2-1: 40 learners, %d runs, %d answers; 2-2: 40 learners, %d runs (%.0f ms)\n", kRuns,
                    kRuns * kAnswers, kRuns / 5, ms(timer));
    }

    // The query alone, on a connection of its own, as the writer does it.
    {
        RecordStore store(defaultRecordPath(), QStringLiteral("parts"), StoreOptions{std::nullopt, 2000, true});
        store.open();
        // Keeps only the learners of class 2-1 out of everyone in the store.
        const std::vector<Learner> learners =
            learnersIn({ClassGroup::Kind::Class, QStringLiteral("2-1")}, store.learners());
        QSqlQuery plan(store.database());
        // A placeholder learner id is enough to get the plan. Column 3 of SQLite's EXPLAIN QUERY
        // PLAN output is the detail text of each step.
        plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT id, mode, lesson_key, lesson_title, started_at, ended_at, "
                                 "asked, right_count, score, outcome, learner_id FROM runs WHERE learner_id = 'x' "
                                 "ORDER BY started_at, id"));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        std::printf("a learner's runs: %s\n", qPrintable(steps.join(QStringLiteral("; "))));
        std::vector<double> queryMs, overviewMs, weakMs;
        std::size_t runs = 0;
        // Eleven rounds. The read and the summary are timed separately in each round; the weak
        // words are timed only in the first three rounds.
        for (int i = 0; i < 11; ++i) {
            QElapsedTimer timer;
            timer.start();
            const std::vector<LearnerRuns> read = readClassRuns(store, learners, false);
            queryMs.push_back(ms(timer));
            timer.start();
            const ClassOverview overview = makeOverview(read);
            overviewMs.push_back(ms(timer));
            // Reset each round, so the number printed is the run count from the last round.
            runs = 0;
            for (const LearnerRuns &learner : read)
                runs += learner.runs.size();
            if (i < 3) {
                timer.start();
                const auto words = readClassWeakWords(store, learners, QDateTime::currentDateTimeUtc());
                weakMs.push_back(ms(timer));
            }
        }
        std::printf("parts, 2-1 (%zu learners, %zu runs): runs read %.1f ms, summarised %.1f ms (median of 11); "
                    "the class's weak words from its answers %.1f ms (median of 3)\n",
                    learners.size(), runs, median(queryMs), median(overviewMs), median(weakMs));

        bool read = false;
        // Reading and summarising happen once, outside the loop, so only the PDF writing below is
        // timed.
        const ClassOverview overview = makeOverview(readClassRuns(store, learners, false, &read));
        const ClassReport::Report report = ClassReport::reportFor(overview, 1, QDate::currentDate());
        std::vector<double> pdfMs;
        int pages = 0;
        qint64 bytes = 0;
        for (int i = 0; i < 3; ++i) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            // Never set, so each write runs to its end.
            std::atomic<bool> stop{false};
            QElapsedTimer timer;
            timer.start();
            // The progress callback receives the page total; the last value it reports becomes the
            // page count printed.
            ClassReportPdf::write(report, buffer, stop, [&pages](int, int total) { pages = total; });
            pdfMs.push_back(ms(timer));
            // Overwritten each round; every round writes the same report into a fresh buffer.
            bytes = buffer.size();
        }
        std::printf("the class's report, word test: %d pages, %.0f kB, written in %.0f ms (median of 3, on the "
                    "thread that draws it)\n",
                    pages, bytes / 1024.0, median(pdfMs));
    }

    // The teacher's window: the class chosen to its table painted.
    SilentAlerts alerts;
    const NoLessons lessons;
    RunKeeper keeper(lessons);
    keeper.open();
    // Processes events for at most 5 ms at a time until the keeper has left its Opening stage.
    while (keeper.stage() == RunKeeper::Stage::Opening)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    RecordMenu recordMenu(keeper, alerts, programDir);
    ClassReportJob reports;
    QMainWindow menu;
    menu.resize(528, 437);
    menu.show();
    // The window opened until its first class's table is painted: the
    // first time (the toolkit's fonts and styles met for the first time in
    // this process), then again.
    std::vector<double> openMs;
    TeacherWindow *window = nullptr;
    // Six windows are opened in turn, each replacing the last (deleting the initial null pointer
    // does nothing). The first is kept apart and the other five give the median.
    for (int i = 0; i < 6; ++i) {
        delete window;
        QElapsedTimer timer;
        timer.start();
        window = new TeacherWindow(keeper, recordMenu, alerts, reports, programDir, &menu);
        window->show();
        waitForOverview(window);
        // repaint() paints synchronously, so the time includes the table actually drawn, not just
        // scheduled for drawing.
        window->overviewTable->viewport()->repaint();
        openMs.push_back(ms(timer));
    }
    const double firstMs = openMs.front();
    // Dropping the first time leaves five for the median.
    openMs.erase(openMs.begin());
    std::vector<double> wall, cpu;
    // Matched by prefix, so an entry whose text begins with the class name is found.
    const int other = window->classChoice->findText(QStringLiteral("2-2"), Qt::MatchStartsWith);
    const int chosen = window->classChoice->findText(QStringLiteral("2-1"), Qt::MatchStartsWith);
    // Each round first switches to 2-2 untimed, so that every timed choice of 2-1 is a real change
    // of class that has to produce its overview again.
    for (int i = 0; i < 11; ++i) {
        window->classChoice->setCurrentIndex(other);
        waitForOverview(window);
        QElapsedTimer timer;
        timer.start();
        // Wall time covers the query on the writer's thread; this CPU figure counts only the
        // interface thread.
        const double cpuStart = threadCpuMs();
        window->classChoice->setCurrentIndex(chosen);
        waitForOverview(window);
        window->overviewTable->viewport()->repaint();
        wall.push_back(ms(timer));
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    // A sorted copy gives the slowest round for the printout.
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    std::printf("overview of 2-1, chosen to painted (the query on the writer's thread included): %.1f ms wall "
                "(median of 11, slowest %.1f), %.1f ms CPU on the interface thread; the window opened to its "
                "overview painted %.1f ms (median of 5; the first in the process %.1f ms)\n",
                median(wall), sorted.back(), median(cpu), median(openMs), firstMs);
    // Deleted while the keeper, the menu and the alerts it was built with still exist.
    delete window;
    return 0;
}

// The learner's record: what one answer and one run's end cost the writer
// (the connection and thread that keep them, off the click path) and what
// the report costs the screen that makes it; the record window opened on a
// generated record of 10,000 runs and 300,000 answers, quick_check
// included, until the table and the chart are on show; and the file's size.
//   bench_record [FOLDER] [RUNS] [keep]
// FOLDER (a fresh temporary one unless given) becomes XDG_DATA_HOME; "keep"
// measures the window on the record a run before left there.

#include "Median.h"
#include "RecordBench.h"
#include "record/RecordStore.h"
#include "record/RunKeeper.h"
#include "record/ui/RecordWindow.h"
#include "frame/Alerts.h"
#include "core/LessonCatalogue.h"
#include "core/Navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    const bool keep = argc > 3 && QByteArray(argv[3]) == "keep";
    qputenv("XDG_DATA_HOME", folder.toLocal8Bit());
    if (keep)
        goto window;
    QFile::remove(defaultRecordPath());

    // One answer and one run's end, each its own transaction, as the writer does them.
    {
        RecordStore store(defaultRecordPath(), QStringLiteral("writes"));
        store.open();
        std::vector<double> answerMs, endMs;
        for (int i = 0; i < 200; ++i) {
            RunRow run{0,
                       3,
                       QStringLiteral("N1"),
                       QStringLiteral("N1"),
                       QDateTime::currentDateTimeUtc(),
                       {},
                       0,
                       0,
                       {},
                       RunOutcome::Open,
                       {}};
            run.id = *store.startRun(run);
            QElapsedTimer timer;
            timer.start();
            store.addAnswer({run.id, QStringLiteral("N1"), QStringLiteral("word"), AnswerKind::Wrong,
                             QDateTime::currentDateTimeUtc()});
            answerMs.push_back(ms(timer));
            run.endedAt = QDateTime::currentDateTimeUtc();
            run.score = 50;
            run.outcome = RunOutcome::Finished;
            timer.start();
            store.endRun(run);
            endMs.push_back(ms(timer));
        }
        std::printf("writer: one answer %.3f ms, one run's end %.3f ms (median of 200, WAL, synchronous=NORMAL)\n",
                    median(answerMs), median(endMs));
        store.clear();
    }

    // What the screen's report costs on the click path: queued for the writer.
    {
        const NoLessons lessons;
        RunKeeper keeper(lessons);
        keeper.open();
        while (keeper.stage() == RunKeeper::Stage::Opening)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        LessonState lesson;
        lesson.LessonKey = QStringLiteral("N1.dat");
        std::vector<double> answerMs, endMs;
        for (int i = 0; i < 200; ++i) {
            keeper.runStarted(3, lesson);
            QElapsedTimer timer;
            timer.start();
            keeper.answered(QStringLiteral("word"), RunLog::Answer::Right);
            answerMs.push_back(ms(timer));
            timer.start();
            keeper.runFinished(100);
            endMs.push_back(ms(timer));
            keeper.flush();
        }
        std::printf("click path: an answer reported %.4f ms, a run's end reported %.4f ms (median of 200)\n",
                    median(answerMs), median(endMs));
    }
    QFile::remove(defaultRecordPath());
    QFile::remove(defaultRecordPath() + QStringLiteral("-wal"));
    QFile::remove(defaultRecordPath() + QStringLiteral("-shm"));

    // A long record, and the window opened on it.
    {
        RecordStore store(defaultRecordPath(), QStringLiteral("generate"));
        store.open();
        QElapsedTimer timer;
        timer.start();
        // A learner's months: a year, the five modes of the menu.
        generateRuns(store, runs, 30, 365, 5, 23);
        QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        std::printf("generated %d runs, %d answers in %.0f ms\n", runs, runs * 30, ms(timer));
    }
    {
        const qint64 bytes = QFileInfo(defaultRecordPath()).size();
        std::printf("file: %.2f MB, %.1f kB per 1,000 runs (30 answers each)\n", bytes / 1048576.0,
                    bytes / 1024.0 / (runs / 1000.0));
    }
window:

    SilentAlerts alerts;
    const NoLessons lessons;
    RunKeeper keeper(lessons);
    keeper.open();
    while (keeper.stage() == RunKeeper::Stage::Opening)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The program's folder, where the chart module lies beside the program.
    const QString programDir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    QMainWindow menu;
    menu.resize(528, 437);
    menu.show();
    {
        RecordStore store(defaultRecordPath(), QStringLiteral("parts"), StoreOptions{std::nullopt, 2000, true});
        QElapsedTimer timer;
        timer.start();
        store.open();
        const double openPart = ms(timer);
        timer.start();
        const auto rows = store.runs();
        const double runsPart = ms(timer);
        timer.start();
        const auto histories = store.histories();
        const double historiesPart = ms(timer);
        timer.start();
        const auto ranked = WeakWords::rank(histories, QDateTime::currentDateTimeUtc());
        std::printf("parts: open with quick_check %.1f ms, %zu runs read %.1f ms, histories of %zu words read %.1f ms, "
                    "ranked %.1f ms\n",
                    openPart, rows.size(), runsPart, histories.size(), historiesPart, ms(timer));
    }
    std::vector<double> openMs, openCpuMs, weakMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        auto *window = new RecordWindow(keeper, alerts, programDir, {}, &menu);
        window->show();
        // Shown and painted once: the table and the chart are on screen.
        // Painted at once; the weak words come from the event loop after this.
        window->repaint();
        openMs.push_back(ms(timer));
        openCpuMs.push_back(threadCpuMs() - cpuStart);
        timer.start();
        while (!window->weakWordsShown())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        weakMs.push_back(ms(timer));
        delete window;
    }
    std::printf(
        "record window on %d runs: table and chart shown in %.1f ms wall, %.1f ms CPU (median of 5, quick_check "
        "included); weak words listed %.1f ms later; the first opening, chart module loaded: %.1f ms wall, %.1f ms "
        "CPU\n",
        runs, median(openMs), median(openCpuMs), median(weakMs), openMs[0], openCpuMs[0]);
    return 0;
}

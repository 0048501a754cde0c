// The learner's record: what one answer and one run's end cost the writer
// (the connection and thread that keep them, off the click path) and what
// the report costs the screen that makes it; the record window opened on a
// generated record of 10,000 runs and 300,000 answers, quick_check
// included, until the table and the chart are on show; and the file's size.
//   bench_record [FOLDER] [RUNS]
// FOLDER (a fresh temporary one unless given) becomes XDG_DATA_HOME.

#include "Median.h"
#include "record/RecordStore.h"
#include "record/RecordWindow.h"
#include "record/Recorder.h"
#include "shell/Alerts.h"
#include "shell/MenuAddition.h"
#include "shell/Navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

class SilentAlerts final : public Alerts {
public:
    void message(const QString &) override {}
    bool question(const QString &) override { return false; }
    void beep() override {}
};

class BenchHost final : public MenuHost {
public:
    explicit BenchHost(QWidget *window) : window_(window) {}
    QWidget *menuWindow() override { return window_; }
    int chosenMode() const override { return ModeCode::Quiz; }
    bool startLesson(const QString &, const QString &, std::vector<WordEntry>) override { return false; }

private:
    QWidget *window_;
};

double ms(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Runs and answers as a learner would leave them over months: 22 lessons,
// five modes, 30 answers a run on 40 words a lesson, about one in four wrong.
void generate(RecordStore &store, int runs, int answersPerRun)
{
    QSqlDatabase db = store.database();
    db.transaction();
    QRandomGenerator random(23);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-365);
    for (int i = 0; i < runs; ++i) {
        const int mode = static_cast<int>(random.bounded(5));
        const QString key = QStringLiteral("N%1").arg(1 + random.bounded(22));
        const QDateTime at = start.addSecs(static_cast<qint64>(i) * 365 * 86400 / runs);
        RunRow run{0, mode, key, key, at, at.addSecs(180), answersPerRun, 0, {}, RunOutcome::Finished};
        const qint64 id = *store.startRun(run);
        int right = 0;
        for (int a = 0; a < answersPerRun; ++a) {
            const bool ok = random.bounded(4) != 0;
            right += ok;
            store.addAnswer({id, key, QStringLiteral("word%1").arg(random.bounded(40)),
                             ok ? AnswerKind::Right : AnswerKind::Wrong, at.addSecs(a * 5)});
        }
        run.id = id;
        run.right = right;
        if (mode == 1 || mode == 3 || mode == 4)
            run.score = right * 100 / answersPerRun;
        store.endRun(run);
    }
    db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    qputenv("XDG_DATA_HOME", folder.toLocal8Bit());
    QFile::remove(defaultRecordPath());

    // One answer and one run's end, each its own transaction, as the writer does them.
    {
        RecordStore store(defaultRecordPath(), QStringLiteral("writes"));
        store.open();
        std::vector<double> answerMs, endMs;
        for (int i = 0; i < 200; ++i) {
            RunRow run{0, 3, QStringLiteral("N1"), QStringLiteral("N1"), QDateTime::currentDateTimeUtc(), {}, 0, 0, {}, RunOutcome::Open};
            run.id = *store.startRun(run);
            QElapsedTimer timer;
            timer.start();
            store.addAnswer({run.id, QStringLiteral("N1"), QStringLiteral("word"), AnswerKind::Wrong, QDateTime::currentDateTimeUtc()});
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
        SilentAlerts alerts;
        Recorder recorder(alerts, QStringLiteral("/nonexistent"));
        recorder.open();
        while (recorder.stage() == Recorder::Stage::Opening)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        LessonState lesson;
        lesson.LessonKey = QStringLiteral("N1.dat");
        std::vector<double> answerMs, endMs;
        for (int i = 0; i < 200; ++i) {
            recorder.runStarted(3, lesson);
            QElapsedTimer timer;
            timer.start();
            recorder.answered(QStringLiteral("word"), RunLog::Answer::Right);
            answerMs.push_back(ms(timer));
            timer.start();
            recorder.runFinished(100);
            endMs.push_back(ms(timer));
            recorder.flush();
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
        generate(store, runs, 30);
        QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        std::printf("generated %d runs, %d answers in %.0f ms\n", runs, runs * 30, ms(timer));
    }
    const qint64 bytes = QFileInfo(defaultRecordPath()).size();
    std::printf("file: %.2f MB, %.1f kB per 1,000 runs (30 answers each)\n", bytes / 1048576.0,
                bytes / 1024.0 / (runs / 1000.0));

    SilentAlerts alerts;
    Recorder recorder(alerts, QStringLiteral("/nonexistent"));
    recorder.open();
    while (recorder.stage() == Recorder::Stage::Opening)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QMainWindow menu;
    menu.resize(528, 437);
    menu.show();
    BenchHost host(&menu);
    std::vector<double> openMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new RecordWindow(recorder, host, &menu);
        window->show();
        // Shown and painted once: the table and the chart are on screen.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        window->repaint();
        openMs.push_back(ms(timer));
        QCoreApplication::processEvents();  // the weak words come after
        delete window;
    }
    std::printf("record window on %d runs: table and chart shown in %.1f ms (median of 5, quick_check included)\n", runs,
                median(openMs));
    return 0;
}

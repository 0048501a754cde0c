// A program of its own that keeps runs in the record the way the program
// does, for the tests that need a second process or another user:
//   record_probe RUNS ANSWERS_PER_RUN
// It opens the record (in XDG_DATA_HOME), keeps RUNS finished quiz runs of
// ANSWERS_PER_RUN answers each on lesson N1, waits until everything is
// written and prints "stage=S notices=K" (S: 2 recording, 3 off; K: the
// messages the learner would have seen on the menu).

#include "record/ui/Recorder.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>

namespace {

class ProbeHost final : public MenuHost {
public:
    explicit ProbeHost(QWidget *window) : window_(window) {}
    QWidget *menuWindow() override { return window_; }
    int chosenMode() const override { return ModeCode::Quiz; }
    bool startLesson(const QString &, const QString &, std::vector<WordEntry>, const QStringList &) override { return false; }

private:
    QWidget *window_;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    if (argc < 3)
        return 2;
    const int runs = QString::fromLocal8Bit(argv[1]).toInt();
    const int answers = QString::fromLocal8Bit(argv[2]).toInt();

    RecordingAlerts alerts;
    QMainWindow menu;
    menu.show();
    ProbeHost host(&menu);
    Recorder recorder(alerts, QStringLiteral("/nonexistent"));
    recorder.addMenu(*menu.menuBar(), host);
    recorder.open();
    while (recorder.stage() == Recorder::Stage::Opening)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    LessonState lesson;
    lesson.LessonKey = QStringLiteral("N1.dat");
    lesson.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ １");
    for (int run = 0; run < runs; ++run) {
        recorder.runStarted(ModeCode::Quiz, lesson);
        for (int i = 0; i < answers; ++i)
            recorder.answered(QStringLiteral("word%1").arg(i), i % 2 ? RunLog::Answer::Right : RunLog::Answer::Wrong);
        recorder.runFinished(50);
    }
    recorder.flush();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("stage=%d notices=%d\n", static_cast<int>(recorder.stage()), static_cast<int>(alerts.messages.size()));
    for (const QString &message : alerts.messages)
        std::printf("notice: %s\n", qPrintable(QString(message).replace(QLatin1Char('\r'), QLatin1Char(' '))));
    return 0;
}

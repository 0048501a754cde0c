// A program of its own that keeps runs in the record the way the program
// does, for the tests that need a second process or another user:
//   record_probe RUNS ANSWERS_PER_RUN [window | learner=ID]
// It opens the record (in XDG_DATA_HOME), keeps RUNS finished quiz runs of
// ANSWERS_PER_RUN answers each on lesson N1, waits until everything is
// written and prints "stage=S notices=K warnings=W" (S: 2 recording, 3 off;
// K: the messages the learner would have seen on the menu; W: the warnings
// logged as wordmill.record), then each notice and each warning. With
// "window" it then opens the record window as 記録(&R) does and prints its
// problem line ("problem: …", empty when there is none), or "no window".
// With "learner=ID" the runs are kept under that learner.

#include "app/Catalogue.h"
#include "lists/ListStore.h"
#include "record/RunKeeper.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/RecordWindow.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QLabel>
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
    QString lessonToolTip(const QString &) const override { return {}; }
    bool startLesson(const QString &, const QString &, std::vector<WordEntry>, const QStringList &,
                     std::optional<int>) override
    {
        return false;
    }

private:
    QWidget *window_;
};

QStringList recordWarnings;

void keepRecordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "wordmill.record")
        recordWarnings << text;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wordmill"));
    qInstallMessageHandler(keepRecordWarnings);
    if (argc < 3)
        return 2;
    const int runs = QString::fromLocal8Bit(argv[1]).toInt();
    const int answers = QString::fromLocal8Bit(argv[2]).toInt();
    const bool window = argc > 3 && QByteArray(argv[3]) == "window";
    const QByteArray learner =
        argc > 3 && QByteArray(argv[3]).startsWith("learner=") ? QByteArray(argv[3]).mid(8) : QByteArray();

    RecordingAlerts alerts;
    QMainWindow menu;
    menu.show();
    ProbeHost host(&menu);
    const ListStore lists;
    const Catalogue catalogue(QStringLiteral("/nonexistent"), lists);
    RunKeeper keeper(catalogue);
    RecordMenu records(keeper, alerts, QStringLiteral("/nonexistent"));
    records.addMenu(*menu.menuBar(), host);
    keeper.setLearner(QString::fromUtf8(learner));
    keeper.open();
    while (keeper.stage() == RunKeeper::Stage::Opening)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    LessonState lesson;
    lesson.LessonKey = QStringLiteral("N1.dat");
    lesson.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ １");
    for (int run = 0; run < runs; ++run) {
        keeper.runStarted(ModeCode::Quiz, lesson);
        for (int i = 0; i < answers; ++i)
            keeper.answered(QStringLiteral("word%1").arg(i), i % 2 ? RunLog::Answer::Right : RunLog::Answer::Wrong);
        keeper.runFinished(50);
    }
    keeper.flush();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("stage=%d notices=%d warnings=%d\n", static_cast<int>(keeper.stage()),
                static_cast<int>(alerts.messages.size()), static_cast<int>(recordWarnings.size()));
    for (const QString &message : alerts.messages)
        std::printf("notice: %s\n", qPrintable(oneLine(message)));
    for (const QString &warning : recordWarnings)
        std::printf("warning: %s\n", qPrintable(oneLine(warning)));
    if (window) {
        records.showWindow(host);
        if (RecordWindow *shown = records.window())
            std::printf("problem: %s\n",
                        qPrintable(oneLine(shown->problemLine->isHidden() ? QString() : shown->problemLine->text())));
        else
            std::printf("no window\n");
    }
    std::fflush(stdout);
    return 0;
}

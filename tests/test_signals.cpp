// SIGTERM, SIGINT and SIGHUP end the assembled program (the real player,
// message boxes and switcher, every screen registered) as its "終了" item
// does: the player released, the last screen gone, the event loop ending
// with 0 within a second, whatever is open. The same on the real binary is
// tests/scripts/ends_on_signal.sh.

#include "record/RecordStore.h"
#include "screens/TQuiz.h"
#include "app/App.h"
#include "screens/FileDlg1.h"
#include "frame/FormWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>

namespace {

enum class State { Menu, LessonPanel, MessageBox, Quiz };

} // namespace

class SignalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dataHome_;

private slots:
    void init()
    {
        // The program's record goes into a folder of this test's own.
        dataHome_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", dataHome_->path().toLocal8Bit());
    }

    void aSignalEndsTheProgramFromAnyState_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("state");
        const std::pair<const char *, int> signalsSent[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
        const std::pair<const char *, State> states[] = {{"menu", State::Menu},
                                                         {"lesson panel", State::LessonPanel},
                                                         {"message box open", State::MessageBox},
                                                         {"quiz", State::Quiz}};
        for (const auto &[signalName, signal] : signalsSent) {
            for (const auto &[stateName, state] : states)
                QTest::addRow("%s, %s", signalName, stateName) << signal << int(state);
        }
    }

    void aSignalEndsTheProgramFromAnyState()
    {
        QFETCH(int, signal);
        QFETCH(int, state);
        App app(QStringLiteral(WORDMILL_BUILD_DIR));
        app.start();
        auto *menu = dynamic_cast<FileDlg1 *>(app.switcher().current());
        QVERIFY(menu);
        QTRY_COMPARE(app.player().driverName(), QStringLiteral("dummy"));  // opened once the menu is up

        bool boxWasOpen = false;
        QElapsedTimer sinceSignal;
        QTimer::singleShot(50, [&] {
            boxWasOpen = QApplication::activeModalWidget() != nullptr;
            sinceSignal.start();
            std::raise(signal);
        });
        switch (State(state)) {
        case State::Menu:
            break;
        case State::LessonPanel:
            menu->Command4_Click();
            break;
        case State::MessageBox:
            // Start with no lesson chosen asks for one in a box, which
            // stays open until the signal comes.
            menu->Command4_Click();
            menu->Command5_Click();
            QVERIFY(boxWasOpen);
            break;
        case State::Quiz:
            menu->Option2_Click(1);
            menu->Command4_Click();
            menu->Option1_Click(0);
            menu->Command5_Click();
            app.switcher().settle();
            QVERIFY(dynamic_cast<FormWindow *>(app.switcher().current()));
            QCOMPARE(app.switcher().current()->windowTitle(), QStringLiteral("Quiz"));
            QCOMPARE(app.player().driverName(), QStringLiteral("dummy"));
            static_cast<TQuiz *>(app.switcher().current())->Command3_Click();
            break;
        }

        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(3000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(sinceSignal.elapsed() < 1000, qPrintable(QString::number(sinceSignal.elapsed())));
        QVERIFY(!app.switcher().current());
        QVERIFY(app.player().driverName().isEmpty());  // released
        for (const QWidget *window : QApplication::topLevelWidgets())
            QVERIFY(!window->isVisible());
        if (State(state) == State::Quiz) {
            // The run under way was kept, ended by the signal, before the program went.
            RecordStore store(defaultRecordPath(), QStringLiteral("check"), StoreOptions{std::nullopt, 2000, true});
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            const std::vector<RunRow> runs = store.runs();
            QCOMPARE(runs.size(), 1u);
            QCOMPARE(runs[0].outcome, RunOutcome::Signal);
        }
    }
};

QTEST_MAIN(SignalTest)
#include "test_signals.moc"

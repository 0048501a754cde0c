// SIGTERM, SIGINT and SIGHUP end the assembled program (the real player,
// message boxes and switcher, every screen registered) as its "終了" item
// does: the player released, the last screen gone, the event loop ending
// with 0 within a second, whatever is open (a message box, the own lists'
// file dialog, preview, question or progress of spoken words being made by
// real processes, the record window, the word test by ear waiting for an
// answer cue's end on SDL's disk driver, the learner's chooser over a
// roster, the teacher's password box, the teacher's overview, the class's
// report being written). The record stays whole, an import cut short leaves
// nothing in the lists' store and a report cut short leaves no file. The same
// on the real binary
// is tests/scripts/ends_on_signal.sh.

#include "lists/ui/ListPreview.h"
#include "lists/ui/OwnLists.h"
#include "record/RecordStore.h"
#include "record/ui/LearnerChooser.h"
#include "record/ui/RecordWindow.h"
#include "record/ui/ClassOverviewModel.h"
#include "record/ui/ClassReportPdf.h"
#include "record/ui/TeacherMenu.h"
#include "record/ui/TeacherPasswordBox.h"
#include "record/ui/TeacherWindow.h"
#include "screens/TQuiz.h"
#include "screens/TTest.h"
#include "app/App.h"
#include "screens/FileDlg1.h"
#include "frame/FormWindow.h"
#include "support/ShownWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>

namespace {

enum class State {
    Menu,
    LessonPanel,
    MessageBox,
    Quiz,
    FileDialog,
    Preview,
    Voices,
    Question,
    KeepSilent,
    RecordWindow,
    ByEar,
    PasswordBox,
    Overview,
    PdfWriting,
    Chooser
};

QAction *findAction(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

}  // namespace

class SignalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dataHome_;

    QString writeFile(const QString &name, const QByteArray &bytes, bool executable = false)
    {
        QFile file(dataHome_->filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return file.fileName();
    }

private slots:
    void init()
    {
        // The program's record goes into a folder of this test's own.
        dataHome_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", dataHome_->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dataHome_->filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("SDL_AUDIODRIVER", "dummy");
    }

    void aSignalEndsTheProgramFromAnyState_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("state");
        const std::pair<const char *, int> signalsSent[] = {
            {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
        const std::pair<const char *, State> states[] = {{"menu", State::Menu},
                                                         {"lesson panel", State::LessonPanel},
                                                         {"message box open", State::MessageBox},
                                                         {"quiz", State::Quiz},
                                                         {"file dialog open", State::FileDialog},
                                                         {"list preview open", State::Preview},
                                                         {"spoken words being made", State::Voices},
                                                         {"question open", State::Question},
                                                         {"keep-silent question open", State::KeepSilent},
                                                         {"record window open", State::RecordWindow},
                                                         {"word test by ear", State::ByEar},
                                                         {"password box open", State::PasswordBox},
                                                         {"overview open", State::Overview},
                                                         {"PDF being written", State::PdfWriting},
                                                         {"chooser open", State::Chooser}};
        for (const auto &[signalName, signal] : signalsSent) {
            for (const auto &[stateName, state] : states)
                QTest::addRow("%s, %s", signalName, stateName) << signal << int(state);
        }
    }

    void aSignalEndsTheProgramFromAnyState()
    {
        QFETCH(int, signal);
        QFETCH(int, state);
        // The test by ear needs a sound that is heard: the disk driver's.
        const QString driver = State(state) == State::ByEar ? QStringLiteral("disk") : QStringLiteral("dummy");
        qputenv("SDL_AUDIODRIVER", driver.toLatin1());
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dataHome_->filePath(QStringLiteral("speaker.raw"))));
        if (State(state) == State::Chooser) {
            // A roster in the record: the chooser opens once it is open.
            RecordStore store(defaultRecordPath(), QStringLiteral("roster"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            for (const QString &name : {QStringLiteral("𠮷田　花子"), QStringLiteral("髙橋　太郎")}) {
                Learner learner;
                learner.className = QStringLiteral("1");
                learner.name = name;
                QVERIFY(store.addLearner(learner));
            }
        }
        App app(QStringLiteral(WORDMILL_BUILD_DIR));
        app.start();
        auto *menu = dynamic_cast<FileDlg1 *>(app.switcher().current());
        QVERIFY(menu);
        QTRY_COMPARE(app.player().driverName(), driver);  // opened once the menu is up

        const QString report = dataHome_->filePath(QStringLiteral("成績表.pdf"));
        bool boxWasOpen = false;
        QElapsedTimer sinceSignal;
        const auto raiseSoon = [&] {
            QTimer::singleShot(50, [&] {
                boxWasOpen = QApplication::activeModalWidget() != nullptr;
                sinceSignal.start();
                std::raise(signal);
            });
        };
        // A state whose windows open without a loop of their own is set up
        // first; the message box's own loop waits for the signal.
        const bool setUpFirst = State(state) >= State::FileDialog;
        if (!setUpFirst)
            raiseSoon();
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
        case State::FileDialog: {
            QAction *lists = findAction(menu->menuBar()->actions(), QStringLiteral("単語リスト(&L)"));
            QVERIFY(lists && lists->menu());
            emit lists->menu()->aboutToShow();
            QAction *import = findAction(lists->menu()->actions(), QStringLiteral("単語リストを読み込む…"));
            QVERIFY(import);
            import->trigger();
            QVERIFY(app.ownLists().fileDialog() && app.ownLists().fileDialog()->isVisible());
            break;
        }
        case State::Preview:
        case State::Voices:
        case State::Question:
        case State::KeepSilent: {
            // New words, so spoken words are to be made; a clash for the question.
            const QByteArray words = State(state) == State::Question ? "walrus,セイウチ\nkettle,セイウチ\n"
                                                                     : "walrus,セイウチ\nkettle,やかん\n";
            // A step that ignores SIGTERM as a hung one would: it is killed.
            app.ownLists().setVoiceScript(writeFile(QStringLiteral("slow_word.sh"),
                                                    "#!/bin/sh\ntrap '' TERM\n: > \"$2.part\"\nsleep 60\n", true));
            QVERIFY(app.ownLists().importFile(writeFile(QStringLiteral("unit.csv"), words)));
            QVERIFY(app.ownLists().preview() && app.ownLists().preview()->isVisible());
            if (State(state) == State::Preview)
                break;
            app.ownLists().preview()->takeIn->click();
            if (State(state) == State::Question) {
                QTRY_VERIFY(shownWindow<QMessageBox>());
                break;
            }
            QVERIFY(app.ownLists().progress() && app.ownLists().progress()->isVisible());
            QTRY_VERIFY(QFileInfo::exists(app.ownLists().store().folder() + QStringLiteral("/L1/kettle.mp3.part")));
            if (State(state) == State::KeepSilent) {
                // キャンセル: the recordings stop and the question whether to
                // keep the list without them stays open until the signal.
                QTest::mouseClick(app.ownLists().progress()->findChild<QPushButton *>(), Qt::LeftButton);
                QTRY_VERIFY(shownWindow<QMessageBox>());
                QVERIFY(shownWindow<QMessageBox>()->text().contains(QStringLiteral("音が出ないまま")));
            }
            break;
        }
        case State::RecordWindow: {
            QTRY_COMPARE(app.runKeeper().stage(), RunKeeper::Stage::Recording);
            QAction *record = findAction(menu->menuBar()->actions(), QStringLiteral("記録(&R)"));
            QVERIFY(record);
            record->trigger();
            QVERIFY(shownWindow<RecordWindow>());
            break;
        }
        case State::Chooser:
            QTRY_VERIFY(shownWindow<LearnerChooser>());
            break;
        case State::ByEar: {
            QAction *byEar = findAction(menu->menuBar()->actions(), QStringLiteral("聞き取り(&K)"));
            QVERIFY(byEar);
            byEar->trigger();
            menu->Option2_Click(3);
            menu->Command4_Click();
            menu->Option1_Click(0);
            menu->Command5_Click();
            app.switcher().settle();
            auto *test = dynamic_cast<TTest *>(app.switcher().current());
            QVERIFY(test && test->byEar());
            // Answered: the next word waits for the cue's end.
            test->Command1_Click();
            break;
        }
        case State::PasswordBox:
        case State::Overview:
        case State::PdfWriting: {
            QTRY_COMPARE(app.runKeeper().stage(), RunKeeper::Stage::Recording);
            if (State(state) != State::PasswordBox)
                QVERIFY(app.teacherMenu().password().set("sensei", false));
            QAction *teacher = findAction(menu->menuBar()->actions(), QStringLiteral("先生(&T)"));
            QVERIFY(teacher);
            teacher->trigger();
            TeacherPasswordBox *box = app.teacherMenu().passwordBox();
            QVERIFY(box && box->isVisible());
            if (State(state) == State::PasswordBox) {
                QCOMPARE(box->stage(), TeacherPasswordBox::Stage::Set);
                break;
            }
            if (State(state) == State::PdfWriting) {
                // A class of 300, so that the report takes a while.
                bool added = false;
                QVERIFY(app.runKeeper().onWriter(
                    menu,
                    [](RecordStore &store) {
                        for (int i = 1; i <= 300; ++i) {
                            Learner learner{{}, {},    QStringLiteral("3-1"),
                                            {}, i,     QStringLiteral("生徒　%1").arg(i),
                                            {}, false, false};
                            if (!store.addLearner(learner))
                                return false;
                        }
                        return true;
                    },
                    [&added](bool ok) { added = ok; }));
                QTRY_VERIFY(added);
            }
            box->passwordEdit->setText(QStringLiteral("sensei"));
            box->submit();
            QTRY_VERIFY_WITH_TIMEOUT(app.teacherMenu().window(), 10000);
            TeacherWindow *window = app.teacherMenu().window();
            QTRY_VERIFY(window->overviewShown());
            if (State(state) == State::Overview)
                break;
            QCOMPARE(window->overviewModel()->rowCount(), 300);
            window->writePdfTo(report);
            QTRY_VERIFY(window->pdfProgress->text().contains(QStringLiteral("ページ")));
            QVERIFY(app.teacherMenu().reports().busy());
            break;
        }
        }
        if (setUpFirst)
            raiseSoon();

        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(3000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(sinceSignal.elapsed() < 1000, qPrintable(QString::number(sinceSignal.elapsed())));
        QVERIFY(!app.switcher().current());
        QVERIFY(app.player().driverName().isEmpty());  // released
        for (const QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), window->metaObject()->className());
        QVERIFY(!app.ownLists().importing());
        // No list half-stored and nothing of one left: the store holds at
        // most its index, which names no list.
        QVERIFY(app.ownLists().store().lists().empty());
        QTRY_VERIFY_WITH_TIMEOUT(!app.ownLists().busy(), 2000);
        const QStringList left =
            QDir(app.ownLists().store().folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty() || left == QStringList{QStringLiteral("index.json")}, qPrintable(left.join(u',')));
        // The record file is whole.
        if (QFileInfo::exists(defaultRecordPath())) {
            RecordStore store(defaultRecordPath(), QStringLiteral("whole"), StoreOptions{std::nullopt, 2000, true});
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            QSqlQuery check(store.database());
            QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        }
        if (State(state) == State::PdfWriting) {
            // The report stopped between pages: no file, nothing half written.
            QVERIFY(!app.teacherMenu().reports().busy());
            QVERIFY(!QFileInfo::exists(report));
            const QStringList left = QDir(dataHome_->path()).entryList({QStringLiteral("成績表*")}, QDir::Files);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));
        }
        if (State(state) == State::Quiz || State(state) == State::ByEar) {
            // The run under way was kept, ended by the signal, before the program went.
            RecordStore store(defaultRecordPath(), QStringLiteral("check"), StoreOptions{std::nullopt, 2000, true});
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            const std::vector<RunRow> runs = store.runs();
            QCOMPARE(runs.size(), 1u);
            QCOMPARE(runs[0].outcome, RunOutcome::Signal);
            QCOMPARE(runs[0].mode, State(state) == State::ByEar ? ModeCode::Listen : ModeCode::Quiz);
        }
    }
};

QTEST_MAIN(SignalTest)
#include "test_signals.moc"

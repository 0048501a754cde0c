/*
 * Puts the record on the menu bar and brings the keeper's notices to the learner. The constructor
 * turns each RunKeeper notice into text held in pendingNotice_, shown only from the event loop
 * while the menu window is visible, so a notice raised before addMenu waits for it. showWindow
 * checks the record's stage through recordOpenOrSay, flushes the keeper and opens a single window
 * from makeWindow. That window's weak-word callback leads back to practiseWeakWords and the host's
 * startLesson.
 */
#include "record/ui/RecordMenu.h"

#include "record/RunKeeper.h"
#include "record/SchoolServer.h"
#include "record/ui/RecordWindow.h"
#include "frame/Alerts.h"
#include "core/Navigator.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

namespace {

const QString kUnwritableNotice =
    QStringLiteral("学習の記録を保存できません（書き込めない場所か、ディスクがいっぱいです）。\r"
                   "練習はこのまま続けられます。");
const QString kNewerNotice = QStringLiteral("学習の記録は新しい版の Wordmill で作られています。\r"
                                            "記録はそのまま残し、今回は記録しません。");
const QString kRenewedNotice = QStringLiteral("学習の記録のファイルが壊れていたため、別の名前で残して、\r"
                                              "新しい記録を始めました。\r残したファイル：%1");

}  // namespace

RecordMenu::RecordMenu(RunKeeper &keeper, Alerts &alerts, QString programDir)
    : keeper_(keeper),
      alerts_(alerts),
      programDir_(std::move(programDir))
{
    // The menu is the connection's context, so the lambda is dropped with it. Each notice
    // overwrites any text still pending, so only the latest one is told.
    connect(&keeper_, &RunKeeper::notice, this, [this](RunKeeper::Notice notice, const QString &detail) {
        switch (notice) {
        case RunKeeper::Notice::Renewed:
            notify(kRenewedNotice.arg(detail));
            break;
        case RunKeeper::Notice::Newer:
            notify(kNewerNotice);
            break;
        case RunKeeper::Notice::Unwritable:
            notify(kUnwritableNotice);
            break;
        }
    });
}

RecordMenu::~RecordMenu()
{
    // window_ is null once a closed window has deleted itself, and deleting a null pointer does
    // nothing, so only a window still open is deleted here.
    delete window_.data();
}

void RecordMenu::notify(const QString &text)
{
    // Told on the menu, never in the middle of an exercise.
    pendingNotice_ = text;
    // With no menu window yet, nothing is scheduled and the text waits for addMenu. The zero-delay
    // timer moves the alert to the next turn of the loop.
    if (menuWindow_)
        QTimer::singleShot(0, this, [this] { showPendingNotice(); });
}

void RecordMenu::showPendingNotice()
{
    // A notice arriving while the menu window is hidden stays in pendingNotice_ until a later call
    // finds the window visible.
    if (pendingNotice_.isEmpty() || !menuWindow_ || !menuWindow_->isVisible())
        return;
    // The pending text is copied and cleared before the message is shown, so each text is told
    // once.
    const QString text = pendingNotice_;
    pendingNotice_.clear();
    alerts_.message(text);
}

void RecordMenu::addMenu(QMenuBar &bar, MenuHost &host)
{
    menuWindow_ = host.menuWindow();
    QAction *action = bar.addAction(QStringLiteral("記録(&R)"));
    MenuHost *hostPointer = &host;
    // The lambda keeps only host's address; it is used whenever 記録(&R) is triggered.
    connect(action, &QAction::triggered, this, [this, hostPointer] { showWindow(*hostPointer); });
    if (!pendingNotice_.isEmpty())
        QTimer::singleShot(0, this, [this] { showPendingNotice(); });
}

QString RecordMenu::lessonToolTip(const QString &lessonKey, int modeCode) const
{
    return keeper_.toolTip(lessonKey, modeCode);
}

RecordWindow *RecordMenu::window() const
{
    return window_.data();
}

RecordWindow *RecordMenu::makeWindow(MenuHost &host)
{
    // The callback checks self, so it does nothing if the menu has been destroyed while the window
    // still lives.
    QPointer<RecordMenu> self(this);
    MenuHost *hostPointer = &host;
    // The window lives over the host's menu window, so the host is there
    // while it is. Its weak words open in the menu's mode unless it chose another.
    auto *window = new RecordWindow(
        keeper_, alerts_, programDir_,
        [self, hostPointer](const std::vector<WeakWords::Ranked> &ranked, int mode) {
            if (self)
                self->practiseWeakWords(*hostPointer, ranked, mode);
        },
        host.menuWindow(), host.chosenMode());
    // The server line is added only when a server was set and reports itself configured.
    if (server_ && server_->configured())
        window->showServer(*server_);
    return window;
}

RecordWindow *RecordMenu::makeLearnerWindow(const QString &learnerId, QWidget *parent)
{
    // No weak-word callback is given, so RecordWindow::practise calls nothing for this window.
    return new RecordWindow(keeper_, alerts_, programDir_, {}, parent, ModeCode::Practice, learnerId);
}

bool RecordMenu::recordOpenOrSay(bool forWriting)
{
    const RunKeeper::Stage stage = keeper_.stage();
    // Closed or Opening is refused first. A newer file is refused next, whatever the stage.
    if (stage == RunKeeper::Stage::Closed || stage == RunKeeper::Stage::Opening) {
        alerts_.tell(QStringLiteral("学習の記録を開いているところです。\r少し待ってから、もう一度どうぞ。"));
        return false;
    }
    if (keeper_.openResult() == RecordStore::Opened::Newer) {
        alerts_.tell(kNewerNotice);
        return false;
    }
    // In the Off stage, reading is allowed only when the file exists on disk; writing never is.
    if (stage == RunKeeper::Stage::Off && (forWriting || !QFileInfo::exists(keeper_.path()))) {
        alerts_.tell(kUnwritableNotice);
        return false;
    }
    return true;
}

void RecordMenu::showWindow(MenuHost &host)
{
    if (!recordOpenOrSay(false))
        return;
    // Only one window is kept: a second request raises it.
    if (window_) {
        window_->raise();
        return;
    }
    // Everything written so far shows in the window.
    keeper_.flush();
    window_ = makeWindow(host);
    // With WA_DeleteOnClose the window deletes itself on closing, and the QPointer then reads
    // null, so the next call builds a fresh window.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->open();
}

bool RecordMenu::practiseWeakWords(MenuHost &host, const std::vector<WeakWords::Ranked> &ranked, int mode)
{
    // An empty lesson is told to the learner and nothing starts; false tells the caller so.
    const RunKeeper::WeakLesson lesson = keeper_.prepareWeakLesson(ranked);
    if (lesson.words.empty()) {
        alerts_.message(QStringLiteral("苦手な単語はまだありません。\r間違えた単語があると、ここで練習できます。"));
        return false;
    }
    return host.startLesson(WeakWords::lessonKey(), WeakWords::lessonTitle(), lesson.words, lesson.soundFolders, mode);
}

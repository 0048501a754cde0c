/*
 * Puts 先生(&T) on the menu bar and leads from it to the teacher's window. askPassword raises
 * whatever is already open. Otherwise it opens the server sign-in box when a configured server is
 * set, or the password box when none is. Each box calls openWindow on success, which opens the
 * window only when the record can be written. The boxes and the window are held in QPointers and
 * deleted on close, so those pointers empty by themselves and show what is open. The report job
 * lives here, so a report runs on after the window closes and its end is told through the alerts.
 */
#include "record/ui/TeacherMenu.h"

#include "record/RunKeeper.h"
#include "record/SchoolServer.h"
#include "record/TeacherLink.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/ServerSignInBox.h"
#include "record/ui/TeacherPasswordBox.h"
#include "record/ui/TeacherWindow.h"
#include "frame/Alerts.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>

TeacherMenu::TeacherMenu(RunKeeper &keeper, RecordMenu &recordMenu, Alerts &alerts, QString programDir,
                         TeacherPassword::Paths paths, TeacherPassword::Limits limits, TeacherPassword::Clock clock)
    : keeper_(keeper),
      recordMenu_(recordMenu),
      alerts_(alerts),
      programDir_(std::move(programDir)),
      password_(std::move(paths), limits, std::move(clock))
{
    // The report is told when it ends, whether or not its window is still open.
    connect(&reports_, &ClassReportJob::ended, this,
            [this](ClassReportPdf::Outcome outcome, const QString &path, const QString &error) {
                // Only Written and Failed are told; any other outcome passes without a word.
                if (outcome == ClassReportPdf::Outcome::Written)
                    alerts_.tell(QStringLiteral("成績表（PDF）を書き出しました。\r%1\r"
                                                "児童・生徒の個人情報です。学校の決まりに従って扱ってください。")
                                     .arg(QDir::toNativeSeparators(path)));
                else if (outcome == ClassReportPdf::Outcome::Failed)
                    alerts_.tell(QStringLiteral("成績表（PDF）を書き出せませんでした。\r%1\r（%2）")
                                     .arg(QDir::toNativeSeparators(path), error));
            });
}

TeacherMenu::~TeacherMenu()
{
    // The report stops first. Then whatever is still open is deleted; a QPointer already emptied
    // by a close deletes nothing.
    reports_.stop();
    delete window_.data();
    delete box_.data();
    delete signIn_.data();
}

ServerSignInBox *TeacherMenu::signInBox() const
{
    return signIn_.data();
}

TeacherPasswordBox *TeacherMenu::passwordBox() const
{
    return box_.data();
}

TeacherWindow *TeacherMenu::window() const
{
    return window_.data();
}

void TeacherMenu::addMenu(QMenuBar &bar, MenuHost &host)
{
    QAction *action = bar.addAction(QStringLiteral("先生(&T)"));
    QWidget *menuWindow = host.menuWindow();
    // The host's menu window is captured when the menu is added, and it is the window every box is
    // opened over.
    connect(action, &QAction::triggered, this, [this, menuWindow] { askPassword(menuWindow); });
}

void TeacherMenu::endNow()
{
    // The page being drawn ends, no more; nothing of the report is left.
    reports_.stop();
    // done(Rejected) goes round the password box's own reject(), which does nothing while a check
    // is running.
    if (box_)
        box_->done(QDialog::Rejected);
    // The sign-in box's reject() also ends any session under way.
    if (signIn_)
        signIn_->reject();
    if (window_)
        window_->close();
}

void TeacherMenu::askPassword(QWidget *over)
{
    // A later click raises what is already open rather than opening a second box or window.
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    if (box_) {
        box_->raise();
        return;
    }
    if (signIn_) {
        signIn_->raise();
        return;
    }
    // The callbacks hold a QPointer, so nothing opens over a window that has closed in the
    // meantime.
    QPointer<QWidget> parent(over);
    // A server counts only when it is set and configured; otherwise this computer's password is
    // asked.
    if (server_ && server_->configured()) {
        signIn_ = new ServerSignInBox(
            [this] { return std::make_unique<TeacherLink>(server_->senderProgram(), keeper_.path()); },
            [this, parent](std::unique_ptr<TeacherLink> link) {
                // The class just read in: the learners and the tooltips follow.
                keeper_.announceLearnersChanged();
                keeper_.reread();
                if (parent)
                    openWindow(parent, std::move(link));
            },
            over);
        // Deleted on close, which empties signIn_ so the next click opens a fresh box.
        signIn_->setAttribute(Qt::WA_DeleteOnClose);
        signIn_->open();
        return;
    }
    box_ = new TeacherPasswordBox(
        password_,
        [this, parent] {
            if (parent)
                openWindow(parent);
        },
        over);
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->open();
}

void TeacherMenu::openWindow(QWidget *over, std::unique_ptr<TeacherLink> link)
{
    // A window that is already open is raised instead. A link passed in here is dropped when the
    // call returns.
    if (window_) {
        window_->raise();
        return;
    }
    // Nothing of the teacher's side works without the record's writer.
    if (!recordMenu_.recordOpenOrSay(true))
        return;
    window_ = new TeacherWindow(keeper_, recordMenu_, alerts_, reports_, programDir_, over);
    // Only the sign-in path passes a session; the password path passes none.
    if (link)
        window_->setServerLink(std::move(link));
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->open();
}

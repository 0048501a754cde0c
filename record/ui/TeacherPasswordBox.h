#pragma once
// The teacher's password box, opened by 先生(&T) before the teacher's
// window. Without a password yet it asks for a new one, twice; otherwise it
// checks the one typed off the interface thread, and after five wrong tries
// says how many seconds are left to wait. A password file that cannot be
// read is said, with what to do. It never waits in an event loop of its own,
// and never logs or keeps what was typed.

#include "record/TeacherPassword.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TeacherPasswordBox final : public QDialog {
public:
    enum class Stage {
        Enter,       // the password is asked for
        Set,         // none is set: a new one is asked for, twice
        Busy,        // being checked or set
        Waiting,     // five wrong tries: nothing is taken until the wait is over
        Unreadable,  // the password's file cannot be read
    };

    // The password outlives the box; letIn is called once the password was
    // right or has just been set, after the box closed.
    TeacherPasswordBox(TeacherPassword &password, std::function<void()> letIn, QWidget *parent);

    QLabel *prompt = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLabel *againLabel = nullptr;
    QLineEdit *againEdit = nullptr;  // Set only
    QLabel *message = nullptr;       // what went wrong, the wait left
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    Stage stage() const { return stage_; }

    // OK: checks or sets what was typed.
    void submit();
    // Shows the seconds left to wait, and takes passwords again once the
    // wait is over; a timer calls it every second while waiting.
    void showWait();
    // キャンセル, Esc and the close box, except while a password is being
    // checked: a wrong try counts even when the box is closed at once.
    void reject() override;

private:
    void enterStage(Stage stage);
    void checked(TeacherPassword::Check result);
    void clearTyped();
    void say(const QString &text);

    TeacherPassword &password_;
    std::function<void()> letIn_;
    QTimer *waitTimer_ = nullptr;
    Stage stage_ = Stage::Enter;
    Stage busyFrom_ = Stage::Enter;
};

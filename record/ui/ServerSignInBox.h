#pragma once
// 先生(&T) at a school with a server: the teacher signs in with their own
// server login and password (neither is kept; the password goes to the
// teacher's session once), the roster is brought from the server into the
// record, then the teacher's window opens (and asks for each class's runs
// as it shows it). A refused login or a server
// that cannot be reached is said in the box, and the teacher may try
// again. It never waits in an event loop of its own.

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TeacherLink;

class ServerSignInBox final : public QDialog {
public:
    // Makes a teacher's session not yet signed in.
    using MakeLink = std::function<std::unique_ptr<TeacherLink>()>;
    // Called once the roster is in the record, after the box closed, with
    // the session signed in (which the teacher's window keeps while open).
    using LetIn = std::function<void(std::unique_ptr<TeacherLink>)>;

    ServerSignInBox(MakeLink makeLink, LetIn letIn, QWidget *parent);
    ~ServerSignInBox() override;

    QLineEdit *loginEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLabel *message = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    bool busy() const { return link_ != nullptr; }

    // サインイン: signs in with what was typed.
    void submit();
    // キャンセル, Esc and the close box: a session under way is ended.
    void reject() override;

private:
    void say(const QString &text);
    void failed(const QString &text);

    MakeLink makeLink_;
    LetIn letIn_;
    std::unique_ptr<TeacherLink> link_;
};

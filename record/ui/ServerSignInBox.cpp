/*
 * A sign-in dialog that drives one teacher session at a time. submit() checks what was typed,
 * makes a session through the MakeLink callback, locks the fields and signs in. The session's
 * signals lead on from there. signedIn asks it to bring the learners. refused and syncFailed go to
 * failed(), which drops the session and unlocks the fields for another try. learnersBrought hands
 * the session to LetIn once the box is accepted. link_ being set is what busy() reports and what
 * makes a second submit() do nothing, and reject() ends any session under way.
 */
#include "record/ui/ServerSignInBox.h"

#include "record/TeacherLink.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ServerSignInBox::ServerSignInBox(MakeLink makeLink, LetIn letIn, QWidget *parent)
    : QDialog(parent),
      makeLink_(std::move(makeLink)),
      letIn_(std::move(letIn))
{
    setWindowTitle(QStringLiteral("学校のサーバーにサインイン"));
    setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("先生の画面を開くには、学校のサーバーの先生のアカウントで"
                                             "サインインしてください。パスワードはこのコンピューターに残りません。"),
                              this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto *form = new QFormLayout;
    loginEdit = new QLineEdit(this);
    loginEdit->setAccessibleName(QStringLiteral("ログイン名"));
    // Logins are typed in ASCII; the input method stays out.
    loginEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    form->addRow(QStringLiteral("ログイン名"), loginEdit);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setAccessibleName(QStringLiteral("パスワード"));
    form->addRow(QStringLiteral("パスワード"), passwordEdit);
    layout->addLayout(form);
    message = new QLabel(this);
    message->setWordWrap(true);
    // Plain text, so a reason from the server is shown as written and never read as markup.
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setAccessibleName(QStringLiteral("サインインについてのお知らせ"));
    message->hide();
    layout->addWidget(message);
    auto *buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("サインイン"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    okButton->setDefault(true);
    layout->addWidget(buttons);
    // A click goes through submit() rather than accept(): the box closes only from
    // learnersBrought, once the roster is in.
    connect(okButton, &QPushButton::clicked, this, [this] { submit(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    loginEdit->setFocus();
}

ServerSignInBox::~ServerSignInBox() = default;

void ServerSignInBox::say(const QString &text)
{
    message->setText(text);
    // An empty text hides the line rather than leaving a blank gap under the form.
    message->setVisible(!text.isEmpty());
    // The box grows to show the whole message, the server's words too.
    adjustSize();
}

void ServerSignInBox::failed(const QString &text)
{
    // The session goes once its signal has returned.
    if (link_) {
        // The session is cut from this box first, so no late signal from it reaches the lambdas
        // set up in submit().
        link_->disconnect(this);
        // release() empties link_ at once, so busy() turns false and a new try may start, while
        // the object itself is deleted later, after the signal that called failed() has returned.
        link_.release()->deleteLater();
    }
    passwordEdit->clear();
    loginEdit->setEnabled(true);
    passwordEdit->setEnabled(true);
    okButton->setEnabled(true);
    passwordEdit->setFocus();
    say(text);
}

void ServerSignInBox::submit()
{
    // A session is already under way, so the click does nothing.
    if (link_)
        return;
    const QString login = loginEdit->text().trimmed();
    // The login is trimmed of spaces, but the password is taken exactly as typed.
    if (login.isEmpty() || passwordEdit->text().isEmpty()) {
        say(QStringLiteral("ログイン名とパスワードを入力してください。"));
        return;
    }
    // Each try makes a new session that is not yet signed in.
    link_ = makeLink_();
    loginEdit->setEnabled(false);
    passwordEdit->setEnabled(false);
    okButton->setEnabled(false);
    say(QStringLiteral("学校のサーバーに接続しています…"));
    // The lambdas use this raw pointer. Every path that lets go of link_ either disconnects it
    // from this box or deletes it, and deleting it also ends its connections.
    TeacherLink *link = link_.get();
    connect(link, &TeacherLink::signedIn, this, [this, link] {
        say(QStringLiteral("名簿をサーバーから読み込んでいます…"));
        link->bringLearners();
    });
    connect(link, &TeacherLink::refused, this, [this](const QString &why) {
        failed(QStringLiteral("サインインできませんでした。ログイン名とパスワード、学校のサーバーにつながるかを"
                              "確かめてください。\n（%1）")
                   .arg(why));
    });
    connect(link, &TeacherLink::syncFailed, this, [this](const QString &why) {
        failed(QStringLiteral("名簿をサーバーから読み込めませんでした。\n（%1）").arg(why));
    });
    connect(link, &TeacherLink::learnersBrought, this, [this] {
        link_->disconnect(this);
        // The session is moved out of link_ and letIn_ is copied before accept(), so the call
        // after it uses nothing of the box, and no later reject() can end the signed-in session.
        std::unique_ptr<TeacherLink> signedIn = std::move(link_);
        const LetIn letIn = letIn_;
        accept();
        letIn(std::move(signedIn));
    });
    // The password reaches the session once, as UTF-8 bytes, and the field is cleared straight
    // after the call.
    link->signIn(login, passwordEdit->text().toUtf8());
    passwordEdit->clear();
}

void ServerSignInBox::reject()
{
    // Deleting the session ends whatever it was doing, and its connections to this box go with it.
    link_.reset();
    QDialog::reject();
}

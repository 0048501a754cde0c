/*
 * Runs a small state machine over a TeacherPassword owned by the menu. The stage decides what the
 * box shows. Set asks for a new password twice, and Enter asks for the password. Busy locks
 * everything while the password is saved or checked. Waiting counts down the wait after wrong
 * tries, using a one-second timer. Unreadable leaves only cancel. submit() starts the work, and
 * the password's callback brings the outcome back to the box; on success the box is accepted
 * before letIn runs.
 */
#include "record/ui/TeacherPasswordBox.h"

#include "record/RecordLog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TeacherPasswordBox::TeacherPasswordBox(TeacherPassword &password, std::function<void()> letIn, QWidget *parent)
    : QDialog(parent),
      password_(password),
      letIn_(std::move(letIn))
{
    setWindowTitle(QStringLiteral("先生のパスワード"));
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);
    prompt = new QLabel(this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto *form = new QFormLayout;
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setAccessibleName(QStringLiteral("パスワード"));
    form->addRow(QStringLiteral("パスワード"), passwordEdit);
    againLabel = new QLabel(QStringLiteral("もう一度"), this);
    againEdit = new QLineEdit(this);
    againEdit->setEchoMode(QLineEdit::Password);
    againEdit->setAccessibleName(QStringLiteral("パスワードをもう一度"));
    form->addRow(againLabel, againEdit);
    layout->addLayout(form);
    message = new QLabel(this);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->setAccessibleName(QStringLiteral("パスワードについてのお知らせ"));
    message->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    message->hide();
    layout->addWidget(message);
    auto *buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    okButton->setDefault(true);
    layout->addWidget(buttons);

    connect(okButton, &QPushButton::clicked, this, [this] { submit(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    waitTimer_ = new QTimer(this);
    // The timer runs only in Waiting, ticking once a second to count down the seconds on the
    // message.
    waitTimer_->setInterval(1000);
    connect(waitTimer_, &QTimer::timeout, this, [this] { showWait(); });

    // A wait begun earlier still holds when the box opens again, because the wait is read from the
    // password, not kept by the box.
    if (password_.waitLeftMs() > 0)
        enterStage(Stage::Waiting);
    else
        enterStage(password_.isSet() ? Stage::Enter : Stage::Set);
}

void TeacherPasswordBox::say(const QString &text)
{
    message->setText(text);
    message->setVisible(!text.isEmpty());
}

void TeacherPasswordBox::clearTyped()
{
    passwordEdit->clear();
    againEdit->clear();
}

void TeacherPasswordBox::enterStage(Stage stage)
{
    stage_ = stage;
    // busyFrom_ keeps the second field and the 決める text on show while a new password is saved, so
    // the box does not change shape during Busy.
    const bool setting = stage == Stage::Set || (stage == Stage::Busy && busyFrom_ == Stage::Set);
    againLabel->setVisible(setting);
    againEdit->setVisible(setting);
    okButton->setText(setting ? QStringLiteral("決める") : QStringLiteral("開く"));
    if (setting)
        prompt->setText(QStringLiteral("先生のパスワードはまだ決まっていません。\n"
                                       "先生の画面を開くパスワードを決めて、同じものを2回入力してください。"));
    else
        prompt->setText(QStringLiteral("先生の画面を開くには、先生のパスワードを入力してください。"));
    // Only Enter and Set take input; Busy, Waiting and Unreadable disable both fields and the OK
    // button.
    const bool taking = stage == Stage::Enter || stage == Stage::Set;
    passwordEdit->setEnabled(taking);
    againEdit->setEnabled(taking);
    okButton->setEnabled(taking);
    if (stage == Stage::Waiting) {
        waitTimer_->start();
        // showWait also runs at once, so the count appears without waiting a second for the first
        // tick.
        showWait();
    } else {
        waitTimer_->stop();
    }
    if (taking)
        passwordEdit->setFocus();
}

void TeacherPasswordBox::showWait()
{
    // A tick that lands after the stage has changed does nothing.
    if (stage_ != Stage::Waiting)
        return;
    const qint64 left = password_.waitLeftMs();
    if (left <= 0) {
        say(QStringLiteral("もう一度入力できます。"));
        // When the wait has run out, the box goes back to Enter, or to Set if the password is no
        // longer set.
        enterStage(password_.isSet() ? Stage::Enter : Stage::Set);
        return;
    }
    say(QStringLiteral("%1回続けて間違えたので、あと%2秒待ってから入力してください。")
            .arg(TeacherPassword::kTries)
            .arg((left + 999) / 1000));
}

void TeacherPasswordBox::reject()
{
    // Cancel, Esc and the close box are ignored while a save or check runs; the box stays to take
    // its outcome.
    if (stage_ == Stage::Busy)
        return;
    QDialog::reject();
}

void TeacherPasswordBox::submit()
{
    // Only Enter and Set take a submit, so a click or Enter during Busy, Waiting or Unreadable
    // starts nothing.
    if (stage_ != Stage::Enter && stage_ != Stage::Set)
        return;
    const QByteArray typed = passwordEdit->text().toUtf8();
    // An empty password is refused before any work starts.
    if (typed.isEmpty()) {
        say(QStringLiteral("パスワードを入力してください。"));
        passwordEdit->setFocus();
        return;
    }
    QPointer<TeacherPasswordBox> self(this);
    if (stage_ == Stage::Set) {
        // The two fields are compared as typed. A mismatch clears both, so the pair is typed again
        // from the start.
        if (againEdit->text() != passwordEdit->text()) {
            clearTyped();
            say(QStringLiteral("2回の入力が同じではありません。もう一度、同じパスワードを2回入力してください。"));
            passwordEdit->setFocus();
            return;
        }
        // busyFrom_ is set before entering Busy, so enterStage keeps the Set layout.
        busyFrom_ = Stage::Set;
        say(QStringLiteral("パスワードを保存しています…"));
        enterStage(Stage::Busy);
        password_.setOffThread(typed, this, [this](const QString &error) {
            clearTyped();
            if (error.isEmpty()) {
                // accept() comes before letIn_, so the box is closed before the teacher's window
                // opens.
                accept();
                if (letIn_)
                    letIn_();
                return;
            }
            qCWarning(lcRecord) << "the teacher's password could not be set:" << error;
            say(QStringLiteral("パスワードを保存できませんでした（%1）。").arg(error));
            // After a failed save, the box goes back to Set when where() reports None, and to
            // Enter otherwise.
            enterStage(password_.where() == TeacherPassword::Where::None ? Stage::Set : Stage::Enter);
        });
        return;
    }
    busyFrom_ = Stage::Enter;
    say(QStringLiteral("確かめています…"));
    enterStage(Stage::Busy);
    // The outcome comes back to checked(), with this box as the context given to the password.
    password_.checkOffThread(typed, this, [this](TeacherPassword::Check result) { checked(result); });
}

void TeacherPasswordBox::checked(TeacherPassword::Check result)
{
    // The fields are emptied whatever the outcome.
    clearTyped();
    switch (result) {
    case TeacherPassword::Check::Right:
        say({});
        accept();
        if (letIn_)
            letIn_();
        return;
    case TeacherPassword::Check::Wrong:
        // A wrong try that starts a wait goes straight to the countdown instead of saying the
        // password is wrong.
        if (password_.waitLeftMs() > 0) {
            enterStage(Stage::Waiting);
            return;
        }
        say(QStringLiteral("パスワードが違います。"));
        enterStage(Stage::Enter);
        return;
    case TeacherPassword::Check::Waiting:
        enterStage(Stage::Waiting);
        return;
    // The password file has gone since the box opened, so the box turns to setting a new one.
    case TeacherPassword::Check::NotSet:
        say(QStringLiteral("先生のパスワードのファイルがなくなりました。新しく決めてください。"));
        enterStage(Stage::Set);
        return;
    case TeacherPassword::Check::Unavailable:
        say(QStringLiteral("パスワードを確かめる部品（libsodium）を読み込めません。\n"
                           "コンピューターの管理者に相談してください。"));
        // Shares the Unreadable stage: nothing can be typed until the box is closed.
        enterStage(Stage::Unreadable);
        return;
    case TeacherPassword::Check::Unreadable:
        // Unreadable falls out of the switch to the message below, which depends on where the file
        // is.
        break;
    }
    // The file is there but cannot be read (logged by the password itself).
    if (password_.where() == TeacherPassword::Where::System)
        say(QStringLiteral("先生のパスワードのファイル（%1）を読めません。\nコンピューターの管理者に相談してください。")
                .arg(password_.paths().system));
    else
        say(QStringLiteral("先生のパスワードのファイル（%1）を読めません。\n"
                           "このファイルを消すと、パスワードを決め直せます。")
                .arg(password_.paths().account));
    enterStage(Stage::Unreadable);
}

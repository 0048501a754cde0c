/*
 * Shows the program's message boxes in two ways: blocking (message and question, through run) or
 * opened over the application and answered through a callback (tell and ask, through show). Every
 * box gets the same plain-text setup from prepare. closeAll sets closed_, which ends every box
 * still open with No. After that, each later request answers No without showing anything, so a
 * caller waiting on a box always gets an answer.
 */
#include "frame/Alerts.h"

#include "frame/Captions.h"

#include <QApplication>
#include <QMessageBox>

// Turns each \r\n and each lone \r into \n, so a text whose parts are joined with \r shows one
// part a line.
QString messageForDisplay(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

namespace {

// The program's name as the title (with the caption suffix, if any): no
// window's name is appended. Texts come from lessons and files too, so they are never
// read as markup.
void prepare(QMessageBox &box, const QString &text)
{
    box.setWindowTitle(withCaptionSuffix(QApplication::applicationName()));
    box.setText(messageForDisplay(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::NoIcon);
}

}  // namespace

int QtAlerts::run(QMessageBox &box)
{
    if (closed_)
        return QMessageBox::No;
    open_.push_back(&box);
    // closeAll may end this box while exec runs; being in open_ lets it be found, and closed_ then
    // turns whatever button came back into No.
    const int button = box.exec();
    std::erase(open_, &box);
    return closed_ ? int(QMessageBox::No) : button;
}

void QtAlerts::message(const QString &text)
{
    QMessageBox box;
    prepare(box, text);
    box.setStandardButtons(QMessageBox::Ok);
    run(box);
}

bool QtAlerts::question(const QString &text)
{
    QMessageBox box;
    prepare(box, text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter and Escape both answer no, so only a deliberate Yes agrees.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return run(box) == QMessageBox::Yes;
}

void QtAlerts::show(QMessageBox *box, std::function<void(int)> done)
{
    if (closed_) {
        delete box;
        if (done)
            done(QMessageBox::No);
        return;
    }
    // The box deletes itself once closed, which turns its QPointer in shown_ null; null entries
    // are dropped before each new box is added.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    std::erase_if(shown_, [](const QPointer<QMessageBox> &open) { return open.isNull(); });
    shown_.emplace_back(box);
    QObject::connect(box, &QMessageBox::finished, box, [this, done = std::move(done)](int button) {
        if (done)
            done(closed_ ? int(QMessageBox::No) : button);
    });
    box->open();
}

void QtAlerts::tell(const QString &text, std::function<void()> then)
{
    auto *box = new QMessageBox;
    prepare(*box, text);
    box->setStandardButtons(QMessageBox::Ok);
    show(box, [then = std::move(then)](int) {
        if (then)
            then();
    });
}

void QtAlerts::ask(const QString &text, std::function<void(bool)> answer)
{
    auto *box = new QMessageBox;
    prepare(*box, text);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    show(box, [answer = std::move(answer)](int button) {
        if (answer)
            answer(button == QMessageBox::Yes);
    });
}

void QtAlerts::closeAll()
{
    closed_ = true;
    for (QMessageBox *box : open_)
        box->done(QMessageBox::No);
    for (const QPointer<QMessageBox> &box : std::vector<QPointer<QMessageBox>>(shown_)) {
        if (box && box->isVisible())
            box->done(QMessageBox::No);
    }
    shown_.clear();
}

void QtAlerts::beep()
{
    QApplication::beep();
}

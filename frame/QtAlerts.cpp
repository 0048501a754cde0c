#include "frame/Alerts.h"

#include "frame/Captions.h"

#include <QApplication>
#include <QMessageBox>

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

} // namespace

int QtAlerts::run(QMessageBox &box)
{
    if (closed_)
        return QMessageBox::No;
    open_.push_back(&box);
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
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return run(box) == QMessageBox::Yes;
}

void QtAlerts::closeAll()
{
    closed_ = true;
    for (QMessageBox *box : open_)
        box->done(QMessageBox::No);
}

void QtAlerts::beep()
{
    QApplication::beep();
}

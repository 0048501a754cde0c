/*
 * Shows each message in a modal box titled with the program's name. Boxes are kept in open_ while
 * exec runs, so closeAll can end them and silence any later messages.
 */
#include "shell/Alerts.h"

#include <QApplication>
#include <QMessageBox>

QString messageForDisplay(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Bare CRs left over after the CRLF pass become newlines.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void QtAlerts::message(const QString &text)
{
    if (closed_)
        return;
    // The program's name alone: windows get no name appended to their titles.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), messageForDisplay(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    open_.push_back(&box);
    box.exec();
    std::erase(open_, &box);
}

void QtAlerts::closeAll()
{
    closed_ = true;
    for (QMessageBox *box : open_)
        box->done(QMessageBox::Ok);
}

void QtAlerts::beep()
{
    QApplication::beep();
}

#include "frame/Captions.h"

#include "frame/FormWindow.h"

#include <QApplication>
#include <QWidget>

namespace {

QString &suffixText()
{
    static QString suffix;
    return suffix;
}

}  // namespace

void setCaptionSuffix(const QString &suffix)
{
    suffixText() = suffix;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *form = dynamic_cast<FormWindow *>(window))
            form->setWindowTitle(withCaptionSuffix(form->caption()));
    }
}

QString captionSuffix()
{
    return suffixText();
}

QString withCaptionSuffix(const QString &caption)
{
    const QString &suffix = suffixText();
    if (suffix.isEmpty())
        return caption;
    // A screen without a caption shows the suffix alone.
    return caption.isEmpty() ? suffix : caption + QLatin1Char(' ') + suffix;
}

/*
 * Keeps one process-wide name in a function-local static and appends it to window titles;
 * setCaptionSuffix stores it, then re-titles each open screen from its FormWindow caption and each
 * other window from the caption setWindowCaption left in a property.
 */
#include "frame/Captions.h"

#include "frame/FormWindow.h"

#include <QApplication>
#include <QWidget>

namespace {

// The property a window titled through setWindowCaption keeps its own caption in.
constexpr char kCaptionProperty[] = "wordmillCaption";

QString &suffixText()
{
    static QString suffix;
    return suffix;
}

}  // namespace

void setCaptionSuffix(const QString &name)
{
    suffixText() = name;
    // Only a QApplication has top-level widgets to re-title; under a plain core application the
    // name is only stored.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *form = dynamic_cast<FormWindow *>(window))
            form->setWindowTitle(withCaptionSuffix(form->caption()));
        else if (const QVariant caption = window->property(kCaptionProperty); caption.isValid())
            window->setWindowTitle(withCaptionSuffix(caption.toString()));
    }
}

QString captionSuffix()
{
    return suffixText();
}

QString withCaptionSuffix(const QString &caption)
{
    const QString &name = suffixText();
    if (name.isEmpty())
        return caption;
    // With the name "room 3": an empty caption gives "room 3", and "Menu" gives "Menu − room 3".
    return caption.isEmpty() ? name : caption + QStringLiteral(" − ") + name;
}

void setWindowCaption(QWidget *window, const QString &caption)
{
    window->setProperty(kCaptionProperty, caption);
    window->setWindowTitle(withCaptionSuffix(caption));
}

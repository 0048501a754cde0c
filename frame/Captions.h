#pragma once
// A name that follows every window's caption, for instance the name of the
// learner at the computer when a class shares it: the window's own caption,
// then " − " and the name; the name alone where the caption is empty. No
// name unless set.

#include <QString>

class QWidget;

// Sets the name and re-titles every window already open: the screens and
// the windows titled through setWindowCaption.
void setCaptionSuffix(const QString &name);
QString captionSuffix();
// The caption as a window shows it: followed by the name, if any.
QString withCaptionSuffix(const QString &caption);
// Titles a window other than a screen (a dialog) with its caption and the
// name, now and whenever the name changes.
void setWindowCaption(QWidget *window, const QString &caption);

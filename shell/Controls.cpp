/*
 * Builds the pixel-placed widgets the screens share. Each maker creates its widget as a child of
 * the given parent, which then owns it, sets its geometry and look, and returns it for the caller
 * to connect and show. Colours go through the palette: the Window role for filled backgrounds and
 * WindowText for label text.
 */
#include "shell/Controls.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void fillBackground(QWidget *widget, const QColor &colour)
{
    // Without auto-fill, the Window colour set below would not be painted behind the widget.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

QFrame *makePanel(QWidget *parent, const QRect &rect, const QColor &colour)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(rect);
    fillBackground(frame, colour);
    return frame;
}

QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &rect, const QColor &colour,
                  const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(rect);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPushButton *makePictureButton(QWidget *parent, const QRect &rect, const QString &picture, const QString &tooltip)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(rect);
    button->setIcon(QIcon(picture));
    // The picture is shown at 32 by 32 pixels whatever the size of the button's rectangle.
    button->setIconSize(QSize(32, 32));
    button->setToolTip(tooltip);
    return button;
}

// The return and speaker buttons differ only in picture and tooltip, and both pictures come from
// the program's resources.
QPushButton *makeReturnButton(QWidget *parent, const QRect &rect)
{
    return makePictureButton(parent, rect, QStringLiteral(":/assets/door.png"), QStringLiteral("メニューに戻る"));
}

QPushButton *makeSpeakerButton(QWidget *parent, const QRect &rect)
{
    return makePictureButton(parent, rect, QStringLiteral(":/assets/speaker.png"), QStringLiteral("発音"));
}

QLineEdit *makeWordBox(QWidget *parent, const QRect &rect, const QFont &font)
{
    auto *box = new QLineEdit(parent);
    box->setGeometry(rect);
    box->setFont(font);
    // Without this attribute the toolkit hands no key to an input method for
    // the box; the hints tell a platform keyboard to offer plain Latin keys.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return box;
}

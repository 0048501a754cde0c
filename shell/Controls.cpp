#include "shell/Controls.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

void fillBackground(QWidget *widget, const QColor &colour)
{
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

QPushButton *makeReturnButton(QWidget *parent, const QRect &rect)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(rect);
    button->setIcon(QIcon(QStringLiteral(":/assets/door.png")));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(QStringLiteral("メニューに戻る"));
    return button;
}

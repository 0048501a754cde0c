#pragma once
// Small makers for the controls every screen lays out: borderless coloured
// panels and labels with a text colour, placed in pixels.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Paints the widget's whole area in one colour behind its contents.
void fillBackground(QWidget *widget, const QColor &colour);

// A frame without caption or border, filled with a colour.
QFrame *makePanel(QWidget *parent, const QRect &rect, const QColor &colour);

// A label with transparent background, in the given text colour and font.
QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &rect, const QColor &colour,
                  const QFont &font);

// The open-door picture button that leads back to the menu.
QPushButton *makeReturnButton(QWidget *parent, const QRect &rect);

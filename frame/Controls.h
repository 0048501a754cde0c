#pragma once
// Small makers for the controls every screen lays out: borderless coloured
// panels and labels with a text colour, placed in pixels.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QObject;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Paints the widget's whole area in one colour behind its contents.
void fillBackground(QWidget *widget, const QColor &colour);

// A frame without caption or border, filled with a colour.
QFrame *makePanel(QWidget *parent, const QRect &rect, const QColor &colour);

// A label with transparent background, in the given text colour and font.
// Its text is plain text, shown character for character.
QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &rect, const QColor &colour, const QFont &font);

// A push button that shows a 32 × 32 picture and no text, with a tooltip.
QPushButton *makePictureButton(QWidget *parent, const QRect &rect, const QString &picture, const QString &tooltip);

// A picture that can be clicked, drawn without a button face (a face shows
// only under the mouse), with a tooltip. The picture fills the box. It takes
// the focus by the Tab key, as the other controls do.
QToolButton *makePictureBox(QWidget *parent, const QRect &rect, const QString &picture, const QString &tooltip);

// The open-door picture button that leads back to the menu.
QPushButton *makeReturnButton(QWidget *parent, const QRect &rect);

// The loudspeaker picture button that plays the word's recording.
QPushButton *makeSpeakerButton(QWidget *parent, const QRect &rect);

// A one-line box for typing English words. A Japanese input method stays off
// in it, so the learner always types the half-width letters the words are
// compared with.
QLineEdit *makeWordBox(QWidget *parent, const QRect &rect, const QFont &font);

// Whether the object is a box made by makeWordBox.
bool isWordBox(const QObject *object);

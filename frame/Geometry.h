#pragma once
// Screen layouts are written in twips (1/1440 inch) as the layouts were
// drawn; at 96 dots per inch 15 twips make a pixel. Fonts are given in points
// and the named faces are mapped onto installed ones.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cmath>

constexpr int twipsToPixels(int twips)
{
    // Round half away from zero; some controls start left of their form.
    return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15);
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

enum class Face {
    Mincho,         // "ＭＳ 明朝"
    PMincho,        // "ＭＳ Ｐ明朝"
    TimesNewRoman,  // "Times New Roman"
    Default,        // the toolkit's own
};

QString faceFamily(Face face);

// A font of `points` at 96 dpi, sized in pixels so that every screen looks
// the same whatever the display's own resolution.
QFont layoutFont(Face face, double points, bool bold = false);

// Maps the named faces onto installed ones (IPA Mincho, IPA P Mincho,
// Liberation Serif). Call once before any screen is made.
void installFontSubstitutions();

// The face of everything the layouts leave to the toolkit (the lesson
// options, message boxes, menu bars): IPA P Gothic, one face for Japanese
// and Latin text alike, at the toolkit's own size. Characters it lacks (a
// learner's name may hold 𠮷 or other characters outside the BMP) are drawn
// in Noto Sans CJK JP.
QString defaultFamily();
QString namesFallbackFamily();
void installDefaultFont();

inline QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

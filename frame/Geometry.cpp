/*
 * Maps the layouts' named faces to family names, builds fonts sized in pixels from points, and
 * installs the face substitutions and the application-wide family list.
 */
#include "frame/Geometry.h"

#include <QApplication>

QString faceFamily(Face face)
{
    switch (face) {
    case Face::Mincho:
        return QStringLiteral("ＭＳ 明朝");
    case Face::PMincho:
        return QStringLiteral("ＭＳ Ｐ明朝");
    case Face::TimesNewRoman:
        return QStringLiteral("Times New Roman");
    case Face::Default:
        break;
    }
    // Face::Default has no family; layoutFont takes the application font for it instead.
    return {};
}

QFont layoutFont(Face face, double points, bool bold)
{
    QFont font = face == Face::Default ? QApplication::font() : QFont(faceFamily(face));
    // Points at 96 dpi: 12 pt gives lround(16.0) = 16 px. The floor of 1 keeps a tiny size from
    // becoming a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

void installFontSubstitutions()
{
    QFont::insertSubstitutions(faceFamily(Face::Mincho), {QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")});
    QFont::insertSubstitutions(faceFamily(Face::PMincho), {QStringLiteral("IPAPMincho"), QStringLiteral("IPA P明朝")});
    QFont::insertSubstitutions(faceFamily(Face::TimesNewRoman), {QStringLiteral("Liberation Serif")});
}

QString defaultFamily()
{
    return QStringLiteral("IPAPGothic");
}

QString namesFallbackFamily()
{
    return QStringLiteral("Noto Sans CJK JP");
}

void installDefaultFont()
{
    QFont font = QApplication::font();
    // Families are tried in this order; a character the first lacks is looked for in the next.
    font.setFamilies({defaultFamily(), QStringLiteral("IPA Pゴシック"), namesFallbackFamily()});
    QApplication::setFont(font);
}

// draw_pictures: draws every picture the program shows — the six screen
// backgrounds (JPEG) and the small button pictures and the application icon
// (PNG with transparency) — from code, so that they can be redrawn at will.
//
// Usage:
//   draw_pictures <assets-dir>           draw all pictures into the folder, then check them
//   draw_pictures --check <assets-dir>   only check the pictures already there
//
// The check loads each picture back from disk, verifies its size and, for
// every background, measures the contrast between the text colours the
// screen uses and the picture behind the places where those texts stand
// without a background of their own. It exits with status 1 when a picture
// is missing, has the wrong size, or leaves a text too hard to read.
//
// Everything is deterministic: the same source draws the same bytes.

#include "app/AppIcon.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kJpegQuality = 90;

// Small deterministic generator (xorshift32) so the pictures do not depend
// on the standard library's random engines or on the clock.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    std::uint32_t nextU32()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [lo, hi).
    double uniform(double lo, double hi) { return lo + (hi - lo) * (nextU32() / 4294967296.0); }

private:
    std::uint32_t state_;
};

QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// ---------------------------------------------------------------------------
// Background building blocks
// ---------------------------------------------------------------------------

struct Stop {
    double at;
    QColor color;
};

void fillVertical(QPainter &p, const QRectF &r, std::initializer_list<Stop> stops)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    for (const Stop &s : stops)
        g.setColorAt(s.at, s.color);
    p.fillRect(r, g);
}

// A soft round glow: full colour in the middle, fading to nothing at radius.
void glow(QPainter &p, QPointF centre, double radius, QColor color, double alpha)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, withAlpha(color, alpha));
    g.setColorAt(0.45, withAlpha(color, alpha * 0.55));
    g.setColorAt(1.0, withAlpha(color, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// Out-of-focus light discs scattered over an area: a faint filled disc with
// a slightly stronger rim, like a blurred highlight.
void bokeh(QPainter &p, const QRectF &area, int count, Rng &rng, QColor color, double rMin, double rMax, double aMin,
           double aMax)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rng.uniform(area.left(), area.right()), rng.uniform(area.top(), area.bottom()));
        const double r = rng.uniform(rMin, rMax);
        const double a = rng.uniform(aMin, aMax);
        QRadialGradient g(c, r);
        g.setColorAt(0.0, withAlpha(color, a * 0.55));
        g.setColorAt(0.82, withAlpha(color, a * 0.75));
        g.setColorAt(0.93, withAlpha(color, a));
        g.setColorAt(1.0, withAlpha(color, 0.0));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
}

// The region below a gently waving line: y(x) = base + a1·sin(..) + a2·sin(..),
// closed along `bottom`. Used for the layered hills and swells.
struct Wave {
    double base;
    double amp1, len1, phase1;
    double amp2, len2, phase2;
    double yAt(double x) const
    {
        return base + amp1 * std::sin(2 * kPi * x / len1 + phase1) + amp2 * std::sin(2 * kPi * x / len2 + phase2);
    }
};

QPainterPath waveBelow(const Wave &w, double width, double bottom)
{
    QPainterPath path;
    path.moveTo(-2, bottom);
    for (double x = -2; x <= width + 2; x += 2)
        path.lineTo(x, w.yAt(x));
    path.lineTo(width + 2, bottom);
    path.closeSubpath();
    return path;
}

// Fills a wave region with a vertical gradient from `top` to `bottomColor`
// and lays a thin highlight along its crest.
void drawWave(QPainter &p, const Wave &w, double width, double bottom, QColor top, QColor bottomColor,
              QColor crest = QColor(), double crestWidth = 1.2)
{
    const QPainterPath path = waveBelow(w, width, bottom);
    QLinearGradient g(0, w.base - w.amp1 - w.amp2, 0, bottom);
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottomColor);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
    if (crest.isValid()) {
        QPainterPath line;
        line.moveTo(-2, w.yAt(-2));
        for (double x = 0; x <= width + 2; x += 2)
            line.lineTo(x, w.yAt(x));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(crest, crestWidth));
        p.drawPath(line);
    }
}

// A very light luminance grain that breaks up banding in the smooth
// gradients once they are stored as 8-bit JPEG.
void addGrain(QImage &img, int amplitude, std::uint32_t seed)
{
    Rng rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int d = static_cast<int>(rng.nextU32() % (2 * amplitude + 1)) - amplitude;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

QImage newBackground(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// ---------------------------------------------------------------------------
// Screen backgrounds
// ---------------------------------------------------------------------------

// Menu: a clear sky-blue field with soft light at the upper right and calm
// swells along the bottom. The light-cyan panels of the menu sit on top, so
// the field is a little deeper in tone to set them off.
QImage drawMenuBackground()
{
    const int W = 741, H = 600;
    QImage img = newBackground(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, rgb(118, 184, 232)}, {0.55, rgb(160, 214, 242)}, {1.0, rgb(186, 230, 244)}});
    glow(p, QPointF(560, 40), 330, rgb(255, 255, 250), 0.55);
    glow(p, QPointF(40, 520), 260, rgb(210, 250, 255), 0.35);

    Rng rng(11);
    bokeh(p, QRectF(0, 0, W, 340), 26, rng, rgb(255, 255, 255), 10, 46, 0.06, 0.16);

    drawWave(p, {372, 12, 610, 0.4, 5, 230, 1.9}, W, H, rgb(150, 214, 228, 0.75), rgb(120, 196, 218, 0.85),
             rgb(255, 255, 255, 0.55));
    drawWave(p, {405, 10, 540, 2.3, 4, 190, 0.2}, W, H, rgb(104, 184, 212, 0.85), rgb(80, 160, 200, 0.9),
             rgb(235, 252, 255, 0.6));
    drawWave(p, {448, 9, 700, 4.0, 3, 160, 1.2}, W, H, rgb(62, 140, 190), rgb(44, 110, 168), rgb(200, 240, 255, 0.5));
    p.end();
    addGrain(img, 1, 101);
    return img;
}

// Word practice: a pale aqua sheet, lighter than the menu, with gentle
// swells low down. Every text of this screen stands on its own coloured
// label, so the picture only has to stay quiet.
QImage drawPracticeBackground()
{
    const int W = 680, H = 520;
    QImage img = newBackground(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, rgb(228, 246, 255)}, {0.6, rgb(212, 242, 248)}, {1.0, rgb(196, 236, 240)}});
    glow(p, QPointF(600, 30), 300, rgb(255, 255, 255), 0.7);
    glow(p, QPointF(120, 300), 240, rgb(235, 255, 250), 0.35);

    Rng rng(23);
    bokeh(p, QRectF(0, 0, W, 360), 22, rng, rgb(255, 255, 255), 12, 44, 0.10, 0.22);
    bokeh(p, QRectF(0, 60, W, 300), 10, rng, rgb(150, 215, 235), 10, 30, 0.05, 0.10);

    drawWave(p, {392, 10, 640, 1.0, 4, 210, 0.5}, W, H, rgb(190, 234, 240, 0.8), rgb(172, 224, 236, 0.9),
             rgb(255, 255, 255, 0.7));
    drawWave(p, {432, 8, 520, 2.8, 3, 170, 2.0}, W, H, rgb(160, 216, 232, 0.9), rgb(140, 204, 226),
             rgb(245, 255, 255, 0.6));
    p.end();
    addGrain(img, 1, 202);
    return img;
}

// Word test: a pale sky warming towards the horizon, with two layers of
// hills. The front hills are dark so that the yellow hint text at the
// bottom left reads clearly on them.
QImage drawTestBackground()
{
    const int W = 660, H = 520;
    QImage img = newBackground(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(
        p, QRectF(0, 0, W, H),
        {{0.0, rgb(214, 232, 255)}, {0.45, rgb(226, 236, 252)}, {0.68, rgb(250, 232, 222)}, {1.0, rgb(250, 220, 200)}});
    glow(p, QPointF(540, 300), 200, rgb(255, 240, 215), 0.65);

    Rng rng(37);
    bokeh(p, QRectF(0, 0, W, 260), 18, rng, rgb(255, 255, 255), 10, 40, 0.10, 0.22);

    drawWave(p, {338, 9, 520, 0.6, 4, 180, 2.1}, W, H, rgb(128, 150, 200), rgb(96, 118, 176), rgb(255, 255, 255, 0.45));
    // Front hills: their crest stays between about y 366 and 382, above the
    // hint text that starts at y 392.
    drawWave(p, {374, 5, 700, 2.6, 3, 230, 0.9}, W, H, rgb(34, 42, 82), rgb(18, 24, 52), rgb(150, 170, 230, 0.5));
    p.end();
    addGrain(img, 1, 303);
    return img;
}

// Flash cards: a very light mint field with large, faint light discs. The
// blue meaning (top left) and the huge red word (middle) stand directly on
// it, so the whole visible part stays bright. The picture is larger than
// the window; the lower part only shows more of the same swells.
QImage drawFlashBackground()
{
    const int W = 1024, H = 756;
    QImage img = newBackground(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, rgb(242, 252, 244)}, {0.48, rgb(228, 248, 233)}, {1.0, rgb(206, 238, 214)}});
    glow(p, QPointF(520, 120), 360, rgb(255, 255, 255), 0.6);

    Rng rng(41);
    bokeh(p, QRectF(0, 0, W, 420), 30, rng, rgb(255, 255, 255), 18, 64, 0.18, 0.35);
    bokeh(p, QRectF(0, 0, W, 420), 12, rng, rgb(170, 225, 185), 14, 40, 0.05, 0.10);

    drawWave(p, {334, 7, 720, 0.8, 3, 240, 2.2}, W, H, rgb(218, 244, 224, 0.9), rgb(200, 236, 208),
             rgb(255, 255, 255, 0.8));
    drawWave(p, {440, 12, 640, 2.0, 5, 260, 0.7}, W, H, rgb(178, 226, 190), rgb(150, 210, 168),
             rgb(240, 255, 240, 0.7));
    drawWave(p, {560, 14, 800, 3.4, 6, 300, 1.5}, W, H, rgb(120, 192, 140), rgb(92, 170, 116), rgb(220, 250, 225, 0.6));
    p.end();
    addGrain(img, 1, 404);
    return img;
}

// Missing-letters quiz: warm cream with soft light. Along the bottom left
// lies a dark rounded plate behind the yellow "残り", the red countdown and
// the yellow "秒"; it ends before the dark-blue instruction text, which
// stands on the light cream to its right.
QImage drawQuizBackground()
{
    const int W = 800, H = 600;
    QImage img = newBackground(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, rgb(255, 253, 236)}, {0.6, rgb(255, 249, 214)}, {1.0, rgb(255, 242, 196)}});
    glow(p, QPointF(470, 40), 320, rgb(255, 255, 255), 0.75);

    Rng rng(53);
    bokeh(p, QRectF(0, 0, W, 360), 24, rng, rgb(255, 255, 255), 14, 50, 0.25, 0.45);
    bokeh(p, QRectF(0, 0, W, 360), 12, rng, rgb(255, 214, 120), 10, 34, 0.06, 0.12);

    // A calm swell across the bottom, well below the letter buttons' text.
    drawWave(p, {352, 6, 760, 1.2, 3, 250, 0.3}, W, H, rgb(255, 238, 186, 0.9), rgb(252, 232, 176),
             rgb(255, 255, 255, 0.8));

    // The dark plate: soft shadow first, then the plate with a fine warm rim.
    const QRectF plate(-40, 364, 292, 300);
    for (int i = 6; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(80, 60, 20, 0.035));
        p.drawRoundedRect(plate.adjusted(-i, -i + 2, i, i + 2), 30 + i, 30 + i);
    }
    QLinearGradient g(0, plate.top(), 0, plate.top() + 80);
    g.setColorAt(0.0, rgb(40, 36, 52));
    g.setColorAt(1.0, rgb(24, 22, 34));
    p.setBrush(g);
    p.setPen(QPen(rgb(255, 214, 120, 0.85), 1.5));
    p.drawRoundedRect(plate, 30, 30);
    p.end();
    addGrain(img, 1, 505);
    return img;
}

// Find-the-mistake game: pale lilac with a deep indigo band across the upper
// part. The yellow correct spelling appears on the band (y about 64–130);
// the black meaning above it and the dark-blue letters, the red instruction
// and the countdown below it all stand on the light lilac.
QImage drawGameBackground()
{
    const int W = 560, H = 380;
    QImage img = newBackground(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(p, QRectF(0, 0, W, H),
                 {{0.0, rgb(248, 244, 255)}, {0.5, rgb(242, 236, 252)}, {1.0, rgb(232, 224, 248)}});
    glow(p, QPointF(470, 300), 200, rgb(255, 255, 255), 0.6);

    Rng rng(67);
    bokeh(p, QRectF(0, 150, W, 230), 16, rng, rgb(255, 255, 255), 10, 36, 0.25, 0.45);
    bokeh(p, QRectF(0, 150, W, 230), 8, rng, rgb(200, 180, 240), 8, 26, 0.05, 0.10);

    // The band: edges wave by a few pixels only, so the text rows inside and
    // outside it keep clear of the transition.
    const Wave topEdge{52, 2.5, 420, 0.5, 1, 150, 1.1};
    const Wave bottomEdge{143, 2.5, 460, 2.0, 1, 170, 0.4};
    QPainterPath band;
    band.moveTo(-2, topEdge.yAt(-2));
    for (double x = 0; x <= W + 2; x += 2)
        band.lineTo(x, topEdge.yAt(x));
    for (double x = W + 2; x >= -2; x -= 2)
        band.lineTo(x, bottomEdge.yAt(x));
    band.closeSubpath();

    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 4; ++i) {  // soft shadow under the band
        p.setBrush(rgb(60, 40, 110, 0.04));
        p.drawPath(band.translated(0, i));
    }
    QLinearGradient g(0, 50, 0, 146);
    g.setColorAt(0.0, rgb(52, 44, 104));
    g.setColorAt(0.5, rgb(38, 32, 82));
    g.setColorAt(1.0, rgb(30, 26, 68));
    p.setBrush(g);
    p.drawPath(band);
    // A faint sheen in the band's middle keeps it from looking flat.
    glow(p, QPointF(W * 0.5, 98), 240, rgb(120, 110, 200), 0.10);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(200, 190, 255, 0.55), 1.2));
    QPainterPath rimTop, rimBottom;
    rimTop.moveTo(-2, topEdge.yAt(-2));
    rimBottom.moveTo(-2, bottomEdge.yAt(-2));
    for (double x = 0; x <= W + 2; x += 2) {
        rimTop.lineTo(x, topEdge.yAt(x));
        rimBottom.lineTo(x, bottomEdge.yAt(x));
    }
    p.drawPath(rimTop);
    p.drawPath(rimBottom);
    p.end();
    addGrain(img, 1, 606);
    return img;
}

// ---------------------------------------------------------------------------
// Small pictures
// ---------------------------------------------------------------------------

// Icons are drawn in their final pixel coordinates on a canvas eight times
// larger and then reduced with area averaging, which gives clean edges.
constexpr int kIconOversample = 8;

// A drawing made for a canvas of designSize pixels is scaled to size (the
// application icon is designed at 32 pixels and drawn at every size the
// desktop asks for).
QImage drawIcon(int size, const std::function<void(QPainter &)> &paint, int designSize = 0)
{
    QImage big(size * kIconOversample, size * kIconOversample, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kIconOversample, kIconOversample);
    if (designSize > 0)
        p.scale(double(size) / designSize, double(size) / designSize);
    paint(p);
    p.end();
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

const QColor kOutline = rgb(28, 36, 60);

// An open door: a dark frame, warm light in the doorway, and the wooden
// leaf swung open towards the viewer on its left hinge.
void paintDoor(QPainter &p)
{
    // Frame and the lit doorway.
    p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(rgb(112, 72, 42));
    p.drawRect(QRectF(10.5, 1.5, 19, 29));
    QLinearGradient light(0, 4, 0, 30);
    light.setColorAt(0.0, rgb(255, 252, 220));
    light.setColorAt(1.0, rgb(255, 206, 96));
    p.setBrush(light);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(13, 4, 14, 26.5));
    // Light spilling onto the floor in front of the doorway.
    QPainterPath spill;
    spill.moveTo(13, 30.5);
    spill.lineTo(27, 30.5);
    spill.lineTo(31, 31.8);
    spill.lineTo(15, 31.8);
    spill.closeSubpath();
    p.setBrush(rgb(255, 214, 110, 0.8));
    p.drawPath(spill);

    // The open leaf: taller at its free edge, which is nearer the viewer.
    QPainterPath leaf;
    leaf.moveTo(13, 4);
    leaf.lineTo(3, 1);
    leaf.lineTo(3, 31);
    leaf.lineTo(13, 30.5);
    leaf.closeSubpath();
    QLinearGradient wood(3, 0, 13, 0);
    wood.setColorAt(0.0, rgb(214, 142, 72));
    wood.setColorAt(1.0, rgb(160, 96, 46));
    p.setBrush(wood);
    p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(leaf);
    // Two recessed panels, drawn in the same perspective as the leaf.
    p.setPen(QPen(rgb(110, 62, 28, 0.9), 0.8));
    p.setBrush(rgb(190, 122, 60));
    QPolygonF upper{QPointF(5, 4.6), QPointF(11, 6.2), QPointF(11, 15), QPointF(5, 14.6)};
    QPolygonF lower{QPointF(5, 17.6), QPointF(11, 17.8), QPointF(11, 27.6), QPointF(5, 28.2)};
    p.drawPolygon(upper);
    p.drawPolygon(lower);
    // Knob.
    p.setPen(QPen(rgb(120, 80, 10), 0.6));
    p.setBrush(rgb(255, 210, 60));
    p.drawEllipse(QPointF(5.2, 16.2), 1.3, 1.3);
}

// A loudspeaker: box and cone in slate blue with three sound waves.
void paintSpeaker(QPainter &p)
{
    QLinearGradient body(0, 4, 0, 28);
    body.setColorAt(0.0, rgb(110, 134, 176));
    body.setColorAt(1.0, rgb(48, 64, 104));
    QPainterPath shape;
    shape.moveTo(2.5, 11.5);
    shape.lineTo(9.5, 11.5);
    shape.lineTo(17.5, 4);
    shape.lineTo(17.5, 28);
    shape.lineTo(9.5, 20.5);
    shape.lineTo(2.5, 20.5);
    shape.closeSubpath();
    p.setBrush(body);
    p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shape);
    // Highlight on the cone.
    QPainterPath shine;
    shine.moveTo(10.5, 12.5);
    shine.lineTo(16.3, 7);
    shine.lineTo(16.3, 12);
    shine.lineTo(10.5, 15);
    shine.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(255, 255, 255, 0.28));
    p.drawPath(shine);
    p.setPen(QPen(kOutline, 0.8));
    p.drawLine(QPointF(9.5, 11.5), QPointF(9.5, 20.5));

    // Sound waves.
    p.setBrush(Qt::NoBrush);
    const QColor wave = rgb(28, 120, 230);
    const double radii[] = {4.8, 8.6, 12.4};
    for (double r : radii) {
        p.setPen(QPen(wave, 2.1, Qt::SolidLine, Qt::RoundCap));
        const QRectF box(17.5 - r, 16 - r, 2 * r, 2 * r);
        p.drawArc(box, -50 * 16, 100 * 16);
    }
}

// A triangle pointing right (or left), blue with a light upper half and a
// dark outline, matching the speaker's outline.
void paintArrow(QPainter &p, bool pointsRight)
{
    p.save();
    if (!pointsRight) {  // mirror about the vertical centre line of the 27-px picture
        p.translate(27, 0);
        p.scale(-1, 1);
    }
    QPainterPath tri;
    tri.moveTo(6.5, 3.5);
    tri.lineTo(23.5, 13.5);
    tri.lineTo(6.5, 23.5);
    tri.closeSubpath();
    QLinearGradient g(0, 3.5, 0, 23.5);
    g.setColorAt(0.0, rgb(120, 196, 255));
    g.setColorAt(1.0, rgb(20, 96, 206));
    p.setBrush(g);
    p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tri);
    QPainterPath shine;
    shine.moveTo(8, 6.3);
    shine.lineTo(19.5, 13);
    shine.lineTo(8, 13);
    shine.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(255, 255, 255, 0.30));
    p.drawPath(shine);
    p.restore();
}

// The application icon: an open book on a blue cover, a bold red "A" on the
// left page and lines of text on the right page, drawn on the design grid of
// kAppIconDesignSize pixels.

void paintAppIcon(QPainter &p)
{
    QPainterPath cover;
    cover.moveTo(1, 9.5);
    cover.lineTo(16, 12);
    cover.lineTo(31, 9.5);
    cover.lineTo(31, 27.5);
    cover.lineTo(16, 30.5);
    cover.lineTo(1, 27.5);
    cover.closeSubpath();
    QLinearGradient coverFill(0, 9, 0, 31);
    coverFill.setColorAt(0.0, rgb(60, 110, 200));
    coverFill.setColorAt(1.0, rgb(28, 62, 140));
    p.setBrush(coverFill);
    p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(cover);

    auto page = [](bool left) {
        QPainterPath path;
        const double s = left ? 1.0 : -1.0;  // mirror around x = 16
        auto X = [s](double x) { return 16 + s * (x - 16); };
        path.moveTo(X(16), 8);
        path.cubicTo(QPointF(X(12), 4.5), QPointF(X(6), 4.5), QPointF(X(2.5), 6));
        path.lineTo(X(2.5), 26);
        path.cubicTo(QPointF(X(6), 24.5), QPointF(X(12), 24.5), QPointF(X(16), 28));
        path.closeSubpath();
        return path;
    };
    QLinearGradient paper(2, 0, 16, 0);
    paper.setColorAt(0.0, rgb(255, 255, 255));
    paper.setColorAt(1.0, rgb(226, 230, 240));
    p.setBrush(paper);
    p.setPen(QPen(rgb(90, 100, 130), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(page(true));
    QLinearGradient paperRight(30, 0, 16, 0);
    paperRight.setColorAt(0.0, rgb(255, 255, 255));
    paperRight.setColorAt(1.0, rgb(226, 230, 240));
    p.setBrush(paperRight);
    p.drawPath(page(false));

    // Text lines on the right page, following its curve a little.
    p.setPen(QPen(rgb(140, 150, 175), 1.1, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const double y = 10.5 + 3.2 * i;
        p.drawLine(QPointF(19, y + 0.4), QPointF(27.5 - (i == 4 ? 3.5 : 0), y - 0.6));
    }

    // The letter A: two legs and a crossbar.
    QPen letter(rgb(214, 40, 40), 2.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(letter);
    p.setBrush(Qt::NoBrush);
    QPainterPath a;
    a.moveTo(4.6, 23);
    a.lineTo(9.3, 8.4);
    a.lineTo(14, 23);
    p.drawPath(a);
    p.setPen(QPen(rgb(214, 40, 40), 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6.6, 18.3), QPointF(12.0, 18.3));
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

double channelToLinear(int v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(QRgb c)
{
    return 0.2126 * channelToLinear(qRed(c)) + 0.7152 * channelToLinear(qGreen(c)) + 0.0722 * channelToLinear(qBlue(c));
}

// Contrast ratio as used for legibility guidelines: (L1 + 0.05) / (L2 + 0.05).
double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextSpot {
    const char *what;
    QRgb colour;
    QRect area;      // pixels, in the window's client area
    double minimum;  // lowest acceptable contrast anywhere in the area
};

struct ExpectedPicture {
    std::string file;
    int width, height;
    std::vector<TextSpot> texts;  // texts drawn straight onto this picture
};

// All texts here are large (18 pt and more, or bold from 14 pt), for which
// 3:1 is the usual lower bound; the dark texts are held to 4.5:1.
const QRgb kYellow = qRgb(255, 255, 0), kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kDarkBlue = qRgb(0, 0, 192),
           kBlack = qRgb(0, 0, 0);

std::vector<ExpectedPicture> expectedPictures()
{
    return {
        {"menu_background.jpg", 741, 600, {}},
        {"practice_background.jpg", 680, 520, {}},
        {"test_background.jpg", 660, 520, {{"yellow Shift-7 hint", kYellow, QRect(16, 392, 295, 51), 4.5}}},
        {"flash_background.jpg",
         1024,
         756,
         {{"blue meaning", kBlue, QRect(16, 8, 573, 60), 4.5}, {"red word", kRed, QRect(16, 152, 560, 212), 3.0}}},
        {"quiz_background.jpg",
         800,
         600,
         {{"black meaning", kBlack, QRect(0, 16, 574, 34), 4.5},
          {"blue masked word", kBlue, QRect(0, 72, 574, 80), 4.5},
          {"yellow remaining-time label", kYellow, QRect(16, 384, 64, 32), 4.5},
          {"red countdown", kRed, QRect(88, 384, 40, 36), 3.0},
          {"yellow seconds-unit label", kYellow, QRect(128, 384, 49, 33), 4.5},
          {"dark-blue instruction", kDarkBlue, QRect(280, 376, 249, 57), 4.5}}},
        {"game_background.jpg",
         560,
         380,
         {{"black meaning", kBlack, QRect(16, 8, 506, 40), 4.5},
          {"yellow correct spelling", kYellow, QRect(0, 64, 522, 66), 4.5},
          {"dark-blue letters", kDarkBlue, QRect(0, 168, 522, 66), 4.5},
          {"red instruction", kRed, QRect(256, 240, 265, 73), 3.0},
          {"black seconds", kBlack, QRect(72, 256, 38, 40), 4.5},
          {"dark-blue remaining-time label", kDarkBlue, QRect(16, 264, 81, 41), 4.5},
          {"dark-blue seconds-unit label", kDarkBlue, QRect(128, 264, 49, 41), 4.5}}},
        {"door.png", 32, 32, {}},
        {"speaker.png", 32, 32, {}},
        {"arrow_left.png", 27, 27, {}},
        {"arrow_right.png", 27, 27, {}},
    };
}

std::vector<ExpectedPicture> expectedPicturesWithIcons()
{
    std::vector<ExpectedPicture> all = expectedPictures();
    for (int size : kAppIconSizes)
        all.push_back({appIconFileName(size), size, size, {}});
    return all;
}

// Loads every picture back and checks it; prints one line per finding.
bool checkPictures(const QDir &dir)
{
    bool ok = true;
    for (const ExpectedPicture &expected : expectedPicturesWithIcons()) {
        const QString path = dir.filePath(QString::fromStdString(expected.file));
        const char *file = expected.file.c_str();
        QImage img(path);
        if (img.isNull()) {
            std::printf("FAIL %s: cannot be read\n", file);
            ok = false;
            continue;
        }
        if (img.width() != expected.width || img.height() != expected.height) {
            std::printf("FAIL %s: %dx%d, expected %dx%d\n", file, img.width(), img.height(), expected.width,
                        expected.height);
            ok = false;
            continue;
        }
        const bool isPng = path.endsWith(QLatin1String(".png"));
        if (isPng) {
            // Small pictures sit on buttons: corners must be see-through and
            // the drawing must not be empty.
            const bool cornerClear = qAlpha(img.pixel(0, 0)) == 0 && qAlpha(img.pixel(img.width() - 1, 0)) == 0;
            int opaque = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    opaque += qAlpha(img.pixel(x, y)) > 128;
            const double cover = double(opaque) / (img.width() * img.height());
            const bool good = img.hasAlphaChannel() && cornerClear && cover > 0.15;
            std::printf("%s %s: %dx%d, %.0f%% drawn%s\n", good ? "ok  " : "FAIL", file, img.width(), img.height(),
                        cover * 100, cornerClear ? "" : ", corner not transparent");
            ok = ok && good;
            continue;
        }
        std::printf("ok   %s: %dx%d\n", file, img.width(), img.height());
        for (const TextSpot &t : expected.texts) {
            double worst = 1e9, sum = 0;
            int n = 0;
            for (int y = t.area.top(); y <= t.area.bottom(); ++y)
                for (int x = t.area.left(); x <= t.area.right(); ++x) {
                    const double c = contrastRatio(t.colour, img.pixel(x, y));
                    worst = std::min(worst, c);
                    sum += c;
                    ++n;
                }
            const bool good = worst >= t.minimum;
            std::printf("  %s %-32s contrast min %5.2f  mean %5.2f  (needs %.1f)\n", good ? "ok  " : "FAIL", t.what,
                        worst, sum / n, t.minimum);
            ok = ok && good;
        }
    }
    return ok;
}

bool save(const QImage &img, const QDir &dir, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    if (!img.save(path, jpeg ? "JPEG" : "PNG", jpeg ? kJpegQuality : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool drawAll(const QDir &dir)
{
    struct Job {
        const char *name;
        std::function<QImage()> draw;
    };
    const std::vector<Job> jobs{
        {"menu_background.jpg", drawMenuBackground},
        {"practice_background.jpg", drawPracticeBackground},
        {"test_background.jpg", drawTestBackground},
        {"flash_background.jpg", drawFlashBackground},
        {"quiz_background.jpg", drawQuizBackground},
        {"game_background.jpg", drawGameBackground},
        {"door.png", [] { return drawIcon(32, paintDoor); }},
        {"speaker.png", [] { return drawIcon(32, paintSpeaker); }},
        {"arrow_left.png", [] { return drawIcon(27, [](QPainter &p) { paintArrow(p, false); }); }},
        {"arrow_right.png", [] { return drawIcon(27, [](QPainter &p) { paintArrow(p, true); }); }},
    };
    bool ok = true;
    for (const Job &job : jobs)
        ok = save(job.draw(), dir, job.name) && ok;
    for (int size : kAppIconSizes)
        ok = save(drawIcon(size, paintAppIcon, kAppIconDesignSize), dir, appIconFileName(size).c_str()) && ok;
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);  // needed for the image-format plugins
    const QStringList args = app.arguments().mid(1);
    const bool checkOnly = !args.isEmpty() && args.first() == QLatin1String("--check");
    const QStringList rest = checkOnly ? args.mid(1) : args;
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: draw_pictures [--check] <assets-dir>\n");
        return 2;
    }
    QDir dir(rest.first());
    if (!checkOnly) {
        if (!dir.mkpath(QStringLiteral(".")) || !drawAll(dir))
            return 1;
    }
    return checkPictures(dir) ? 0 : 1;
}

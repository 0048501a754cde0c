/*
 * Builds the common screen frame: a fixed-size PictureSurface as the central widget, a non-native
 * one-item menu bar whose action calls onEndRequested, and centring on the first show.
 * visiblePicture decodes only the part of a picture the client area shows and caches it by path
 * and size. A close event is always ignored and passed to onEndRequested with closing_ set, which
 * is how endingBy tells the close box from the menu item.
 */
#include "frame/FormWindow.h"

#include "frame/Captions.h"

#include "frame/Geometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>

QPixmap visiblePicture(const QString &path, const QSize &client)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    // The client size is part of the key, so the same picture cropped for another window size is
    // cached apart.
    const QString key = QStringLiteral("wordmill:picture:%1:%2x%3").arg(path).arg(client.width()).arg(client.height());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    QImageReader reader(path);
    const QSize natural = reader.size();
    // A picture of 800 × 600 in a 522 × 400 client decodes only its top-left 522 × 400; with no
    // size known, the whole image is read.
    if (natural.isValid())
        reader.setClipRect(QRect(QPoint(0, 0), natural.boundedTo(client)));
    picture = QPixmap::fromImage(reader.read());
    // A failed read is not cached, so the next call tries the file again.
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

PictureSurface::PictureSurface(QColor background, QPixmap picture, QWidget *parent)
    : QWidget(parent),
      background_(background),
      picture_(std::move(picture))
{
    // paintEvent fills the whole rect first, so nothing behind the surface needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
}

FormWindow::FormWindow(const Look &look) : caption_(look.caption)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(withCaptionSuffix(caption_));
    // No icon of its own: every window shows the application's.
    const QSize client(twipsToPixels(look.clientTwips.width()), twipsToPixels(look.clientTwips.height()));
    surface_ = new PictureSurface(look.background, visiblePicture(look.picture, client), this);
    surface_->setFixedSize(client);
    setCentralWidget(surface_);
    endAction_ = menuBar()->addAction(look.menuCaption);
    connect(endAction_, &QAction::triggered, this, [this] { onEndRequested(); });
    // Keep the menu bar inside the window on every platform.
    menuBar()->setNativeMenuBar(false);
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    // The screen switcher removes screens without closing them, so a close
    // event only ever comes from the learner's close box.
    event->ignore();
    // closing_ holds only for the length of this call.
    closing_ = true;
    onEndRequested();
    closing_ = false;
}

void FormWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Centred once; later shows keep wherever the window was moved.
    if (centred_)
        return;
    centred_ = true;
    // Sized first, so the frame geometry being centred includes the menu bar and the fixed
    // surface.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

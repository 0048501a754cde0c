#include "shell/FormWindow.h"

#include "shell/Geometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

PictureSurface::PictureSurface(QColor background, QPixmap picture, QWidget *parent)
    : QWidget(parent), background_(background), picture_(std::move(picture))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
}

namespace {

// The part of a picture the client area shows: pictures are larger than
// their windows and cropped by them, so only that part is decoded (a JPEG
// decoder skips the rows and columns outside it).
QPixmap visiblePart(const QString &path, QSize client)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setClipRect(QRect(QPoint(0, 0), client).intersected(QRect(QPoint(0, 0), reader.size())));
    return QPixmap::fromImage(reader.read());
}

} // namespace

FormWindow::FormWindow(const Look &look)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(look.caption);
    // No icon of its own, not even the program's; a screen that has one
    // sets it after this.
    QPixmap noIcon(16, 16);
    noIcon.fill(Qt::transparent);
    setWindowIcon(QIcon(noIcon));
    const QSize client(twipsToPixels(look.clientTwips.width()), twipsToPixels(look.clientTwips.height()));
    surface_ = new PictureSurface(look.background, visiblePart(look.picture, client), this);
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
    onEndRequested();
}

void FormWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

#include "shell/FormWindow.h"

#include "shell/Geometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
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

FormWindow::FormWindow(const Look &look)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(look.caption);
    // No icon of its own, not even the program's; a screen that has one
    // sets it after this.
    QPixmap noIcon(16, 16);
    noIcon.fill(Qt::transparent);
    setWindowIcon(QIcon(noIcon));
    surface_ = new PictureSurface(look.background, QPixmap(look.picture), this);
    surface_->setFixedSize(twipsToPixels(look.clientTwips.width()), twipsToPixels(look.clientTwips.height()));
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

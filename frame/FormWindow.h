#pragma once
// The common frame of every screen: a window of a fixed client size with a
// background colour under a picture drawn at its natural size from the
// top-left corner, a one-item menu bar that ends the program, the
// application's icon, and opening centred on the screen. The title-bar close box does what
// the menu item does.

#include "core/RunLog.h"

#include <QColor>
#include <QMainWindow>
#include <QPixmap>
#include <QSize>

class QAction;

class PictureSurface : public QWidget {
public:
    PictureSurface(QColor background, QPixmap picture, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor background_;
    QPixmap picture_;
};

class FormWindow : public QMainWindow {
public:
    struct Look {
        QString caption;
        QSize clientTwips;
        QColor background;
        QString picture;      // resource path, may be empty
        QString menuCaption;  // "終了(&E)" or "終了"
    };

    explicit FormWindow(const Look &look);

    // Controls are placed on this surface, in pixels from its top-left.
    QWidget *surface() const { return surface_; }
    QAction *endAction() const { return endAction_; }
    // The caption as the screen gives it, without the suffix of Captions.h.
    QString caption() const { return caption_; }

protected:
    // The menu item and the title-bar close box both end up here.
    virtual void onEndRequested() = 0;
    // While onEndRequested runs: whether the close box or the menu item
    // asked, as a run left this way is recorded.
    RunLog::Leave endingBy() const { return closing_ ? RunLog::Leave::CloseBox : RunLog::Leave::End; }

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString caption_;
    PictureSurface *surface_;
    QAction *endAction_;
    bool centred_ = false;
    bool closing_ = false;
};

// The part of a background picture that a client area of the given size
// shows (pictures are drawn at their natural size from the top-left corner
// and cropped by the window): only that part is decoded, once, and then
// found in the pixmap cache. Null when there is no picture.
QPixmap visiblePicture(const QString &path, const QSize &client);

/*
 * Keeps the 聞き取り choice. The constructor loads it from an INI settings file into the lesson state,
 * the menu bar item toggles it, and choose writes each change back. CheckedPainter, a child of the
 * bar, draws a highlight frame around the item while it is checked.
 */
#include "app/ListenChoice.h"

#include "app/AppLog.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kKey = QStringLiteral("test/listening");

class CheckedPainter final : public QObject {
public:
    CheckedPainter(QMenuBar &bar, QAction *action) : QObject(&bar), bar_(bar), action_(action)
    {
        bar.installEventFilter(this);
        // Repaints the bar on every toggle, so the frame appears or goes at once.
        connect(action, &QAction::toggled, &bar, [&bar] { bar.update(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Lets everything through except the bar's own paint events while the action is checked.
        // painting_ lets the resent event through to the bar's normal painting.
        if (watched != &bar_ || event->type() != QEvent::Paint || painting_ || !action_ || !action_->isChecked())
            return false;
        // The bar paints itself first; the frame goes over it, inside the
        // same paint event.
        painting_ = true;
        // With painting_ set, this resent event passes the filter, so the bar paints itself first
        // and the frame is drawn over it afterwards.
        QCoreApplication::sendEvent(&bar_, event);
        painting_ = false;
        // Inset so that the 2-pixel pen stays inside the item's rectangle.
        const QRect item = bar_.actionGeometry(action_).adjusted(1, 1, -2, -2);
        QPainter painter(&bar_);
        painter.setPen(QPen(bar_.palette().color(QPalette::Highlight), 2));
        painter.drawRect(item);
        return true;
    }

private:
    QMenuBar &bar_;
    // If the action is deleted this becomes null, and paint events then pass untouched.
    QPointer<QAction> action_;
    bool painting_ = false;
};

}  // namespace

ListenChoice::ListenChoice(LessonState &lesson, QString settingsFile)
    : lesson_(lesson),
      settingsFile_(std::move(settingsFile))
{
    const QSettings settings(settingsFile_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        qCWarning(lcApp).noquote() << "cannot read the settings" << settingsFile_ << ": 聞き取り starts unchecked";
    // A read error or a missing key gives false.
    lesson_.Listening = settings.status() == QSettings::NoError && settings.value(kKey, false).toBool();
}

QString ListenChoice::defaultSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini");
}

void ListenChoice::addMenu(QMenuBar &bar, MenuHost &)
{
    QAction *action = bar.addAction(QStringLiteral("聞き取り(&K)"));
    action->setCheckable(true);
    action->setChecked(chosen());
    action->setToolTip(QStringLiteral("チェックすると、単語のテストを聞き取りで行います"));
    action->setStatusTip(action->toolTip());
    // The lesson state and the file change together on every toggle.
    connect(action, &QAction::toggled, this, [this](bool on) { choose(on); });
    showCheckedState(bar, action);
}

void ListenChoice::choose(bool on)
{
    lesson_.Listening = on;
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.setValue(kKey, on);
    // sync writes at once, so status reports a failed write right here.
    settings.sync();
    // Only the first failed write is logged; later ones stay quiet.
    if (settings.status() != QSettings::NoError && !reported_) {
        reported_ = true;
        qCWarning(lcApp).noquote() << "cannot write the settings" << settingsFile_
                                   << ": 聞き取り is kept for this run only";
    }
}

void showCheckedState(QMenuBar &bar, QAction *action)
{
    // The painter is owned by the bar and is deleted with it.
    new CheckedPainter(bar, action);
}

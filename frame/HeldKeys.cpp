#include "frame/HeldKeys.h"

#include "frame/Controls.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace HeldKeys {

bool dropsPress(int key, const QString &text, bool autoRepeat, Target target)
{
    if (!autoRepeat)
        return false;
    // F5 hears a word again: a held F5 would spend every replay at once.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F5)
        return true;
    switch (target) {
    case Target::Button:
        return key == Qt::Key_Space;
    case Target::WordBox:
        // Backspace and Delete come with a control character, arrows with
        // none: only what would be typed is dropped.
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isPrint(); });
    case Target::Other:
        break;
    }
    return false;
}

bool repeatsRelease(int key, quint64 time, int releasedKey, quint64 releaseTime)
{
    return time != 0 && key == releasedKey && time == releaseTime;
}

}  // namespace HeldKeys

bool HeldKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        // Seen once by the window and once more by each control it passes
        // through: the same key and time each time.
        const auto *key = static_cast<const QKeyEvent *>(event);
        releasedKey_ = key->key();
        releaseTime_ = key->timestamp();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool repeat =
        key->isAutoRepeat() || HeldKeys::repeatsRelease(key->key(), key->timestamp(), releasedKey_, releaseTime_);
    using HeldKeys::Target;
    const Target target = isWordBox(watched)                         ? Target::WordBox
                          : qobject_cast<QAbstractButton *>(watched) ? Target::Button
                                                                     : Target::Other;
    if (!HeldKeys::dropsPress(key->key(), key->text(), repeat, target))
        return false;
    // Taken: no parent gets it either.
    key->accept();
    return true;
}

void installHeldKeyFilter()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<HeldKeyFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new HeldKeyFilter(application));
}

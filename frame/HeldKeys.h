#pragma once
// A key held down repeats. A repeat is not a deliberate press: it never
// answers, steps, judges or closes a box, and in a box that takes English it
// types nothing. One filter on the application keeps this rule for every
// window, message box and dialog, those made later included.

#include <QObject>
#include <QString>

namespace HeldKeys {

// What a key press is sent to, as far as the rule cares.
enum class Target {
    WordBox,  // a box for typing English, made by makeWordBox
    Button,   // anything clickable as a button
    Other,
};

// Whether a key press is dropped. First presses always pass. A repeated
// Return, Enter or F5 is dropped wherever it goes; a repeated Space on a button;
// in a word box every repeat that would type printable characters. Editing
// keys (Backspace, Delete, the arrows) repeat as ever.
bool dropsPress(int key, const QString &text, bool autoRepeat, Target target);

// Whether a press is a repeat that the window system did not mark as one.
// An X server repeats a held key as a release and a press stamped with the
// same time, and the toolkit marks the pair as a repeat only when both have
// already arrived when it looks, which under load is seldom the case. No
// hand releases and presses a key within the same millisecond, so a press
// of the key just released, stamped with the release's time, is a repeat.
// A time of 0 is no time stamp (events made by the program itself).
bool repeatsRelease(int key, quint64 time, int releasedKey, quint64 releaseTime);

}  // namespace HeldKeys

// Applies HeldKeys::dropsPress to every key press of the application before
// any window or control sees it.
class HeldKeyFilter final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The last key released, and when: a press that repeats it comes next.
    int releasedKey_ = 0;
    quint64 releaseTime_ = 0;
};

// Puts the filter on the running application, once; it lives as long as the
// application does.
void installHeldKeyFilter();

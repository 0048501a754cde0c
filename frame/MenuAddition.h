#pragma once
// What the program offers beside the exercises (the learner's record, a
// teacher's own word lists) reaches the learner through the menu screen:
// each addition puts one menu on the menu bar after "終了(&E)", and may add
// a line to a lesson button's tooltip. The menu only wires additions in; the
// exercise screens know nothing of them and see only the lesson state.

#include "core/LessonState.h"

#include <QString>
#include <optional>
#include <vector>

class QMenuBar;
class QWidget;

// What the menu screen offers an addition while it is shown.
class MenuHost {
public:
    virtual ~MenuHost() = default;
    // The window an addition opens its own windows and dialogs over.
    virtual QWidget *menuWindow() = 0;
    // The exercise mode chosen on the menu (a ModeCode).
    virtual int chosenMode() const = 0;
    // Takes the words into the lesson state under key and title as a loaded
    // lesson is taken (with the folders of the lesson's own recordings, if
    // it has any), then opens the screen of the mode given, else of the
    // chosen mode, as Start does; the mode chosen on the menu stays.
    // False, with the learner told why, when nothing was opened.
    virtual bool startLesson(const QString &key, const QString &title, std::vector<WordEntry> words,
                             const QStringList &ownSoundDirs = {}, std::optional<int> mode = std::nullopt) = 0;
    // The tooltip of the lesson under key while the chosen mode is chosen:
    // every addition's line for it (its lessonToolTip), one a line; empty
    // for none. An addition that offers lessons of its own gives them the
    // tooltips the lesson buttons have.
    virtual QString lessonToolTip(const QString &key) const = 0;
};

class MenuAddition {
public:
    virtual ~MenuAddition() = default;
    // Called for every menu screen as it is made; the host and the bar live
    // until that screen goes.
    virtual void addMenu(QMenuBar &bar, MenuHost &host) = 0;
    // The program is ending: work under way stops at once, leaving nothing
    // half done, and the addition's own windows close.
    virtual void endNow() {}
    // The tooltip of a lesson button while the given mode is chosen; empty
    // for none.
    virtual QString lessonToolTip(const QString &lessonKey, int modeCode) const
    {
        Q_UNUSED(lessonKey);
        Q_UNUSED(modeCode);
        return {};
    }
};

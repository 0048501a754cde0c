#pragma once
// Puts the program together: the shared lesson state, the real player, message
// boxes and random source, the screen switcher with every screen registered,
// and the filter that keeps held keys from acting more than once.

#include "app/Catalogue.h"
#include "app/ListenChoice.h"
#include "audio/SdlMp3Player.h"
#include "lists/ui/OwnLists.h"
#include "record/RunKeeper.h"
#include "record/SchoolServer.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/LearnerMenu.h"
#include "record/ui/TeacherMenu.h"
#include "frame/Alerts.h"
#include "frame/EndSignals.h"
#include "screens/FileDlg1.h"
#include "core/LessonState.h"
#include "core/Random.h"
#include "frame/ScreenSwitcher.h"
#include "screens/Services.h"

#include <QElapsedTimer>
#include <QIcon>

class App {
public:
    explicit App(const QString &appDir);
    // Shows the menu; the program then runs in the application's event loop.
    void start();
    // Imports a teacher's list as 単語リストを読み込む… does, once the menu
    // is shown (the program was started with the list's file).
    void importAtStart(const QString &path);

    // SIGTERM, SIGINT and SIGHUP end the program as "終了" does: the player
    // is released and the last screen closes, so the event loop returns 0.
    // First an import under way stops and leaves nothing behind, and every
    // message box, dialog and window but the current screen closes; the end
    // waits until the handlers that opened them have returned and the
    // import's steps have ended, so no screen is destroyed under a handler
    // that is still running (kLongestEndWaitMs at most).
    void endFromOutside();
    static constexpr int kLongestEndWaitMs = 800;

    ScreenSwitcher &switcher() { return switcher_; }
    SdlMp3Player &player() { return player_; }
    RunKeeper &runKeeper() { return runKeeper_; }
    RecordMenu &recordMenu() { return recordMenu_; }
    OwnLists &ownLists() { return ownLists_; }
    ListenChoice &listenChoice() { return listenChoice_; }
    LearnerMenu &learnerMenu() { return learnerMenu_; }
    TeacherMenu &teacherMenu() { return teacherMenu_; }
    SchoolServer &schoolServer() { return schoolServer_; }

private:
    LessonState lesson_;
    SdlMp3Player player_;
    QtAlerts alerts_;
    OwnLists ownLists_;
    ClockRandom random_;
    MenuMemory menuMemory_;
    ScreenSwitcher switcher_;
    // Every lesson by its key, shipped or own, for the record.
    Catalogue catalogue_;
    RunKeeper runKeeper_;
    // After the keeper: the sender passes its runs on while it is there.
    SchoolServer schoolServer_;
    // After the keeper: its window goes before the keeper it reads.
    RecordMenu recordMenu_;
    ListenChoice listenChoice_;
    // After the keeper: the learner at the computer, when a class shares it.
    LearnerMenu learnerMenu_;
    // After the record menu: the teacher's window opens learners' records through it.
    TeacherMenu teacherMenu_;
    Services services_;
    EndSignals endSignals_;
    QElapsedTimer endingSince_;
    bool ending_ = false;
};

// The list the program was started with (the first argument after the
// program's own), its path taken against startDir when it is relative; empty
// when there is none.
QString listFromArguments(const QStringList &arguments, const QString &startDir);

// What the program sets on the application before its first window: its
// name, the desktop entry, the Fusion style and the dialogs' Japanese. No
// display name:
// the toolkit would append it to every caption. A window whose caption is
// empty shows the application name instead, and message boxes take it as
// their title.
void identifyApplication();

// Makes the toolkit's standard dialog texts Japanese; false when the
// translations are not installed. identifyApplication calls it.
bool installJapaneseDialogTexts();

// The application icon in the sizes windows hand the window system
// (kWindowIconSizes), the same pictures the desktop's icon theme gets.
QIcon applicationIcon();
// Sets that icon once for the application: every window (menu, screens,
// message boxes) shows it, those already open included. App::start calls it
// once the menu window is on screen.
void installApplicationIcon();

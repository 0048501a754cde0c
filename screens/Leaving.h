#pragma once
// Leaving a screen, the same way from every screen: the run log is told how
// the open run was left, the player is released, and only then is the
// switcher asked for the next screen, so nothing of the screen is touched
// after the request.

#include "core/RunLog.h"

struct Services;

// What the run log is told on leaving.
enum class LeaveReport {
    Run,      // an exercise screen: its open run, if any, was left this way
    Nothing,  // the menu, which holds no run
};

// Leaves the screen: reports the run as left `how` (unless `report` says
// Nothing), releases the player, then asks for the menu when `how` is the
// return button and for the end of the program otherwise (the menu item,
// the close box).
void leaveScreen(Services &services, RunLog::Leave how, LeaveReport report = LeaveReport::Run);

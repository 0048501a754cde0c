/*
 * Leaves a screen in the one order that every screen shares.
 */
#include "screens/Leaving.h"

#include "audio/Mp3Player.h"
#include "core/Navigator.h"
#include "screens/Services.h"

void leaveScreen(Services &services, RunLog::Leave how, LeaveReport report)
{
    if (report == LeaveReport::Run)
        services.runLog.runLeft(how);
    services.player.vbmp3_free();
    // Every value other than Return ends the program.
    if (how == RunLog::Leave::Return)
        services.nav.showMenu();
    else
        services.nav.quit();
}

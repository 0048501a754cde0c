/*
 * Plays one answer cue through the shared player, falling back to a beep when its file will not
 * open.
 */
#include "screens/Cues.h"

#include "audio/Mp3Player.h"
#include "core/LessonState.h"
#include "frame/Alerts.h"

bool PlayCue(Cue cue, Mp3Player &player, Alerts &alerts, LessonState &state)
{
    player.vbmp3_close();
    state.SoundFile = state.SoundDir + cueFileName(cue);
    Mp3Info info{};
    // A zero result means the open failed; SoundFile still names the cue.
    if (player.vbmp3_open(state.SoundFile, info) == 0) {
        alerts.beep();
        return false;
    }
    player.vbmp3_play();
    return true;
}

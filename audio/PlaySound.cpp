/*
 * Opens the lesson state's SoundFile on the player and starts it playing.
 */
#include "audio/PlaySound.h"

#include "audio/Mp3Player.h"
#include "core/LessonState.h"

void PlaySound(Mp3Player &player, const LessonState &state)
{
    Mp3Info info{};
    if (player.vbmp3_open(state.SoundFile, info) != -1)
        player.vbmp3_play();
}

#pragma once
// The right/wrong answer cues the exercise screens play.

#include "audio/PlaySound.h"

class Alerts;
class Mp3Player;
struct LessonState;

// The answer cue: close what plays, point SoundFile at the cue, open it and
// play it. A cue that cannot be opened (no sound libraries, the file missing
// or broken) beeps instead. Either way the caller goes on exactly as after
// the cue: a missing sound never stops an exercise. True when the cue plays.
bool PlayCue(Cue cue, Mp3Player &player, Alerts &alerts, LessonState &state);

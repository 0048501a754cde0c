#pragma once
// Playing a word's pronunciation.

#include "core/SoundFiles.h"

class Mp3Player;
struct LessonState;

// Opens SoundFile and plays it; a file that cannot be opened stays silent.
void PlaySound(Mp3Player &player, const LessonState &state);

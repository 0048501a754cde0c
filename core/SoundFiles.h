#pragma once
// The names of sound files: the answer cues, a word's recording, and the one
// rule for which names may be opened. The word rules, the list store and the
// player all go by these.

#include <QString>

struct LessonState;

enum class Cue { Right, Wrong };

// "OK.mp3" or "no.mp3".
QString cueFileName(Cue cue);

// The path of a word's recording: the first of the lesson's own recording
// folders (ListSoundDirs) that holds spelling + ".mp3", else SoundDir +
// spelling + ".mp3". A lesson with folders of its own never takes a word
// named like an answer cue ("no", "OK") from SoundDir: without a recording
// of its own it stays silent. The answer cues always come from SoundDir.
QString wordSoundPath(const LessonState &state, const QString &spelling);

// The one rule for which names the player opens and the lesson check lets
// through: a plain file name that stays directly in the sound folder, so no
// path separator ("/" or "\\"), not "." or "..", and no control character.
// Empty when the name is fine, else what is wrong ("holds a path separator").
// Dots elsewhere are fine: "Mr..mp3" is the sound of "Mr.".
QString soundFileNameProblem(const QString &fileName);

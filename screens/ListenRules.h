#pragma once
// The rules of the word test taken by ear, apart from the screen: whether it
// can be taken at all, which words it asks, what hearing a word again does,
// and what the meaning's place and the hint beside the speaker say.

#include <QString>
#include <functional>

struct LessonState;

namespace ListenRules {

// Hearings a word gets after its first playing.
constexpr int kReplays = 3;

// Why the test by ear cannot be taken; None when it can.
enum class Refusal {
    None,
    NoSound,           // no sound libraries, or only the silent driver
    MissingRecording,  // a shipped lesson's word has no recording
    NoRecordings,      // no word of the learner's own list has one
};

// audible: whether the player's sound reaches a listener. ownRecordings:
// the lesson has folders of its own (an own list, the weak words), whose
// words without a recording are left out; a shipped lesson's missing
// recording is a broken installation instead. words and silentWords: the
// lesson's word count and how many of them have no recording.
Refusal refusal(bool audible, bool ownRecordings, int words, int silentWords);

// The one box that tells the learner why, ending in that the word test
// opens instead; empty for None. missingWord names a shipped lesson's word
// without a recording.
QString refusalMessage(Refusal refusal, const QString &missingWord = {});

// Moves the words of entries 1..WordCount that have a recording ahead of
// those that have none, each group keeping its order; how many have one.
int putHeardWordsFirst(LessonState &lesson, const std::function<bool(const QString &spelling)> &hasRecording);

// Whether a word's recording is there, as the player would look for it.
bool recordingExists(const LessonState &lesson, const QString &spelling);

// What a press of the speaker button or F5 does to a word heard `heard`
// times so far (its first playing included).
enum class Hearing {
    First,    // not heard yet (its answer cue still plays): the first playing, now
    Replay,   // heard again, one of kReplays
    Refused,  // every replay used: nothing plays
};
Hearing pressToHear(int heard);

// Replays a word heard `heard` times has left: kReplays after its first
// playing, down to 0.
int replaysLeft(int heard);

// The meaning's place while a word is asked and none answered yet.
QString meaningPlaceText();
// The meaning's place after an answer: that word's meaning and spelling.
QString answeredText(const QString &meaning, const QString &spelling);
// Instead of a fourth replay.
QString refusedText();
// The hint beside the speaker button.
QString replayHint(int replaysLeft);
// The tell before a run of an own list that leaves words out.
QString leftOutMessage(int leftOut, int asked);
// The line the score box adds when words were left out.
QString scoreNote(int leftOut, int asked);

}  // namespace ListenRules

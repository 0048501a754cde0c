#pragma once
// The five calls the screens make into the MP3 player. Screens hold a
// reference to this interface; the program uses SdlMp3Player, tests a fake.

#include <QString>
#include <cstdint>
#include <functional>

// Handed to vbmp3_open zero-filled and never read back.
struct Mp3Info {
    char title[128];
    char artist[128];
    std::int32_t sampleRate;
    std::int32_t channels;
    std::int32_t bitRate;
    std::int32_t lengthSeconds;
};
static_assert(sizeof(Mp3Info) == 272, "Mp3Info is two 128-byte texts and four 32-bit integers");

class Mp3Player {
public:
    virtual ~Mp3Player() = default;

    // Prepares the player; harmless when it is prepared already.
    virtual void vbmp3_init() = 0;
    // Opens a file, replacing whatever is open or playing. 0 when the file
    // cannot be opened or decoded (nothing is open afterwards), else non-zero
    // and never -1.
    virtual std::int16_t vbmp3_open(const QString &path, Mp3Info &info) = 0;
    // Starts the open file and returns at once; nothing when none is open.
    virtual void vbmp3_play() = 0;
    // Stops playback and closes the file.
    virtual void vbmp3_close() = 0;
    // Stops and releases the player. May come twice; open, play and close
    // still work afterwards without a new init.
    virtual void vbmp3_free() = 0;

    // Whether what plays reaches a listener: false without the sound
    // libraries or without a device (SDL's silent driver).
    virtual bool canBeHeard() = 0;
    // Runs ended, on the thread that makes the calls (through its event
    // loop), each time the sound the last vbmp3_play started has run to its
    // end. A sound stopped by close, open or free, or replaced by a later
    // play, is never reported, nor one whose end has not reached that thread
    // before such a call. An empty function tells nothing.
    virtual void setPlaybackEnded(std::function<void()> ended) = 0;
};

#pragma once
// The player over SDL2_mixer. Without a sound device it falls back to SDL's
// silent "dummy" output, so files still open and the drills go on unheard.
//
// Opening the device can take a while (SDL tries its drivers one by one), so
// vbmp3_init only starts it on a thread of its own and returns: the menu
// window is not held up. Every later call waits for that open to finish
// first, so a sound opened and played right after init is never lost, only
// as late as the device itself. The device is opened with a 512-frame buffer
// (about 12 ms at 44.1 kHz) so a cue is heard soon after its click.

#include "audio/Mp3Player.h"

#include <QString>

struct _Mix_Music;
struct SDL_Thread;

class SdlMp3Player final : public Mp3Player {
public:
    // Only files directly inside soundFolder are ever opened: a path that
    // leads elsewhere, or whose name breaks soundFileNameProblem, reports 0.
    explicit SdlMp3Player(QString soundFolder);
    ~SdlMp3Player() override;
    SdlMp3Player(const SdlMp3Player &) = delete;
    SdlMp3Player &operator=(const SdlMp3Player &) = delete;

    void vbmp3_init() override;
    std::int16_t vbmp3_open(const QString &path, Mp3Info &info) override;
    void vbmp3_play() override;
    void vbmp3_close() override;
    void vbmp3_free() override;

    bool isPlaying() const;
    // The SDL audio driver in use ("dummy" when no device could be opened),
    // empty while the player is released. Waits for an open under way.
    QString driverName();

    // Frames in the device buffer the player asks for.
    static constexpr int kBufferFrames = 512;

    // True when path is the folder followed by "/" and a name that passes
    // soundFileNameProblem.
    static bool liesDirectlyIn(const QString &path, const QString &folder);

private:
    // Waits for an open started by vbmp3_init, then opens the device here if
    // it is still closed.
    bool ensureAudio();
    // Waits for an open started by vbmp3_init and takes its result.
    void finishOpening();
    static int openOnThread(void *player);

    QString soundFolder_;
    _Mix_Music *music_ = nullptr;
    bool audioOpen_ = false;
    // An SDL thread, not a std::thread: SDL frees what it keeps per thread
    // (its error text) only when one of its own threads ends.
    SDL_Thread *opener_ = nullptr;
    bool openerResult_ = false;  // written by opener_, read after waiting for it
};

#pragma once
// The player over SDL2_mixer. Without a sound device it falls back to SDL's
// silent "dummy" output, so files still open and the drills go on unheard.

#include "audio/Mp3Player.h"

#include <QString>

struct _Mix_Music;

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
    // empty while the player is released.
    QString driverName() const;

    // Frames in the device buffer the player asks for: about 12 ms at
    // 44.1 kHz, so a cue is heard soon after its click.
    static constexpr int kBufferFrames = 512;

    // True when path is the folder followed by "/" and a name that passes
    // soundFileNameProblem.
    static bool liesDirectlyIn(const QString &path, const QString &folder);

private:
    bool ensureAudio();

    QString soundFolder_;
    _Mix_Music *music_ = nullptr;
    bool audioOpen_ = false;
};

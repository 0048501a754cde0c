#pragma once
// Decodes whole MP3 files through SDL2_mixer to tell how long they last and
// how loud they get; the media checks use it to catch broken or silent files.

#include "audio/SdlMixerLibrary.h"

#include <QString>
#include <optional>

struct SoundMeasure {
    double seconds = 0;  // playing time
    double peak = 0;     // largest sample, 0..1 of full scale
    double rms = 0;      // root mean square of the whole clip, 0..1 of full scale
    double headRms = 0;  // the same for its first 30 ms
    double tailRms = 0;  // and for its last 30 ms
};

class Mp3Meter {
public:
    // Opens SDL's audio on the silent "dummy" driver for as long as the
    // meter lives; nothing else may have audio open meanwhile. Not ready
    // when the libraries named cannot be loaded.
    explicit Mp3Meter(const SdlLibraryNames &libraries = {});
    ~Mp3Meter();
    Mp3Meter(const Mp3Meter &) = delete;
    Mp3Meter &operator=(const Mp3Meter &) = delete;

    bool ready() const { return ready_; }
    // Nothing when the file cannot be decoded.
    std::optional<SoundMeasure> measure(const QString &path) const;

private:
    SdlMixerLibrary sdl_;
    bool ready_ = false;
};

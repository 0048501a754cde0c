/*
 * Loads an audio file whole through SDL2_mixer and reduces its decoded samples to a length in
 * seconds, a peak and RMS loudness figures. The mixer is opened as signed 16-bit mono at 44100 Hz,
 * so every loaded chunk comes back in that format. The constructor opens the audio subsystem on
 * the dummy driver and then the mixer. The destructor closes both only when that succeeded, and
 * measure returns nothing until it has.
 */
#include "support/Mp3Measure.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 1;
}  // namespace

Mp3Meter::Mp3Meter(const SdlLibraryNames &libraries) : sdl_(libraries)
{
    if (!sdl_.loaded())
        return;
    sdl_.SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ready_ = sdl_.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    sdl_.SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    // When the mixer cannot open, the subsystem is shut again and ready_ cleared, so the
    // destructor has nothing to undo.
    if (ready_ && sdl_.Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 2048) != 0) {
        sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ready_ = false;
    }
}

Mp3Meter::~Mp3Meter()
{
    if (!ready_)
        return;
    sdl_.Mix_CloseAudio();
    sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::optional<SoundMeasure> Mp3Meter::measure(const QString &path) const
{
    if (!ready_)
        return std::nullopt;
    Mix_Chunk *chunk = sdl_.Mix_LoadWAV(QFile::encodeName(path).constData());
    if (!chunk)
        return std::nullopt;
    // The chunk is converted to the format the mixer was opened with.
    const auto *samples = reinterpret_cast<const Sint16 *>(chunk->abuf);
    // alen counts bytes; each 16-bit sample takes two.
    const std::size_t count = chunk->alen / sizeof(Sint16);
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    const auto rms = [samples](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        // An empty range gives 0 rather than dividing by zero.
        return to > from ? std::sqrt(sum / static_cast<double>(to - from)) / 32768.0 : 0.0;
    };
    // 44100 * 1 * 3 / 100 = 1323 samples, 30 ms; for a shorter clip edge equals count, so head and
    // tail both cover the whole clip.
    const std::size_t edge = std::min(count, static_cast<std::size_t>(kFrequency * kChannels * 3 / 100));
    SoundMeasure measure{static_cast<double>(count) / (kFrequency * kChannels), peak / 32768.0, rms(0, count),
                         rms(0, edge), rms(count - edge, count)};
    sdl_.Mix_FreeChunk(chunk);
    return measure;
}

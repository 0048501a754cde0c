/*
 * Measures a sound file's length in seconds and its peak level. It decodes the whole file through
 * SDL_mixer, opened on SDL's dummy driver, so no sound device is needed.
 */
#include "audio/Mp3Measure.h"

#include <QFile>
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 1;
} // namespace

Mp3Meter::Mp3Meter()
{
    // The hint forces the dummy driver for this init only and is reset straight after.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (ready_ && Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 2048) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ready_ = false;
    }
}

Mp3Meter::~Mp3Meter()
{
    if (!ready_)
        return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::optional<SoundMeasure> Mp3Meter::measure(const QString &path) const
{
    if (!ready_)
        return std::nullopt;
    Mix_Chunk *chunk = Mix_LoadWAV(QFile::encodeName(path).constData());
    if (!chunk)
        return std::nullopt;
    // The chunk is converted to the format the mixer was opened with.
    const auto *samples = reinterpret_cast<const Sint16 *>(chunk->abuf);
    // alen counts bytes, and each 16-bit sample takes two.
    const std::size_t count = chunk->alen / sizeof(Sint16);
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    Mix_FreeChunk(chunk);
    // Mono at 44100 Hz, so 88200 samples give 2.0 seconds. A peak of 16384 gives 0.5 of full
    // scale.
    return SoundMeasure{static_cast<double>(count) / (kFrequency * kChannels), peak / 32768.0};
}

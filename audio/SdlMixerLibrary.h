#pragma once
// SDL2 and SDL2_mixer, loaded at run time by the player's opening (after the
// first window is up) instead of when the program starts: linked in, they
// and the 44 libraries they pull along (synthesizers, sound servers,
// sound-file readers) would add to every start before the first window
// appears. The player and the media meter call SDL
// only through the function pointers of an object of this class; each
// pointer has the type of the function as the SDL headers declare it, so
// the compiler checks every call.
//
// The libraries stay loaded once loaded, even after this object is gone: SDL
// keeps threads and state of its own that must not lose their code.

#include <SDL.h>
#include <SDL_mixer.h>
#include <string>

struct SdlLibraryNames {
    std::string sdl = "libSDL2-2.0.so.0";
    std::string mixer = "libSDL2_mixer-2.0.so.0";
};

class SdlMixerLibrary {
public:
    // Loads both libraries and finds every function. When a library cannot
    // be loaded or lacks a function, loaded() is false and nothing may be
    // called.
    explicit SdlMixerLibrary(const SdlLibraryNames &names = {});
    ~SdlMixerLibrary();
    SdlMixerLibrary(const SdlMixerLibrary &) = delete;
    SdlMixerLibrary &operator=(const SdlMixerLibrary &) = delete;

    bool loaded() const { return loaded_; }
    // Why loading failed, as the dynamic loader put it; empty when loaded.
    const std::string &problem() const { return problem_; }

    decltype(&::SDL_SetHint) SDL_SetHint = nullptr;
    decltype(&::SDL_SetHintWithPriority) SDL_SetHintWithPriority = nullptr;
    decltype(&::SDL_ResetHint) SDL_ResetHint = nullptr;
    decltype(&::SDL_InitSubSystem) SDL_InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem = nullptr;
    decltype(&::SDL_AudioQuit) SDL_AudioQuit = nullptr;
    decltype(&::SDL_GetCurrentAudioDriver) SDL_GetCurrentAudioDriver = nullptr;
    decltype(&::SDL_TLSCleanup) SDL_TLSCleanup = nullptr;
    decltype(&::SDL_GetError) SDL_GetError = nullptr;

    decltype(&::Mix_Init) Mix_Init = nullptr;
    decltype(&::Mix_Quit) Mix_Quit = nullptr;
    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_LoadMUS) Mix_LoadMUS = nullptr;
    decltype(&::Mix_FreeMusic) Mix_FreeMusic = nullptr;
    decltype(&::Mix_PlayMusic) Mix_PlayMusic = nullptr;
    decltype(&::Mix_HaltMusic) Mix_HaltMusic = nullptr;
    decltype(&::Mix_PlayingMusic) Mix_PlayingMusic = nullptr;
    decltype(&::Mix_HookMusicFinished) Mix_HookMusicFinished = nullptr;
    decltype(&::Mix_LoadWAV) Mix_LoadWAV = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;

private:
    bool resolveAll();

    void *sdl_ = nullptr;
    void *mixer_ = nullptr;
    bool loaded_ = false;
    std::string problem_;
};

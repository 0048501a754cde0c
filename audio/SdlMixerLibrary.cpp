/*
 * Loads SDL2 and then SDL2_mixer with dlopen, and fills the object's function pointers by name
 * with dlsym. The mixer is tried only once SDL has loaded. loaded_ is true only when both
 * libraries opened and every function was found. problem_ keeps only the first failure, since each
 * helper writes it only while it is still empty.
 */
#include "audio/SdlMixerLibrary.h"

#include <dlfcn.h>

namespace {

// RTLD_NODELETE: closing the handle never unloads the library; SDL's audio
// thread and its hints outlive any one user of them.
void *openLibrary(const std::string &name, std::string &problem)
{
    void *handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // dlerror's own text is used when there is one; otherwise the library's name is given.
    if (!handle && problem.empty()) {
        const char *why = ::dlerror();
        problem = why ? why : name + ": cannot be loaded";
    }
    return handle;
}

// The found address is cast to the member's own type, so each call keeps the signature the SDL
// headers declare.
template <typename Function>
bool find(void *handle, const char *name, Function &pointer, std::string &problem)
{
    pointer = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!pointer && problem.empty())
        problem = std::string(name) + ": not found";
    return pointer != nullptr;
}

}  // namespace

// #function turns the member's name into the symbol looked up, so each pointer is found under the
// name it bears.
#define WORDMILL_FIND(handle, function) find(handle, #function, function, problem_)

SdlMixerLibrary::SdlMixerLibrary(const SdlLibraryNames &names)
{
    sdl_ = openLibrary(names.sdl, problem_);
    mixer_ = sdl_ ? openLibrary(names.mixer, problem_) : nullptr;
    loaded_ = mixer_ && resolveAll();
}

// dlclose only drops these handles; with RTLD_NODELETE the libraries themselves stay loaded.
SdlMixerLibrary::~SdlMixerLibrary()
{
    if (mixer_)
        ::dlclose(mixer_);
    if (sdl_)
        ::dlclose(sdl_);
}

bool SdlMixerLibrary::resolveAll()
{
    // Every function is looked for, so problem_ names the first one missing.
    bool all = true;
    all &= WORDMILL_FIND(sdl_, SDL_SetHint);
    all &= WORDMILL_FIND(sdl_, SDL_SetHintWithPriority);
    all &= WORDMILL_FIND(sdl_, SDL_ResetHint);
    all &= WORDMILL_FIND(sdl_, SDL_InitSubSystem);
    all &= WORDMILL_FIND(sdl_, SDL_QuitSubSystem);
    all &= WORDMILL_FIND(sdl_, SDL_AudioQuit);
    all &= WORDMILL_FIND(sdl_, SDL_GetCurrentAudioDriver);
    all &= WORDMILL_FIND(sdl_, SDL_TLSCleanup);
    all &= WORDMILL_FIND(sdl_, SDL_GetError);
    all &= WORDMILL_FIND(mixer_, Mix_Init);
    all &= WORDMILL_FIND(mixer_, Mix_Quit);
    all &= WORDMILL_FIND(mixer_, Mix_OpenAudio);
    all &= WORDMILL_FIND(mixer_, Mix_CloseAudio);
    all &= WORDMILL_FIND(mixer_, Mix_LoadMUS);
    all &= WORDMILL_FIND(mixer_, Mix_FreeMusic);
    all &= WORDMILL_FIND(mixer_, Mix_PlayMusic);
    all &= WORDMILL_FIND(mixer_, Mix_HaltMusic);
    all &= WORDMILL_FIND(mixer_, Mix_PlayingMusic);
    all &= WORDMILL_FIND(mixer_, Mix_HookMusicFinished);
    all &= WORDMILL_FIND(mixer_, Mix_LoadWAV);
    all &= WORDMILL_FIND(mixer_, Mix_FreeChunk);
    return all;
}

#undef WORDMILL_FIND

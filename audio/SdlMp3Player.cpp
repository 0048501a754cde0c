#include "audio/SdlMp3Player.h"

#include "audio/PlaySound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstring>

namespace {

bool openMixer()
{
    // SDL would turn SIGINT and SIGTERM into a quit event that nobody reads;
    // the program handles its signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, SdlMp3Player::kBufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

SdlMp3Player::SdlMp3Player(QString soundFolder)
    : soundFolder_(std::move(soundFolder))
{
}

SdlMp3Player::~SdlMp3Player()
{
    vbmp3_free();
}

bool SdlMp3Player::ensureAudio()
{
    if (audioOpen_)
        return true;
    audioOpen_ = openMixer();
    if (!audioOpen_) {
        // No usable device (a headless machine, no sound card): carry on
        // with SDL's silent output rather than stop the drills. The hint is
        // dropped again so the next start tries the real device first.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        audioOpen_ = openMixer();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (audioOpen_)
        Mix_Init(MIX_INIT_MP3);
    return audioOpen_;
}

void SdlMp3Player::vbmp3_init()
{
    ensureAudio();
}

bool SdlMp3Player::liesDirectlyIn(const QString &path, const QString &folder)
{
    // The name is whatever follows the last "/", as given; the rest must
    // lead to the sound folder itself.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !soundFileNameProblem(path.mid(slash + 1)).isEmpty())
        return false;
    const QString dir = path.left(slash).isEmpty() ? QStringLiteral("/") : path.left(slash);
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

std::int16_t SdlMp3Player::vbmp3_open(const QString &path, Mp3Info &info)
{
    std::memset(&info, 0, sizeof info);
    vbmp3_close();
    if (!liesDirectlyIn(path, soundFolder_) || !QFileInfo(path).isFile())
        return 0;
    if (!ensureAudio())
        return 0;
    music_ = Mix_LoadMUS(QFile::encodeName(path).constData());
    return music_ ? 1 : 0;
}

void SdlMp3Player::vbmp3_play()
{
    if (music_)
        Mix_PlayMusic(music_, 0);
}

void SdlMp3Player::vbmp3_close()
{
    if (!music_)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlMp3Player::vbmp3_free()
{
    vbmp3_close();
    if (!audioOpen_)
        return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_AudioQuit();
    audioOpen_ = false;
}

bool SdlMp3Player::isPlaying() const
{
    return music_ && Mix_PlayingMusic() != 0;
}

QString SdlMp3Player::driverName() const
{
    if (!audioOpen_)
        return {};
    const char *name = SDL_GetCurrentAudioDriver();
    return name ? QString::fromUtf8(name) : QString();
}

#include "audio/SdlMp3Player.h"

#include "audio/AudioLog.h"
#include "core/SoundFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <system_error>

namespace {

bool openMixer(const SdlMixerLibrary &sdl)
{
    // SDL would turn SIGINT and SIGTERM into a quit event that nobody reads;
    // the program handles its signals itself.
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qCWarning(lcAudio) << "cannot start SDL's audio:" << sdl.SDL_GetError();
        return false;
    }
    if (sdl.Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, SdlMp3Player::kBufferFrames) != 0) {
        qCWarning(lcAudio) << "cannot open the sound device:" << sdl.SDL_GetError();
        sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Every signal but those a fault raises in the thread that caused it. A
// thread that blocks them leaves the signals the program ends on (and any
// other sent to the process) to the main thread.
sigset_t asynchronousSignals()
{
    sigset_t set;
    sigfillset(&set);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&set, fault);
    return set;
}

// The player SDL_mixer's hook reports to: the hook takes no argument.
std::atomic<SdlMp3Player *> hookedPlayer{nullptr};

}  // namespace

SdlMp3Player::SdlMp3Player(QString soundFolder, SdlLibraryNames libraries)
    : soundFolder_(std::move(soundFolder)),
      libraryNames_(std::move(libraries))
{}

SdlMp3Player::~SdlMp3Player()
{
    vbmp3_free();
}

void SdlMp3Player::finishOpening() const
{
    if (opener_.joinable())
        opener_.join();
}

void SdlMp3Player::openDevice()
{
    if (!sdl_) {
        sdl_ = std::make_unique<SdlMixerLibrary>(libraryNames_);
        if (!sdl_->loaded())
            qCWarning(lcAudio) << "no sound: SDL2 and SDL2_mixer cannot be loaded:" << sdl_->problem().c_str();
    }
    if (!sdl_->loaded())
        return;
    audioOpen_ = openMixer(*sdl_);
    if (!audioOpen_) {
        // No usable device (a headless machine, no sound card): carry on
        // with SDL's silent output rather than stop the drills. The hint is
        // dropped again so the next start tries the real device first.
        qCWarning(lcAudio) << "playing silently instead";
        sdl_->SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        audioOpen_ = openMixer(*sdl_);
        sdl_->SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (audioOpen_)
        sdl_->Mix_Init(MIX_INIT_MP3);
}

bool SdlMp3Player::ensureAudio()
{
    openingAsked_ = false;  // needed now: open it here rather than wait for a turn
    finishOpening();
    if (!audioOpen_)
        openDevice();
    return audioOpen_;
}

void SdlMp3Player::vbmp3_init()
{
    if (openingAsked_ || opener_.joinable() || audioOpen_)
        return;
    openingAsked_ = true;
    if (QCoreApplication::instance())
        QTimer::singleShot(0, &openingTurn_, [this] { startOpening(); });
    else
        startOpening();
}

void SdlMp3Player::startOpening()
{
    if (!openingAsked_)
        return;
    openingAsked_ = false;
    // The opener, and SDL's mixing thread it starts, are born with the
    // asynchronous signals blocked: SIGTERM, SIGINT and SIGHUP stay with the
    // main thread, where the program ends on them.
    const sigset_t blocked = asynchronousSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    try {
        opener_ = std::thread([this] {
            openDevice();
            // SDL keeps its error text per thread and frees it by itself
            // only in threads it started.
            if (sdl_->loaded())
                sdl_->SDL_TLSCleanup();
        });
    } catch (const std::system_error &) {
        // No thread to spare: open the device here, as a later call would.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!opener_.joinable())
        openDevice();
}

bool SdlMp3Player::liesDirectlyIn(const QString &path, const QString &folder)
{
    // The name is whatever follows the last "/", as given; the rest must
    // lead to the sound folder itself.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !soundFileNameProblem(path.mid(slash + 1)).isEmpty())
        return false;
    const QString dir = path.left(slash).isEmpty() ? QStringLiteral("/") : path.left(slash);
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool SdlMp3Player::mayOpen(const QString &path) const
{
    if (liesDirectlyIn(path, soundFolder_))
        return true;
    if (ownRoot_.isEmpty())
        return false;
    // root/<folder>/<name>: the folder one step below root, by name only.
    const QString folder = QFileInfo(path).path();
    const QString folderName = QFileInfo(folder).fileName();
    return !folderName.isEmpty() && soundFileNameProblem(folderName).isEmpty()
           && QDir::cleanPath(QFileInfo(QFileInfo(folder).path()).absoluteFilePath())
                  == QDir::cleanPath(QFileInfo(ownRoot_).absoluteFilePath())
           && liesDirectlyIn(path, folder);
}

std::int16_t SdlMp3Player::vbmp3_open(const QString &path, Mp3Info &info)
{
    std::memset(&info, 0, sizeof info);
    vbmp3_close();
    if (!mayOpen(path)) {
        reportOnce(path, "refused: not a sound file of the program's own folders");
        return 0;
    }
    if (!QFileInfo(path).isFile()) {
        reportOnce(path, "no such file");
        return 0;
    }
    if (!ensureAudio())
        return 0;
    music_ = sdl_->Mix_LoadMUS(QFile::encodeName(path).constData());
    openPath_ = path;
    if (!music_)
        reportOnce(path, sdl_->SDL_GetError());
    return music_ ? 1 : 0;
}

void SdlMp3Player::reportOnce(const QString &path, const char *reason)
{
    // A word is played again and again; its reason is worth one line.
    if (reported_.contains(path))
        return;
    reported_.insert(path);
    qCWarning(lcAudio).noquote() << "cannot play" << path << ":" << reason;
}

void SdlMp3Player::vbmp3_play()
{
    finishOpening();
    if (!music_)
        return;
    if (!hooked_) {
        hookedPlayer.store(this);
        sdl_->Mix_HookMusicFinished(&SdlMp3Player::musicFinished);
        hooked_ = true;
    }
    // Marked before it starts: a sound shorter than one buffer may end
    // before Mix_PlayMusic returns.
    sounding_.store(++generation_);
    if (sdl_->Mix_PlayMusic(music_, 0) != 0) {
        sounding_.store(0);
        reportOnce(openPath_, sdl_->SDL_GetError());
    }
}

void SdlMp3Player::musicFinished()
{
    SdlMp3Player *player = hookedPlayer.load();
    if (!player)
        return;
    // Zero when the player stopped it itself: that is no end to report.
    const quint64 play = player->sounding_.exchange(0);
    if (play == 0)
        return;
    // Runs with SDL's audio lock held; unhook() takes that lock, so the
    // player cannot be going while this runs.
    QMetaObject::invokeMethod(
        &player->reportTurn_, [player, play] { player->reportEnd(play); }, Qt::QueuedConnection);
}

void SdlMp3Player::reportEnd(quint64 play)
{
    if (play == generation_ && ended_)
        ended_();
}

void SdlMp3Player::setPlaybackEnded(std::function<void()> ended)
{
    ended_ = std::move(ended);
}

void SdlMp3Player::unhook()
{
    if (!hooked_)
        return;
    sdl_->Mix_HookMusicFinished(nullptr);
    hooked_ = false;
    SdlMp3Player *self = this;
    hookedPlayer.compare_exchange_strong(self, nullptr);
}

bool SdlMp3Player::canBeHeard()
{
    if (!ensureAudio())
        return false;
    const QString driver = driverName();
    return !driver.isEmpty() && driver != QLatin1String("dummy");
}

void SdlMp3Player::vbmp3_close()
{
    // An end already on its way to this thread is no longer told.
    ++generation_;
    finishOpening();
    if (!music_)
        return;
    sounding_.store(0);
    sdl_->Mix_HaltMusic();
    sdl_->Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlMp3Player::vbmp3_free()
{
    openingAsked_ = false;  // released before the thread started: nothing to open
    vbmp3_close();
    unhook();
    if (!audioOpen_)
        return;
    sdl_->Mix_CloseAudio();
    sdl_->Mix_Quit();
    sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_->SDL_AudioQuit();
    audioOpen_ = false;
}

bool SdlMp3Player::isPlaying() const
{
    finishOpening();
    return music_ && sdl_->Mix_PlayingMusic() != 0;
}

QString SdlMp3Player::driverName() const
{
    finishOpening();
    if (!audioOpen_)
        return {};
    const char *name = sdl_->SDL_GetCurrentAudioDriver();
    return name ? QString::fromUtf8(name) : QString();
}

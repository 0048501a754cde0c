#pragma once
// The player over SDL2_mixer. Without a sound device it falls back to SDL's
// silent "dummy" output, so files still open and the drills go on unheard;
// without SDL2_mixer itself nothing opens (every open reports 0) and the
// drills go on the same way.
//
// Loading SDL and opening the device take a while (SDL tries its drivers one
// by one), so vbmp3_init returns at once and both happen on a thread of
// their own, started by the event loop's next turn: the first window is
// shown before, and the libraries do not compete with building it for the
// processor or the dynamic loader. A call that needs the device waits for
// that opening to finish, or opens it itself if the thread has not started
// yet, so a sound opened and played right after init is never lost, only as
// late as the device itself. Calls come from one thread.

#include "audio/Mp3Player.h"
#include "audio/SdlMixerLibrary.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class SdlMp3Player final : public Mp3Player {
public:
    // Only files directly inside soundFolder are ever opened: a path that
    // leads elsewhere, or whose name breaks soundFileNameProblem, reports 0.
    explicit SdlMp3Player(QString soundFolder, SdlLibraryNames libraries = {});
    ~SdlMp3Player() override;
    SdlMp3Player(const SdlMp3Player &) = delete;
    SdlMp3Player &operator=(const SdlMp3Player &) = delete;

    void vbmp3_init() override;
    std::int16_t vbmp3_open(const QString &path, Mp3Info &info) override;
    void vbmp3_play() override;
    void vbmp3_close() override;
    void vbmp3_free() override;
    // Opens the device first if it is not open yet: the driver decides.
    bool canBeHeard() override;
    // SDL_mixer tells the end of a music on its audio thread; the report is
    // handed to this player's thread through its event loop, and dropped if
    // the player is gone or has played something else meanwhile.
    void setPlaybackEnded(std::function<void()> ended) override;

    bool isPlaying() const;
    // The SDL audio driver in use ("dummy" when no device could be opened),
    // empty while the player is released or SDL could not be loaded.
    QString driverName() const;

    // Frames in the device buffer the player asks for: about 12 ms at
    // 44.1 kHz, so a cue is heard soon after its click.
    static constexpr int kBufferFrames = 512;

    // True when path is the folder followed by "/" and a name that passes
    // soundFileNameProblem.
    static bool liesDirectlyIn(const QString &path, const QString &folder);

    // Lessons of the learner's own keep their recordings each in a folder of
    // its own below root: a file lying directly in such a folder opens too.
    void allowOwnRecordingsBelow(const QString &root) { ownRoot_ = root; }

private:
    bool mayOpen(const QString &path) const;
    void reportOnce(const QString &path, const char *reason);

    // Starts the opening thread asked for by vbmp3_init, unless a call that
    // needed the device has opened it meanwhile.
    void startOpening();
    // Waits for the opening thread, if one is under way.
    void finishOpening() const;
    // Loads SDL once and opens the device (else the silent driver) on the
    // calling thread; audioOpen_ tells how it went.
    void openDevice();
    // Waits for an opening under way, then opens here if still closed.
    bool ensureAudio();

    // SDL_mixer's hook for a music that stopped: on the audio thread when it
    // ran out, inside Mix_HaltMusic when the player stopped it.
    static void musicFinished();
    void reportEnd(quint64 play);
    void unhook();

    std::function<void()> ended_;
    quint64 generation_ = 0;            // counts every play and every close
    std::atomic<quint64> sounding_{0};  // the play sounding now; 0 once stopped
    bool hooked_ = false;               // SDL_mixer calls musicFinished
    QObject reportTurn_;                // carries an end to this thread; goes with the player

    bool openingAsked_ = false;  // vbmp3_init called, thread not started yet
    QObject openingTurn_;        // cancels the event loop's start with the player

    QString soundFolder_;
    SdlLibraryNames libraryNames_;
    // Both written by opener_ while it runs and touched by no one else then;
    // every other reader waits for it first.
    std::unique_ptr<SdlMixerLibrary> sdl_;
    QSet<QString> reported_;  // files whose failure was logged
    bool audioOpen_ = false;
    mutable std::thread opener_;
    Mix_Music *music_ = nullptr;
    QString openPath_;  // the file music_ was loaded from

    // Below which own lists keep their recordings; empty for none.
    QString ownRoot_;
};

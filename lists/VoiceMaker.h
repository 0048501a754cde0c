#pragma once
// Making the spoken words of a list's new words with the installed per-word
// step (say_word.sh), the same voice and settings as the shipped words. The
// work runs in processes of its own, a few at a time; the interface thread
// only hears of each word as it ends, and never waits for a process.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

class VoiceMaker final : public QObject {
    Q_OBJECT
public:
    // script: the path of say_word.sh; folder: where the MP3s go (ending in
    // "/"). parallel: how many words are made at once.
    VoiceMaker(QString script, QString folder, int parallel = 2, QObject *parent = nullptr);
    // Kills whatever still runs (each step with everything it started).
    ~VoiceMaker() override;

    // Starts making one spoken word per spelling; finished() follows, at
    // once when there is nothing to do.
    void start(const QStringList &spellings);
    // Stops making words: every step still running is asked to end at once
    // (SIGTERM to its whole process group) and killed if it has not ended
    // after kGraceMs. finished() follows at once, before the steps are gone;
    // stopped() once they are, and their half-written files removed. Words
    // not made stay silent.
    void cancel();

    int done() const { return done_; }
    int total() const { return static_cast<int>(queue_.size()); }
    QStringList made() const { return made_; }
    QStringList failed() const { return failed_; }  // failed or cancelled
    bool cancelled() const { return cancelled_; }
    // No step runs any more.
    bool idle() const { return processes_.empty(); }

    // How long a step is given to end on SIGTERM before it is killed.
    static constexpr int kGraceMs = 500;

    // The per-word step beside the program (installed and in the build
    // folder), or the source tree's; empty when none is found.
    static QString findScript(const QString &appDir);
    // The Debian packages of the tools the step needs that are missing.
    static QStringList missingPackages();

signals:
    void progress(int done, int total);
    // Every word is made or given up (also right after cancel()).
    void finished();
    // Every step has ended, after cancel() or at the end of the work.
    void stopped();

private:
    void launchNext();
    void wordEnded(QProcess *process, const QString &spelling, bool ok, const QString &why);
    void stepGone(QProcess *process);
    void signalSteps(int signal);
    void finishOnce();

    QString script_;
    QString folder_;
    int parallel_;
    QStringList queue_;
    int nextIndex_ = 0;
    int done_ = 0;
    bool cancelled_ = false;
    bool finishedSent_ = false;
    QStringList made_;
    QStringList failed_;
    std::vector<QProcess *> processes_;  // steps still running
    QTimer killTimer_;
};

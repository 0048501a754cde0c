#pragma once
// Making the recordings of a list's new words with the installed per-word
// step (say_word.sh), the same voice and settings as the shipped words. The
// work runs in processes of its own, a few at a time; the interface thread
// only hears of each word as it ends.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

class WordRecorder final : public QObject {
    Q_OBJECT
public:
    // script: the path of say_word.sh; folder: where the MP3s go (ending in
    // "/"). parallel: how many words are made at once.
    WordRecorder(QString script, QString folder, int parallel = 2, QObject *parent = nullptr);
    ~WordRecorder() override;

    // Starts making one recording per spelling; finished() follows, at once
    // when there is nothing to do.
    void start(const QStringList &spellings);
    // Stops what runs; words not made yet stay silent.
    void cancel();
    // Runs start() and waits in a local event loop until all are done (for
    // the terminal tool and the tests).
    void runToEnd(const QStringList &spellings);

    int done() const { return done_; }
    int total() const { return static_cast<int>(queue_.size()); }
    QStringList made() const { return made_; }
    QStringList failed() const { return failed_; }  // failed or cancelled
    bool cancelled() const { return cancelled_; }

    // The per-word step beside the program (installed and in the build
    // folder), or the source tree's; empty when none is found.
    static QString findScript(const QString &appDir);
    // The Debian packages of the tools the step needs that are missing.
    static QStringList missingPackages();

signals:
    void progress(int done, int total);
    void finished();

private:
    void launchNext();
    void wordEnded(QProcess *process, const QString &spelling, bool ok);

    QString script_;
    QString folder_;
    int parallel_;
    QStringList queue_;
    int nextIndex_ = 0;
    int done_ = 0;
    int running_ = 0;
    bool cancelled_ = false;
    bool finishedSent_ = false;
    QStringList made_;
    QStringList failed_;
    std::vector<QProcess *> processes_;
};

#pragma once
// Taking a teacher's list in, the one way the menu's dialogs (lists/ui) and
// wordmill-lesson import both use: read and check the file, settle the title,
// ask about clashes and about a list of the same title, reserve the store's
// entry, make the new words' spoken words, store, and release whatever a
// list that was not stored left behind. Headless and never waiting: every
// question is answered through a callback, the spoken words are made by
// processes whose end arrives as a signal, and finished() tells the outcome.

#include "lists/ListReader.h"
#include "lists/ListStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class VoiceMaker;

// What the menu and the terminal tool do differently: how they show the list
// and ask. Each question may be answered at once or later; an answer that
// comes after the import ended is ignored.
class ImportFront {
public:
    virtual ~ImportFront() = default;
    // The list as read, refused or not, before anything is asked.
    virtual void listRead(const ReadList &list) { Q_UNUSED(list); }
    // The title to keep the list under (checked by titleProblem afterwards);
    // offered: the sheet's title row or the file's name, cut at a word to fit; voicesToMake: how many spoken
    // words will be made. Nothing: the list is not taken in.
    virtual void chooseTitle(const ReadList &list, const QString &offered, int voicesToMake,
                             std::function<void(std::optional<QString>)> answer) = 0;
    // Two meanings of the list share a sense: keep the list all the same?
    virtual void confirmClashes(const ReadList &list, std::function<void(bool)> answer) = 0;
    // A list of that title is kept already: replace it?
    virtual void confirmReplace(const QString &title, std::function<void(bool)> answer) = 0;
    // Spoken words are being made: once with done 0, then after each word.
    virtual void voicesProgress(int done, int total) = 0;
    // The making of spoken words was stopped: keep the list all the same,
    // with these words silent? No: nothing is stored.
    virtual void confirmKeepSilent(const QStringList &silent, std::function<void(bool)> answer) = 0;
};

struct ImportResult {
    enum class Outcome {
        Stored,       // kept under key and title
        Refused,      // the file is no list (list.problems say why)
        BadTitle,     // the title breaks a rule (problem)
        Declined,     // a question was answered no, or no title given
        Failed,       // the store could not take it (problem)
        Interrupted,  // the program is ending
    };
    Outcome outcome = Outcome::Declined;
    ReadList list;
    QString key;   // Stored: the list's id, its key as a lesson
    QString slot;  // Stored: the names of its file and folder in the store
    QString title;
    ListRemark problem;            // BadTitle, Failed: why, in both languages
    QStringList toMake;            // spellings that needed a spoken word
    QStringList silent;            // of those, the ones left without one
    QStringList missingPackages;   // the voice tools' packages not installed
    bool voicesCancelled = false;  // the making of spoken words was stopped

    int made() const { return static_cast<int>(toMake.size() - silent.size()); }
    // What the learner is told, in Japanese: the refusal, the problem, or
    // about words left silent; empty when there is nothing to say.
    QString message() const;
};

class ListImporter final : public QObject {
    Q_OBJECT
public:
    // programDir: the program's folder (MDA/, modules/ and say_word.sh).
    ListImporter(ListStore store, QString programDir, ImportFront &front, QObject *parent = nullptr);
    // An import still under way ends as interrupt() ends it, and every step
    // still running is killed.
    ~ListImporter() override;

    // The per-word step (VoiceMaker::findScript's unless set) and how many
    // words are made at once.
    void setVoiceScript(const QString &script) { voiceScript_ = script; }
    void setParallelVoices(int parallel) { parallelVoices_ = parallel; }

    // Starts importing the file; false when an import is under way already.
    // finished() follows, possibly before this returns.
    bool start(const QString &path);
    // Stops making spoken words, then asks whether to keep the list with
    // the rest silent (ImportFront::confirmKeepSilent).
    void cancelVoices();
    // The program is ending: stops everything at once, stores nothing and
    // removes what the import had reserved. finished() says Interrupted.
    void interrupt();

    bool running() const { return stage_ != Stage::Idle; }
    // Some step making a spoken word has not ended yet (after a
    // cancellation it is being stopped).
    bool stepsRunning() const;

    ListStore &store() { return store_; }

signals:
    void finished(const ImportResult &result);

private:
    enum class Stage { Idle, Asking, Voicing, Storing };
    // Runs the step only if the import it was asked in is still the one under way.
    std::function<void()> guarded(std::function<void()> step);
    // The answer to a yes-or-no question of the front: yes goes on with
    // next, no ends the import as declined; nothing once the import is over.
    std::function<void(bool)> goOnIfYes(void (ListImporter::*next)());
    void titleChosen(const std::optional<QString> &title);
    void askReplace();
    void reserveAndVoice();
    void voicesDone();
    void storeList();
    // Gives up the reserved slot: removes what it holds, once every step
    // still writing into it has ended.
    void releaseSlot();
    void end(ImportResult::Outcome outcome);

    ListStore store_;
    QString programDir_;
    ImportFront &front_;
    QString voiceScript_;
    int parallelVoices_ = 2;

    Stage stage_ = Stage::Idle;
    quint64 generation_ = 0;
    ImportResult result_;
    ReservedSlot slot_;           // of the import under way, once reserved
    QPointer<VoiceMaker> maker_;  // of the import under way; each maker lives until its steps end
    QStringList releasing_;       // slots given up whose steps are still being stopped
};

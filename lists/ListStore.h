#pragma once
// Where a teacher's own lists are kept: in the user's data folder (the same
// for the program and wordmill-lesson), each list in the program's own
// lesson format (<slot>.dat), its recordings in a folder of its own
// (<slot>/), and one small index (index.json) with id, slot, title, source
// file, date and word count. Several programs (two copies of the program, the
// lesson tool) may store at once: every change of the index is made under a
// lock file, and a slot being filled is held by a lock file in its folder.

#include "lists/ListReader.h"
#include "core/LessonState.h"

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct StoredList {
    // The list's key wherever a lesson is named (the lesson state, the
    // record): a UUID, the same on every computer the index goes to, kept
    // when the list is replaced under its title. Never one of the menu's keys.
    QString id;
    // "L1", "L2", …: the names of its file and folder here; never reused.
    QString slot;
    QString title;
    QString source;  // the file name it was read from
    QDateTime date;
    int wordCount = 0;
};

// A slot reserved for a list about to be stored: its name, and the lock that
// tells other programs' sweeps it is in use until the lock is let go.
struct ReservedSlot {
    QString name;  // empty when nothing could be reserved
    std::shared_ptr<QLockFile> hold;
};

class ListStore {
public:
    // folder: where the lists are kept; defaultFolder() for the user's.
    explicit ListStore(QString folder = defaultFolder());
    static QString defaultFolder();

    QString folder() const { return folder_; }
    // The stored lists. An index written before lists had ids gets them
    // now, written back (the first program that reads it does this).
    std::vector<StoredList> lists() const;
    std::optional<StoredList> find(const QString &id) const;
    std::optional<StoredList> findByTitle(const QString &title) const;

    // A new slot and its empty recording folder, held by a lock file in it
    // for as long as the returned hold lives; an empty name when the folder
    // cannot be made or the index not written.
    ReservedSlot reserveSlot();
    // The folder of a slot's recordings, ending in "/".
    QString slotFolder(const QString &slot) const;
    // The folder of a stored list's recordings; empty for an unknown id.
    QString soundFolder(const QString &id) const;

    // Writes the words into the reserved slot and adds them to the index; a
    // list with the same title is replaced: it keeps that list's id (its
    // record goes on) and its old slot is removed. The stored list, or
    // nothing, with the reason in Japanese and in English, when nothing
    // could be stored (then the slot is in no index entry).
    std::optional<StoredList> store(const QString &slot, const QString &title, const QString &source,
                                    const std::vector<WordEntry> &words, ListRemark *failure = nullptr);

    // The words of a stored list; nothing when it cannot be read.
    std::optional<std::vector<WordEntry>> words(const QString &id) const;

    // Removes the list, its file and its recordings.
    bool remove(const QString &id);
    // Removes what a reserved slot left that was never stored: its folder of
    // spoken words and its list file.
    void release(const QString &slot);

    // Removes the slots a crash left behind: a folder of a slot no index
    // entry names, held by no running import and untouched for olderThanSecs.
    // Returns the slots removed.
    QStringList sweepLeftovers(qint64 olderThanSecs = kLeftoverAgeSecs);
    static constexpr qint64 kLeftoverAgeSecs = 24 * 60 * 60;

    // The lock files: of the index, and of a slot being filled (in its folder).
    static QString indexLockName();
    static QString slotLockName();

private:
    struct Index {
        int next = 1;
        std::vector<StoredList> lists;
        bool lacksIds = false;  // read from an index written before lists had ids
        bool readable = true;   // false: the file is there but cannot be read or is damaged
    };
    Index readIndex() const;
    bool writeIndex(const Index &index) const;
    // Holds the index's lock while change runs on the index read afresh;
    // change returns whether to write it. False when the lock could not be
    // had or the index not written.
    bool changeIndex(const std::function<bool(Index &)> &change) const;
    // Gives every list of an index read before lists had ids its own.
    Index withIds(Index index) const;
    // Removes a slot's list file and its folder of spoken words.
    void removeFiles(const QString &slot) const;

    QString folder_;
};

// True when the spelling needs a recording of its own: no shipped recording
// of exactly that name (case included) in the sound folder, or a name the
// answer cues use there.
bool needsOwnVoice(const QString &spelling, const QString &soundDir);

#pragma once
// Where a teacher's own lists are kept: in the user's data folder (the same
// for the program and wordmill-lesson), each list in the program's own
// lesson format (<key>.dat), its recordings in a folder of its own (<key>/),
// and one small index (index.json) with key, title, source file, date and
// word count.

#include "lists/ListReader.h"
#include "core/LessonState.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

struct StoredList {
    QString key;  // "L1", "L2", …: never one of the menu's lesson keys, never reused
    QString title;
    QString source;  // the file name it was read from
    QDateTime date;
    int wordCount = 0;
};

class ListStore {
public:
    // folder: where the lists are kept; defaultFolder() for the user's.
    explicit ListStore(QString folder = defaultFolder());
    static QString defaultFolder();

    QString folder() const { return folder_; }
    std::vector<StoredList> lists() const;
    std::optional<StoredList> find(const QString &key) const;
    std::optional<StoredList> findByTitle(const QString &title) const;

    // A new key and its empty recording folder, for a list about to be
    // stored; empty when the folder cannot be made.
    QString reserveKey();
    // The folder of a key's recordings, ending in "/".
    QString soundFolder(const QString &key) const;

    // Writes the words under the reserved key and adds them to the index;
    // a list with the same title is replaced (and its recordings removed).
    // False, with the reason in Japanese and in English, when nothing could
    // be stored (then nothing of the key is in the index).
    bool store(const QString &key, const QString &title, const QString &source, const std::vector<WordEntry> &words,
               ListRemark *failure = nullptr);

    // The words of a stored list; nothing when it cannot be read.
    std::optional<std::vector<WordEntry>> words(const QString &key) const;

    // Removes the list, its file and its recordings.
    bool remove(const QString &key);
    // Removes what a reserved key left that was never stored: its folder of
    // spoken words and its list file.
    void release(const QString &key);

private:
    struct Index {
        int next = 1;
        std::vector<StoredList> lists;
    };
    Index readIndex() const;
    bool writeIndex(const Index &index) const;
    // Removes a key's list file and its folder of spoken words.
    void removeFiles(const QString &key) const;

    QString folder_;
};

// True when the spelling needs a recording of its own: no shipped recording
// of exactly that name (case included) in the sound folder, or a name the
// answer cues use there.
bool needsOwnVoice(const QString &spelling, const QString &soundDir);

#pragma once
// Every lesson the program can open, shipped or a teacher's own list, by its
// key: its words, its title and the folders of its own recordings. The
// record asks this instead of knowing where lessons and lists are kept; the
// program's assembly provides the one implementation.

#include "core/LessonState.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A teacher's own list as the record knows it: its key (the list's id), its
// title, and the key the record kept it under before lists had ids.
struct OwnListKey {
    QString key;
    QString title;
    QString formerKey;
};

class LessonCatalogue {
public:
    virtual ~LessonCatalogue() = default;
    // The lesson's words as they are now; nothing when there is no such
    // lesson or it cannot be read.
    virtual std::optional<std::vector<WordEntry>> words(const QString &key) const = 0;
    // The title the exercise screens show; empty for an unknown key.
    virtual QString title(const QString &key) const = 0;
    // Folders ("…/") that hold the lesson's own recordings, searched before
    // the program's sound folder; empty for a shipped lesson.
    virtual QStringList soundFolders(const QString &key) const = 0;
    // The shipped lesson that holds the spelling now; empty when none does.
    // A word can move between shipped lessons from one version to the next,
    // while the record keeps it under the lesson it was learnt in.
    virtual QString shippedLessonHolding(const QString &spelling) const = 0;
    // The own lists stored now; none unless the catalogue holds own lists.
    virtual std::vector<OwnListKey> ownLists() const { return {}; }
};

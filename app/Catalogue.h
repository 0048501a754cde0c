#pragma once
// The lesson catalogue of the program: the 22 shipped lessons read from
// Data/<key>.dat beside the program, and the teacher's own lists from their
// store. The shipped lessons never change while the program runs, so their
// words are read once and kept; own lists can be replaced or removed at any
// time and are read afresh each time.

#include "core/LessonCatalogue.h"

#include <QMutex>
#include <map>

class ListStore;

class Catalogue final : public LessonCatalogue {
public:
    // appDir holds Data/; lists is the store of own lists, which outlives
    // the catalogue.
    Catalogue(QString appDir, const ListStore &lists);

    std::optional<std::vector<WordEntry>> words(const QString &key) const override;
    QString title(const QString &key) const override;
    QStringList soundFolders(const QString &key) const override;
    QString shippedLessonHolding(const QString &spelling) const override;
    std::vector<OwnListKey> ownLists() const override;

private:
    QString appDir_;
    const ListStore &lists_;
    // Words of shipped lessons read so far, by key; nothing for a lesson
    // that could not be read. Callable from any thread.
    mutable QMutex cacheLock_;
    mutable std::map<QString, std::optional<std::vector<WordEntry>>> shipped_;
};

/*
 * Looks lessons up by key. Keys of shipped lessons are read from Data/<key>.dat beside the
 * program, and every other key goes to the own-list store. Each shipped lesson's words are read on
 * the first request and cached under cacheLock_, a failed read included.
 */
#include "app/Catalogue.h"

#include "app/AppLog.h"
#include "lists/ListStore.h"
#include "core/LessonFile.h"
#include "core/MenuTables.h"

#include <QMutexLocker>

Catalogue::Catalogue(QString appDir, const ListStore &lists) : appDir_(std::move(appDir)), lists_(lists) {}

std::optional<std::vector<WordEntry>> Catalogue::words(const QString &key) const
{
    // A key that is not a shipped lesson is taken to be an own list, and is read afresh from the
    // store.
    if (!lessonByKey(key))
        return lists_.words(key);
    QMutexLocker lock(&cacheLock_);
    const auto cached = shipped_.find(key);
    if (cached != shipped_.end())
        return cached->second;
    LessonRead read = readLessonFile(appDir_ + QStringLiteral("/Data/") + key + QStringLiteral(".dat"));
    std::optional<std::vector<WordEntry>> words;
    if (read.error)
        qCWarning(lcApp) << "lesson" << key << "could not be read for the record:" << read.error->message();
    else
        words = std::move(read.words);
    // A failed read is cached as empty too, so it is neither read nor logged again.
    shipped_[key] = words;
    return words;
}

QString Catalogue::title(const QString &key) const
{
    if (const auto lesson = lessonByKey(key))
        return lesson->title;
    if (const auto list = lists_.find(key))
        return list->title;
    return {};
}

QStringList Catalogue::soundFolders(const QString &key) const
{
    if (lessonByKey(key))
        return {};
    const QString folder = lists_.soundFolder(key);
    return folder.isEmpty() ? QStringList() : QStringList{folder};
}

QString Catalogue::shippedLessonHolding(const QString &spelling) const
{
    // Walks the shipped lessons in menu order, reading any not yet cached, and returns the first
    // whose words hold this exact spelling. Returns empty when none does.
    for (int i = 0; i < kLessonOptionCount; ++i) {
        const QString key = lessonOption(i)->key;
        const std::optional<std::vector<WordEntry>> lesson = words(key);
        if (!lesson)
            continue;
        for (const WordEntry &word : *lesson) {
            if (word.Spelling == spelling)
                return key;
        }
    }
    return {};
}

std::vector<OwnListKey> Catalogue::ownLists() const
{
    std::vector<OwnListKey> keys;
    // Before lists had ids the record kept a list under its slot's name.
    for (const StoredList &list : lists_.lists())
        keys.push_back(OwnListKey{list.id, list.title, list.slot});
    return keys;
}

/*
 * Keeps a teacher's word lists on disk: each list is a slot named "L" and a number, with a lesson
 * file and a folder of recordings, all named by one JSON index. Every change to the index goes
 * through changeIndex, which takes a lock file, reads the index afresh, lets a callback edit it,
 * and writes it back through a save file. A list is added in a fixed order: reserveSlot first,
 * which takes a new slot number and holds a lock in its folder, then store, which writes the
 * lesson file and records it in the index. release or sweepLeftovers later remove slots that no
 * index entry names. Ids missing from an older index are added on the first read that can write
 * them back, and derived in a repeatable way until then.
 */
#include "lists/ListStore.h"

#include "lists/ListsLog.h"
#include "core/SoundFiles.h"
#include "core/LessonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

namespace {

// The staleness limit is shorter than the wait, so a writer waiting on a lock left by a dead
// program can take it over before giving up.
const QString kIndexName = QStringLiteral("index.json");
// The index is locked only for a read and a write, a few milliseconds: a
// lock older than kIndexLockStaleMs was left by a program that died, and a
// writer waits no longer than kIndexLockWaitMs for it.
constexpr int kIndexLockStaleMs = 3000;
constexpr int kIndexLockWaitMs = 4000;

// The ids an index gets where it cannot be written back: derived from what
// it holds, so they stay the same until it can be.
const QUuid kDerivedIdSpace = QUuid::fromString(u"6a1f0c52-3b8e-4d7a-9e2c-5f41d8b7a903");

// Accepts "L" followed by a positive integer, such as "L12". "L", "L0" and "Lx" are refused.
bool isSlotName(const QString &name)
{
    bool number = false;
    return name.size() >= 2 && name.startsWith(u'L') && QStringView(name).mid(1).toInt(&number) > 0 && number;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Logs a reason once per program run, however often the same step fails.
void warnOnce(const QString &what)
{
    static QMutex lock;
    static QSet<QString> told;
    QMutexLocker locker(&lock);
    if (told.contains(what))
        return;
    told.insert(what);
    qCWarning(lcLists).noquote() << what;
}

}  // namespace

ListStore::ListStore(QString folder) : folder_(std::move(folder)) {}

QString ListStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/lists");
}

QString ListStore::indexLockName()
{
    return QStringLiteral("index.json.lock");
}

QString ListStore::slotLockName()
{
    return QStringLiteral("import.lock");
}

ListStore::Index ListStore::readIndex() const
{
    Index index;
    QFile file(QDir(folder_).filePath(kIndexName));
    // A missing index is a normal empty store (readable, next 1). An index that exists but cannot
    // be opened is marked unreadable, so nothing writes over it.
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists()) {
            index.readable = false;
            qCWarning(lcLists) << "cannot read" << file.fileName() << ':' << file.errorString();
        }
        return index;
    }
    QJsonParseError parse{};
    // At most 1 MiB is read. A parse error leaves root empty, so a damaged index yields no lists,
    // but it is flagged unreadable.
    const QJsonObject root = QJsonDocument::fromJson(file.read(1 << 20), &parse).object();
    if (parse.error != QJsonParseError::NoError) {
        index.readable = false;
        qCWarning(lcLists) << "the index" << file.fileName() << "is damaged:" << parse.errorString();
    }
    // A missing, zero or negative "next" becomes 1.
    index.next = std::max(1, root.value(QStringLiteral("next")).toInt(1));
    for (const QJsonValue &value : root.value(QStringLiteral("lists")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QUuid id = QUuid::fromString(entry.value(QStringLiteral("id")).toString());
        // An id that does not parse as a UUID is kept empty, which later marks the index as
        // lacking ids.
        StoredList list{id.isNull() ? QString() : id.toString(QUuid::WithoutBraces),
                        entry.value(QStringLiteral("key")).toString(),
                        entry.value(QStringLiteral("title")).toString(),
                        entry.value(QStringLiteral("source")).toString(),
                        QDateTime::fromString(entry.value(QStringLiteral("date")).toString(), Qt::ISODate),
                        entry.value(QStringLiteral("words")).toInt()};
        // Only slots this store makes: a hand-edited index cannot point outside.
        if (!isSlotName(list.slot))
            continue;
        index.lacksIds = index.lacksIds || list.id.isEmpty();
        index.lists.push_back(list);
    }
    return index;
}

bool ListStore::writeIndex(const Index &index) const
{
    QJsonArray lists;
    // "key" is the slot, as programs before ids read it.
    for (const StoredList &list : index.lists)
        lists.append(QJsonObject{{QStringLiteral("id"), list.id},
                                 {QStringLiteral("key"), list.slot},
                                 {QStringLiteral("title"), list.title},
                                 {QStringLiteral("source"), list.source},
                                 {QStringLiteral("date"), list.date.toString(Qt::ISODate)},
                                 {QStringLiteral("words"), list.wordCount}});
    // QSaveFile writes to a temporary file and replaces the index only on commit, so readers never
    // see half an index.
    QSaveFile file(QDir(folder_).filePath(kIndexName));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("next"), index.next}, {QStringLiteral("lists"), lists}})
                       .toJson(QJsonDocument::Indented));
        if (file.commit())
            return true;
    }
    qCWarning(lcLists) << "cannot write" << file.fileName() << ':' << file.errorString();
    return false;
}

bool ListStore::changeIndex(const std::function<bool(Index &)> &change) const
{
    QLockFile lock(QDir(folder_).filePath(indexLockName()));
    lock.setStaleLockTime(kIndexLockStaleMs);
    if (!lock.tryLock(kIndexLockWaitMs)) {
        qCWarning(lcLists) << "the index" << QDir(folder_).filePath(kIndexName) << "is locked by another program ("
                           << lock.error() << "): not changed";
        return false;
    }
    // The index is read under the lock, so changes made by other programs since the last read are
    // kept.
    Index index = readIndex();
    // An unreadable index is never written. Writing it would replace lists that could not be read
    // with an empty set.
    if (!index.readable)
        return false;
    const bool lacked = index.lacksIds;
    for (StoredList &list : index.lists) {
        if (list.id.isEmpty())
            list.id = newId();
    }
    index.lacksIds = false;
    // When the callback asks for no write and no ids were added, nothing is written and the call
    // still counts as success. Newly added ids always force a write.
    if (!change(index) && !lacked)
        return true;
    return writeIndex(index);
}

ListStore::Index ListStore::withIds(Index index) const
{
    for (StoredList &list : index.lists) {
        // A version-5 UUID made from the slot's absolute path, the date and the title gives the
        // same id on every read of the same index, until the real ids can be written.
        if (list.id.isEmpty())
            list.id = QUuid::createUuidV5(kDerivedIdSpace, QDir(folder_).absoluteFilePath(list.slot) + u'\n'
                                                               + list.date.toString(Qt::ISODate) + u'\n' + list.title)
                          .toString(QUuid::WithoutBraces);
    }
    index.lacksIds = false;
    return index;
}

std::vector<StoredList> ListStore::lists() const
{
    Index index = readIndex();
    if (index.lacksIds) {
        // An index from before ids: each list gets one now, kept in the index.
        if (changeIndex([](Index &) { return true; }))
            index = readIndex();
        if (index.lacksIds) {
            warnOnce(
                QStringLiteral("the lists of %1 keep ids derived from the index until it can be written").arg(folder_));
            index = withIds(std::move(index));
        }
    }
    return index.lists;
}

std::optional<StoredList> ListStore::find(const QString &id) const
{
    if (id.isEmpty())
        return std::nullopt;
    // Each call reads the whole index from disk.
    for (const StoredList &list : lists()) {
        if (list.id == id)
            return list;
    }
    return std::nullopt;
}

std::optional<StoredList> ListStore::findByTitle(const QString &title) const
{
    for (const StoredList &list : lists()) {
        // When several lists share a title, the first in index order is returned.
        if (list.title == title)
            return list;
    }
    return std::nullopt;
}

ReservedSlot ListStore::reserveSlot()
{
    if (!QDir().mkpath(folder_)) {
        qCWarning(lcLists) << "cannot make the lists' folder" << folder_;
        return {};
    }
    // A slot is never given twice, even after its list was removed, so a
    // file or folder left by one list is never taken for another's.
    QString slot;
    const bool reserved = changeIndex([&](Index &index) {
        // next is advanced and saved even past slots already on disk. For example, with next 4 and
        // a folder L4 present, the slot is L5 and next becomes 6.
        do {
            slot = QStringLiteral("L%1").arg(index.next++);
        } while (QFileInfo::exists(QDir(folder_).filePath(slot))
                 || QFileInfo::exists(QDir(folder_).filePath(slot + QStringLiteral(".dat"))));
        return true;
    });
    if (!reserved)
        return {};
    if (!QDir(folder_).mkpath(slot)) {
        qCWarning(lcLists) << "cannot make the folder" << QDir(folder_).filePath(slot);
        return {};
    }
    // Held until the list is stored or given up: a sweep of another program
    // leaves the folder alone meanwhile. Only a dead holder makes it stale.
    auto hold = std::make_shared<QLockFile>(QDir(slotFolder(slot)).filePath(slotLockName()));
    // A stale time of 0 turns off staleness by age, so a live holder keeps the folder however long
    // an import runs.
    hold->setStaleLockTime(0);
    if (!hold->tryLock(0)) {
        qCWarning(lcLists) << "cannot hold the folder" << slotFolder(slot) << ':' << hold->error();
        // The slot number is used up in the index, and only its files are removed.
        removeFiles(slot);
        return {};
    }
    return ReservedSlot{slot, hold};
}

QString ListStore::slotFolder(const QString &slot) const
{
    return QDir(folder_).filePath(slot) + QLatin1Char('/');
}

QString ListStore::soundFolder(const QString &id) const
{
    const auto list = find(id);
    return list ? slotFolder(list->slot) : QString();
}

std::optional<StoredList> ListStore::store(const QString &slot, const QString &title, const QString &source,
                                           const std::vector<WordEntry> &words, ListRemark *failure)
{
    const auto fail = [&](const QString &japanese, const QString &english) -> std::optional<StoredList> {
        qCWarning(lcLists) << "list" << slot << "not stored:" << english;
        if (failure)
            *failure = ListRemark{0, japanese, english};
        return std::nullopt;
    };
    const auto bytes = encodeLesson(words);
    if (!bytes)
        return fail(QStringLiteral("使えない文字があるため保存できません。"),
                    QStringLiteral("a character has no Shift_JIS (CP932) form"));
    QSaveFile file(QDir(folder_).filePath(slot + QStringLiteral(".dat")));
    // A short write or a failed commit leaves the old file, if any, in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return fail(QStringLiteral("単語リストを保存できません（%1）。").arg(folder_),
                    QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));

    StoredList stored{QString(), slot, title, source, QDateTime::currentDateTime(), static_cast<int>(words.size())};
    std::vector<QString> replaced;
    const bool written = changeIndex([&](Index &index) {
        replaced.clear();
        // A list of the same title is replaced: the new words go on under its id.
        for (const StoredList &list : index.lists) {
            // The first list with the same title gives its id, so its record goes on under the new
            // words.
            if (list.title == title && stored.id.isEmpty())
                stored.id = list.id;
        }
        if (stored.id.isEmpty())
            stored.id = newId();
        // Entries with the same title or the same slot are dropped. For example, if "Unit 3" was
        // in L2 and is stored again in L5, L2 is collected for removal and L5 is added under L2's
        // id.
        std::erase_if(index.lists, [&](const StoredList &list) {
            if (list.title != title && list.slot != slot)
                return false;
            if (list.slot != slot)
                replaced.push_back(list.slot);
            return true;
        });
        index.lists.push_back(stored);
        return true;
    });
    // The slot's folder stays, for release or a later sweep to remove.
    if (!written) {
        // The list file alone names no list: it goes with the rest of the slot.
        QFile::remove(QDir(folder_).filePath(slot + QStringLiteral(".dat")));
        return fail(QStringLiteral("単語リストの一覧を保存できません（%1）。").arg(folder_),
                    QStringLiteral("cannot write the index %1").arg(QDir(folder_).filePath(kIndexName)));
    }
    // Old slots are removed only after the index no longer names them.
    for (const QString &old : replaced)
        removeFiles(old);
    return stored;
}

std::optional<std::vector<WordEntry>> ListStore::words(const QString &id) const
{
    const auto list = find(id);
    if (!list)
        return std::nullopt;
    LessonRead read = readLessonFile(QDir(folder_).filePath(list->slot + QStringLiteral(".dat")));
    // An empty list counts as unreadable.
    if (read.error || read.words.empty())
        return std::nullopt;
    return std::move(read.words);
}

bool ListStore::remove(const QString &id)
{
    QString slot;
    const bool written = !id.isEmpty() && changeIndex([&](Index &index) {
        for (const StoredList &list : index.lists) {
            if (list.id == id)
                slot = list.slot;
        }
        std::erase_if(index.lists, [&](const StoredList &list) { return list.id == id; });
        // When the id is not found, the callback asks for no write, and the call returns false
        // below.
        return !slot.isEmpty();
    });
    if (!written || slot.isEmpty())
        return false;
    removeFiles(slot);
    return true;
}

void ListStore::release(const QString &slot)
{
    if (slot.isEmpty())
        return;
    // The index is read without its lock. A slot that an entry names, as after a successful store,
    // is left alone.
    const Index index = readIndex();
    if (std::none_of(index.lists.cbegin(), index.lists.cend(),
                     [&](const StoredList &list) { return list.slot == slot; }))
        removeFiles(slot);
}

QStringList ListStore::sweepLeftovers(qint64 olderThanSecs)
{
    QStringList removed;
    const Index index = readIndex();
    // An index that cannot be read names nothing: then nothing is swept.
    if (!index.readable)
        return removed;
    QSet<QString> named;
    for (const StoredList &list : index.lists)
        named.insert(list.slot);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-olderThanSecs);
    const QFileInfoList folders = QDir(folder_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        const QString slot = folder.fileName();
        // Only slot-named folders that no entry names and that were last modified before the
        // cutoff are considered.
        if (!isSlotName(slot) || named.contains(slot) || folder.lastModified() > before)
            continue;
        // A running import holds its slot's lock; one left by a program that
        // died is stale and taken over here.
        QLockFile held(QDir(folder.filePath()).filePath(slotLockName()));
        held.setStaleLockTime(0);
        // A failed tryLock means a running import holds the slot, so it is skipped.
        if (!held.tryLock(0))
            continue;
        qCInfo(lcLists) << "removing" << folder.filePath() << "left by an import that never ended";
        // The lock file lies inside the folder about to be removed, so it is let go first.
        held.unlock();
        removeFiles(slot);
        removed << slot;
    }
    return removed;
}

void ListStore::removeFiles(const QString &slot) const
{
    const QString file = QDir(folder_).filePath(slot + QStringLiteral(".dat"));
    if (QFileInfo::exists(file) && !QFile::remove(file))
        qCWarning(lcLists) << "cannot remove" << file;
    QDir folder(QDir(folder_).filePath(slot));
    if (folder.exists() && !folder.removeRecursively())
        qCWarning(lcLists) << "cannot remove the folder" << folder.path();
}

bool needsOwnVoice(const QString &spelling, const QString &soundDir)
{
    const QString fileName = spelling + QStringLiteral(".mp3");
    // A spelling whose file name equals an answer cue's file name, in any case, always needs its
    // own voice, so it never plays a cue sound.
    for (Cue cue : {Cue::Right, Cue::Wrong}) {
        if (fileName.compare(cueFileName(cue), Qt::CaseInsensitive) == 0)
            return true;
    }
    // The shipped recording is used only under its exact name: a
    // case-insensitive file system would find "Cat.mp3" for "cat".
    const QFileInfo shipped(QDir(soundDir).filePath(fileName));
    // The canonical path gives the name as stored on disk. For example, on a case-insensitive file
    // system "cat.mp3" finds "Cat.mp3", but the names differ, so a recording of its own is needed.
    return !shipped.isFile() || QFileInfo(shipped.canonicalFilePath()).fileName() != fileName;
}

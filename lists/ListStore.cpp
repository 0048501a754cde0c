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
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kIndexName = QStringLiteral("index.json");

}  // namespace

ListStore::ListStore(QString folder) : folder_(std::move(folder)) {}

QString ListStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/lists");
}

ListStore::Index ListStore::readIndex() const
{
    Index index;
    QFile file(QDir(folder_).filePath(kIndexName));
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            qCWarning(lcLists) << "cannot read" << file.fileName() << ':' << file.errorString();
        return index;
    }
    QJsonParseError parse{};
    const QJsonObject root = QJsonDocument::fromJson(file.read(1 << 20), &parse).object();
    if (parse.error != QJsonParseError::NoError)
        qCWarning(lcLists) << "the index" << file.fileName() << "is damaged:" << parse.errorString();
    index.next = std::max(1, root.value(QStringLiteral("next")).toInt(1));
    for (const QJsonValue &value : root.value(QStringLiteral("lists")).toArray()) {
        const QJsonObject entry = value.toObject();
        StoredList list{entry.value(QStringLiteral("key")).toString(), entry.value(QStringLiteral("title")).toString(),
                        entry.value(QStringLiteral("source")).toString(),
                        QDateTime::fromString(entry.value(QStringLiteral("date")).toString(), Qt::ISODate),
                        entry.value(QStringLiteral("words")).toInt()};
        // Only keys this store makes: a hand-edited index cannot point outside.
        if (list.key.size() < 2 || !list.key.startsWith(u'L') || !QStringView(list.key).mid(1).toInt())
            continue;
        index.lists.push_back(list);
    }
    return index;
}

bool ListStore::writeIndex(const Index &index) const
{
    QJsonArray lists;
    for (const StoredList &list : index.lists)
        lists.append(QJsonObject{{QStringLiteral("key"), list.key},
                                 {QStringLiteral("title"), list.title},
                                 {QStringLiteral("source"), list.source},
                                 {QStringLiteral("date"), list.date.toString(Qt::ISODate)},
                                 {QStringLiteral("words"), list.wordCount}});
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

std::vector<StoredList> ListStore::lists() const
{
    return readIndex().lists;
}

std::optional<StoredList> ListStore::find(const QString &key) const
{
    for (const StoredList &list : lists()) {
        if (list.key == key)
            return list;
    }
    return std::nullopt;
}

std::optional<StoredList> ListStore::findByTitle(const QString &title) const
{
    for (const StoredList &list : lists()) {
        if (list.title == title)
            return list;
    }
    return std::nullopt;
}

QString ListStore::reserveKey()
{
    if (!QDir().mkpath(folder_)) {
        qCWarning(lcLists) << "cannot make the lists' folder" << folder_;
        return {};
    }
    Index index = readIndex();
    // A key is never given twice, even after its list was removed, so
    // anything kept under a key (the learner's record) always means one list.
    QString key;
    do {
        key = QStringLiteral("L%1").arg(index.next++);
    } while (QFileInfo::exists(QDir(folder_).filePath(key))
             || QFileInfo::exists(QDir(folder_).filePath(key + QStringLiteral(".dat"))));
    if (!writeIndex(index))
        return {};
    if (!QDir(folder_).mkpath(key)) {
        qCWarning(lcLists) << "cannot make the folder" << QDir(folder_).filePath(key);
        return {};
    }
    return key;
}

QString ListStore::soundFolder(const QString &key) const
{
    return QDir(folder_).filePath(key) + QLatin1Char('/');
}

bool ListStore::store(const QString &key, const QString &title, const QString &source,
                      const std::vector<WordEntry> &words, ListRemark *failure)
{
    const auto fail = [&](const QString &japanese, const QString &english) {
        qCWarning(lcLists) << "list" << key << "not stored:" << english;
        if (failure)
            *failure = ListRemark{0, japanese, english};
        return false;
    };
    const auto bytes = encodeLesson(words);
    if (!bytes)
        return fail(QStringLiteral("使えない文字があるため保存できません。"),
                    QStringLiteral("a character has no Shift_JIS (CP932) form"));
    QSaveFile file(QDir(folder_).filePath(key + QStringLiteral(".dat")));
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return fail(QStringLiteral("単語リストを保存できません（%1）。").arg(folder_),
                    QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));

    Index index = readIndex();
    std::vector<QString> replaced;
    std::erase_if(index.lists, [&](const StoredList &list) {
        if (list.title != title && list.key != key)
            return false;
        if (list.key != key)
            replaced.push_back(list.key);
        return true;
    });
    index.lists.push_back(StoredList{key, title, source, QDateTime::currentDateTime(), static_cast<int>(words.size())});
    if (!writeIndex(index)) {
        // The list file alone names no list: it goes with the rest of the key.
        QFile::remove(QDir(folder_).filePath(key + QStringLiteral(".dat")));
        return fail(QStringLiteral("単語リストの一覧を保存できません（%1）。").arg(folder_),
                    QStringLiteral("cannot write the index %1").arg(QDir(folder_).filePath(kIndexName)));
    }
    for (const QString &old : replaced)
        removeFiles(old);
    return true;
}

std::optional<std::vector<WordEntry>> ListStore::words(const QString &key) const
{
    LessonRead read = readLessonFile(QDir(folder_).filePath(key + QStringLiteral(".dat")));
    if (read.error || read.words.empty())
        return std::nullopt;
    return std::move(read.words);
}

bool ListStore::remove(const QString &key)
{
    Index index = readIndex();
    const auto before = index.lists.size();
    std::erase_if(index.lists, [&](const StoredList &list) { return list.key == key; });
    if (index.lists.size() == before)
        return false;
    if (!writeIndex(index))
        return false;
    removeFiles(key);
    return true;
}

void ListStore::release(const QString &key)
{
    if (!key.isEmpty() && !find(key))
        removeFiles(key);
}

void ListStore::removeFiles(const QString &key) const
{
    const QString file = QDir(folder_).filePath(key + QStringLiteral(".dat"));
    if (QFileInfo::exists(file) && !QFile::remove(file))
        qCWarning(lcLists) << "cannot remove" << file;
    QDir folder(QDir(folder_).filePath(key));
    if (folder.exists() && !folder.removeRecursively())
        qCWarning(lcLists) << "cannot remove the folder" << folder.path();
}

bool needsOwnVoice(const QString &spelling, const QString &soundDir)
{
    const QString fileName = spelling + QStringLiteral(".mp3");
    for (Cue cue : {Cue::Right, Cue::Wrong}) {
        if (fileName.compare(cueFileName(cue), Qt::CaseInsensitive) == 0)
            return true;
    }
    // The shipped recording is used only under its exact name: a
    // case-insensitive file system would find "Cat.mp3" for "cat".
    const QFileInfo shipped(QDir(soundDir).filePath(fileName));
    return !shipped.isFile() || QFileInfo(shipped.canonicalFilePath()).fileName() != fileName;
}

// The store of a teacher's own lists: ids given once to an index from before
// ids and kept through a replace, two writers at once losing nothing, and
// the sweep of folders an import left when its program died.

#include "lists/ListStore.h"
#include "core/LessonFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>
#include <set>
#include <utime.h>

namespace {

const std::vector<WordEntry> kWords{{QStringLiteral("犬"), QStringLiteral("dog")},
                                    {QStringLiteral("本"), QStringLiteral("book")}};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QJsonArray indexEntries(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("index.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("lists")).toArray();
}

// Sets a file's or folder's modification time back by secs.
bool age(const QString &path, qint64 secs)
{
    const time_t when = static_cast<time_t>(QDateTime::currentSecsSinceEpoch() - secs);
    const utimbuf times{when, when};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

}  // namespace

class ListStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString folder() const { return dir_->filePath(QStringLiteral("lists")); }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
    }

    // An index written before lists had ids: each list gets a UUID on the
    // first read, written back and the same for every later reader; the
    // slots stay where the files are. A replace under the title keeps it.
    void anIndexWithoutIdsGetsThemOnceAndAReplaceKeepsThem()
    {
        QVERIFY(writeFile(QDir(folder()).filePath(QStringLiteral("index.json")),
                          R"({"next": 4, "lists": [
                               {"key": "L2", "title": "unit3", "source": "unit3.xlsx",
                                "date": "2026-11-02T10:00:00", "words": 2},
                               {"key": "L3", "title": "words", "source": "w.csv",
                                "date": "2026-11-03T10:00:00", "words": 2}]})"));
        for (const char *slot : {"L2", "L3"}) {
            QVERIFY(writeFile(QDir(folder()).filePath(QLatin1String(slot) + QStringLiteral(".dat")),
                              *encodeLesson(kWords)));
            QVERIFY(QDir(folder()).mkpath(QLatin1String(slot)));
        }

        const std::vector<StoredList> first = ListStore(folder()).lists();
        QCOMPARE(first.size(), 2u);
        QCOMPARE(first[0].slot, QStringLiteral("L2"));
        QCOMPARE(first[1].slot, QStringLiteral("L3"));
        QVERIFY(!QUuid::fromString(first[0].id).isNull());
        QVERIFY(!QUuid::fromString(first[1].id).isNull());
        QVERIFY(first[0].id != first[1].id);
        // Written back, beside the slot that older programs read as the key.
        const QJsonArray entries = indexEntries(folder());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].toObject().value(QStringLiteral("id")).toString(), first[0].id);
        QCOMPARE(entries[0].toObject().value(QStringLiteral("key")).toString(), QStringLiteral("L2"));

        ListStore store(folder());
        const std::vector<StoredList> again = store.lists();
        QCOMPARE(again[0].id, first[0].id);
        QCOMPARE(again[1].id, first[1].id);
        QCOMPARE(store.words(first[0].id)->size(), kWords.size());
        QCOMPARE(store.soundFolder(first[0].id), QDir(folder()).filePath(QStringLiteral("L2/")));

        // The typo corrected, read in again under the same title.
        const ReservedSlot slot = store.reserveSlot();
        QCOMPARE(slot.name, QStringLiteral("L4"));
        const auto replaced =
            store.store(slot.name, QStringLiteral("unit3"), QStringLiteral("unit3.xlsx"), {kWords[0]});
        QVERIFY(replaced);
        QCOMPARE(replaced->id, first[0].id);
        QCOMPARE(replaced->slot, QStringLiteral("L4"));
        QCOMPARE(store.lists().size(), 2u);
        QCOMPARE(store.words(first[0].id)->size(), 1u);
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("L2"))));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("L2.dat"))));
        // A new title is a new list.
        const auto other = store.store(store.reserveSlot().name, QStringLiteral("unit4"), QString(), kWords);
        QVERIFY(other);
        QVERIFY(other->id != first[0].id && other->id != first[1].id);
    }

    // Two writers storing at once (two copies of the program, or the program
    // and the lesson tool): every list of both is in the index, each in a
    // slot of its own, and no lock file is left.
    void twoWritersAtOnceLoseNothing()
    {
        constexpr int kEach = 15;
        const auto writer = [this](const QString &prefix) {
            return QThread::create([this, prefix] {
                ListStore store(folder());
                for (int i = 0; i < kEach; ++i) {
                    const ReservedSlot slot = store.reserveSlot();
                    if (!slot.name.isEmpty())
                        store.store(slot.name, QStringLiteral("%1-%2").arg(prefix).arg(i), QString(), kWords);
                }
            });
        };
        std::unique_ptr<QThread> one(writer(QStringLiteral("a")));
        std::unique_ptr<QThread> two(writer(QStringLiteral("b")));
        one->start();
        two->start();
        QVERIFY(one->wait(60000));
        QVERIFY(two->wait(60000));

        const std::vector<StoredList> lists = ListStore(folder()).lists();
        std::set<QString> titles, slotNames, ids;
        for (const StoredList &list : lists) {
            titles.insert(list.title);
            slotNames.insert(list.slot);
            ids.insert(list.id);
        }
        QCOMPARE(static_cast<int>(lists.size()), 2 * kEach);
        QCOMPARE(static_cast<int>(titles.size()), 2 * kEach);
        QCOMPARE(static_cast<int>(slotNames.size()), 2 * kEach);
        QCOMPARE(static_cast<int>(ids.size()), 2 * kEach);
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(ListStore::indexLockName())));
        for (const QString &slot : slotNames)
            QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(slot + u'/' + ListStore::slotLockName())));
    }

    // At start the folders a crash left are removed: a slot no index entry
    // names, held by no running import and untouched for a day. A fresh
    // one, one a live import holds and one the index names stay.
    void theSweepRemovesOnlyLeftoversOfDeadImports()
    {
        ListStore store(folder());
        const auto named = store.store(store.reserveSlot().name, QStringLiteral("kept"), QString(), kWords);
        QVERIFY(named);
        const QString namedFolder = QDir(folder()).filePath(named->slot);

        const auto makeSlot = [this](const QString &slot) {
            const QString path = QDir(folder()).filePath(slot);
            QDir().mkpath(path);
            writeFile(QDir(path).filePath(QStringLiteral("cat.mp3")), QByteArray(2000, 'x'));
            writeFile(path + QStringLiteral(".dat"), *encodeLesson(kWords));
            return path;
        };
        const QString fresh = makeSlot(QStringLiteral("L20"));
        const QString old = makeSlot(QStringLiteral("L21"));
        const QString held = makeSlot(QStringLiteral("L22"));
        const QString crashed = makeSlot(QStringLiteral("L23"));
        const QString notASlot = makeSlot(QStringLiteral("photos"));

        QLockFile live(QDir(held).filePath(ListStore::slotLockName()));
        live.setStaleLockTime(0);
        QVERIFY(live.tryLock(0));
        // A lock whose holder has died, as a crashed import leaves it: this
        // process's lock file, its process id replaced by one that has ended.
        {
            const QString lockPath = QDir(crashed).filePath(ListStore::slotLockName());
            QLockFile taken(lockPath);
            QVERIFY(taken.tryLock(0));
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            file.close();
            taken.unlock();
            QProcess gone;
            gone.start(QStringLiteral("true"), {});
            QVERIFY(gone.waitForStarted());
            const qint64 deadPid = gone.processId();
            QVERIFY(gone.waitForFinished());
            QVERIFY(writeFile(lockPath, QByteArray::number(deadPid) + content.mid(content.indexOf('\n'))));
        }
        const qint64 twoDays = 2 * ListStore::kLeftoverAgeSecs;
        for (const QString &path : {old, held, crashed, notASlot, namedFolder})
            QVERIFY(age(path, twoDays));
        QVERIFY(age(fresh, ListStore::kLeftoverAgeSecs / 2));

        QCOMPARE(store.sweepLeftovers(), (QStringList{QStringLiteral("L21"), QStringLiteral("L23")}));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(!QFileInfo::exists(old + QStringLiteral(".dat")));
        QVERIFY(QFileInfo::exists(held));
        QVERIFY(!QFileInfo::exists(crashed));
        QVERIFY(QFileInfo::exists(notASlot));
        QVERIFY(QFileInfo::exists(namedFolder));
        QCOMPARE(store.words(named->id)->size(), kWords.size());
    }

    // An index that cannot be read names nothing, so nothing is swept.
    void aDamagedIndexSweepsNothing()
    {
        QVERIFY(writeFile(QDir(folder()).filePath(QStringLiteral("index.json")), "{\"lists\": [ {\"key\""));
        const QString path = QDir(folder()).filePath(QStringLiteral("L1"));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(age(path, 2 * ListStore::kLeftoverAgeSecs));
        QCOMPARE(ListStore(folder()).sweepLeftovers(), QStringList());
        QVERIFY(QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(ListStoreTest)
#include "test_liststore.moc"

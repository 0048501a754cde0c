// The lesson catalogue the record reads: shipped lessons from Data/ beside
// the program (kept once read), a teacher's own lists from their store
// (read afresh every time), each with its words, title and sound folders,
// over a program folder and a list store of the test's own.

#include "app/Catalogue.h"
#include "record/RunKeeper.h"
#include "lists/ListStore.h"
#include "core/LessonFile.h"
#include "core/MenuTables.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const std::vector<WordEntry> kLesson{{QStringLiteral("犬"), QStringLiteral("dog")},
                                     {QStringLiteral("猫"), QStringLiteral("cat")},
                                     {QStringLiteral("家、住まい"), QStringLiteral("house")}};
const std::vector<WordEntry> kList{{QStringLiteral("教科書"), QStringLiteral("textbook")},
                                   {QStringLiteral("黒板"), QStringLiteral("blackboard")}};

QStringList spellings(const std::optional<std::vector<WordEntry>> &words)
{
    QStringList result;
    for (const WordEntry &word : words.value_or(std::vector<WordEntry>()))
        result << word.Spelling + QLatin1Char('=') + word.Meaning;
    return result;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Warnings of one category, counted while it lives.
class Warnings {
public:
    explicit Warnings(const char *category) : category_(category)
    {
        caught.clear();
        wanted = category_;
        previous_ = qInstallMessageHandler(&Warnings::keep);
    }
    ~Warnings() { qInstallMessageHandler(previous_); }
    static inline QStringList caught;

private:
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && context.category && wanted == context.category)
            caught << text;
    }
    static inline QByteArray wanted;
    QByteArray category_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<QTemporaryDir> listsDir_;
    std::unique_ptr<ListStore> lists_;
    QString ownKey_;

private slots:
    // A program folder with N3 in the shipped format, N4 cut inside its
    // first record, N5 missing; a store with one own list.
    void init()
    {
        appDir_ = std::make_unique<QTemporaryDir>();
        listsDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(appDir_->path()).mkpath(QStringLiteral("Data")));
        const std::optional<QByteArray> n3 = encodeLesson(kLesson);
        QVERIFY(n3);
        QVERIFY(writeFile(appDir_->filePath(QStringLiteral("Data/N3.dat")), *n3));
        QVERIFY(writeFile(appDir_->filePath(QStringLiteral("Data/N4.dat")), n3->left(n3->indexOf("\r\n") + 2)));
        lists_ = std::make_unique<ListStore>(listsDir_->filePath(QStringLiteral("lists")));
        const ReservedSlot slot = lists_->reserveSlot();
        QVERIFY(!slot.name.isEmpty());
        const auto stored = lists_->store(slot.name, QStringLiteral("Unit 7"), QStringLiteral("unit7.csv"), kList);
        QVERIFY(stored);
        ownKey_ = stored->id;
    }

    void lessonsByKey_data()
    {
        QTest::addColumn<QString>("key");  // "own" for the stored list's key
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("ownSounds");
        const QStringList lesson{"dog=犬", "cat=猫", "house=家、住まい"};
        QTest::newRow("shipped lesson") << "N3" << true << lesson << lessonByKey("N3")->title << false;
        QTest::newRow("shipped lesson cut short")
            << "N4" << false << QStringList() << lessonByKey("N4")->title << false;
        QTest::newRow("shipped lesson missing") << "N5" << false << QStringList() << lessonByKey("N5")->title << false;
        QTest::newRow("own list") << "own" << true << QStringList{"textbook=教科書", "blackboard=黒板"} << "Unit 7"
                                  << true;
        QTest::newRow("a key no lesson has") << "L99" << false << QStringList() << "" << false;
        QTest::newRow("a file name, not a key") << "N3.dat" << false << QStringList() << "" << false;
    }

    void lessonsByKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QStringList, words);
        QFETCH(QString, title);
        QFETCH(bool, ownSounds);
        if (key == QStringLiteral("own"))
            key = ownKey_;
        const Catalogue catalogue(appDir_->path(), *lists_);
        const auto read = catalogue.words(key);
        QCOMPARE(read.has_value(), found);
        QCOMPARE(spellings(read), words);
        QCOMPARE(catalogue.title(key), title);
        QCOMPARE(catalogue.soundFolders(key), ownSounds ? QStringList{lists_->soundFolder(key)} : QStringList());
    }

    // A word the record keeps under a shipped lesson that no longer holds it
    // (it moved to another lesson in a newer version) keeps its meaning and
    // its place among the weak words; an own list's words never move.
    void aMovedWordKeepsItsMeaning_data()
    {
        QTest::addColumn<QString>("key");  // "own" for the stored list's key
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("meaning");  // empty: none, and left out of the weak words
        QTest::newRow("still in its lesson") << "N3"
                                             << "dog"
                                             << "犬";
        QTest::newRow("moved to another lesson") << "N6"
                                                 << "ready"
                                                 << "準備ができた";
        QTest::newRow("in no lesson now") << "N6"
                                          << "zebra"
                                          << "";
        QTest::newRow("an own list's word found only in a lesson") << "own"
                                                                   << "ready"
                                                                   << "";
    }

    void aMovedWordKeepsItsMeaning()
    {
        QFETCH(QString, key);
        QFETCH(QString, spelling);
        QFETCH(QString, meaning);
        if (key == QStringLiteral("own"))
            key = ownKey_;
        const std::vector<WordEntry> n6{{QStringLiteral("怖がって"), QStringLiteral("afraid")}};
        const std::vector<WordEntry> n7{{QStringLiteral("準備ができた"), QStringLiteral("ready")}};
        QVERIFY(writeFile(appDir_->filePath(QStringLiteral("Data/N6.dat")), *encodeLesson(n6)));
        QVERIFY(writeFile(appDir_->filePath(QStringLiteral("Data/N7.dat")), *encodeLesson(n7)));
        const Catalogue catalogue(appDir_->path(), *lists_);
        QCOMPARE(catalogue.shippedLessonHolding(QStringLiteral("ready")), QStringLiteral("N7"));

        RunKeeper keeper(catalogue, appDir_->filePath(QStringLiteral("record.sqlite")));
        QCOMPARE(keeper.meaningOf(key, spelling).value_or(QString()), meaning);
        WeakWords::Ranked ranked;
        ranked.lessonKey = key;
        ranked.spelling = spelling;
        ranked.weakness = 1.0;
        ranked.wrong = 3;
        const RunKeeper::WeakLesson weak = keeper.prepareWeakLesson({ranked});
        QCOMPARE(weak.words.size(), meaning.isEmpty() ? std::size_t(0) : std::size_t(1));
        if (!meaning.isEmpty()) {
            QCOMPARE(weak.words.front().Spelling, spelling);
            QCOMPARE(weak.words.front().Meaning, meaning);
        }
    }

    // The shipped lessons do not change while the program runs: read once.
    // A teacher's list can be replaced or removed at any time: read afresh.
    void shippedLessonsAreKeptOwnListsReadAfresh()
    {
        const Catalogue catalogue(appDir_->path(), *lists_);
        QCOMPARE(catalogue.words(QStringLiteral("N3"))->size(), kLesson.size());
        QVERIFY(QFile::remove(appDir_->filePath(QStringLiteral("Data/N3.dat"))));
        QCOMPARE(catalogue.words(QStringLiteral("N3"))->size(), kLesson.size());

        QCOMPARE(spellings(catalogue.words(ownKey_)).size(), 2);
        QVERIFY(lists_->remove(ownKey_));
        QVERIFY(!catalogue.words(ownKey_));
        QCOMPARE(catalogue.title(ownKey_), QString());
        QCOMPARE(catalogue.soundFolders(ownKey_), QStringList());

        // The same title stored again after a removal is a new list under a new key.
        const auto stored = lists_->store(lists_->reserveSlot().name, QStringLiteral("Unit 7"),
                                          QStringLiteral("unit7.csv"), {kList[1]});
        QVERIFY(stored);
        const QString again = stored->id;
        QVERIFY(again != ownKey_);
        QCOMPARE(spellings(catalogue.words(again)), QStringList{"blackboard=黒板"});
    }

    // A shipped lesson that cannot be read is told to the maintainer once,
    // with the reason, however often the record asks for it.
    void anUnreadableLessonIsLoggedOnce()
    {
        const Warnings warnings("wordmill.app");
        const Catalogue catalogue(appDir_->path(), *lists_);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!catalogue.words(QStringLiteral("N4")));
        QCOMPARE(Warnings::caught.size(), 1);
        QVERIFY2(Warnings::caught[0].contains(QStringLiteral("N4.dat")), qPrintable(Warnings::caught[0]));
    }
};

QTEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"

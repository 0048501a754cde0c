// The learner's record: its schema, every fault a file or a folder can have,
// two programs at once, what the screens' reports become, the weak words,
// the tooltips, the window and the spreadsheet files. Each test keeps its
// record in a fresh XDG_DATA_HOME of its own.

#include "app/Catalogue.h"
#include "lists/ListStore.h"
#include "record/Csv.h"
#include "record/RecordStore.h"
#include "record/RunKeeper.h"
#include "record/ui/RecordMenu.h"
#include "record/ui/RecordWindow.h"
#include "record/ui/ScoreChart.h"
#include "record/Summary.h"
#include "record/WeakWords.h"
#include "core/MenuTables.h"
#include "core/Navigator.h"
#include "support/Fakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QFileDialog>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <unistd.h>

namespace {

// A menu window on show, the record's menu on its bar, the lessons as the
// program knows them (the built Data/ and the user's own lists), and the
// keeper of runs opened and waited for.
struct RecordWorld {
    // The members are built in the order they are declared, and the constructor depends on that
    // order: host takes the menu's address, catalogue reads lists, keeper reads catalogue, and
    // records uses both keeper and alerts. If a field moved above the one it uses, its constructor
    // would be handed an object not yet built.
    RecordingAlerts alerts;
    QMainWindow menu;
    FakeHost host{&menu};
    ListStore lists;
    Catalogue catalogue;
    RunKeeper keeper;
    RecordMenu records;

    // The path defaults to defaultRecordPath(), which is read after init() has pointed
    // XDG_DATA_HOME at the test's temporary folder. The keeper is not opened here. Tests call
    // open(), or keeper.open() alone, so a test can report runs while the record is still opening.
    explicit RecordWorld(StoreOptions options = {}, const QString &path = defaultRecordPath())
        : catalogue(QStringLiteral(WORDMILL_BUILD_DIR), lists),
          keeper(catalogue, path, options),
          records(keeper, alerts, QStringLiteral(WORDMILL_BUILD_DIR))
    {
        menu.show();
        // The host handed to addMenu is the one the record's menu and its windows use to start
        // lessons. Tests read what was started from host.started and the mode chosen on the menu
        // from host.mode.
        records.addMenu(*menu.menuBar(), host);
    }
    // Starts opening the record and waits for it. The result only says whether the keeper left the
    // Opening stage within ten seconds, not which stage it reached, so tests check Recording or
    // Off separately.
    bool open()
    {
        keeper.open();
        return waitOpen();
    }
    bool waitOpen()
    {
        // qWaitFor spins the event loop, so an opening that finishes through queued events can
        // complete. Any stage other than Opening ends the wait, whether recording began or the
        // record was turned off.
        const bool opened = QTest::qWaitFor([this] { return keeper.stage() != RunKeeper::Stage::Opening; }, 10000);
        // One more pass of the event loop, so events queued as the stage changed are handled
        // before the caller looks at the keeper, the alerts or the menu.
        QCoreApplication::processEvents();
        return opened;
    }
    // The words of a lesson the build made in Data/.
    std::vector<WordEntry> words(const QString &key) const
    {
        // A key the catalogue does not know gives an empty vector rather than an error. That is
        // why callers check the size, as in n1.size() >= 2, before indexing.
        return catalogue.words(key).value_or(std::vector<WordEntry>());
    }
    // Stores an own list as an import does; its id, empty when it could not be stored.
    QString storeList(const QString &title, const QString &source, const std::vector<WordEntry> &words)
    {
        // Each call reserves a fresh slot, the way an import does. The id of the stored list, not
        // the slot's name, is the key that runs and answers are kept under. A title already stored
        // keeps its earlier id, as aListReadInAgainKeepsOneHistory shows.
        const std::optional<StoredList> stored = lists.store(lists.reserveSlot().name, title, source, words);
        return stored ? stored->id : QString();
    }
    // A whole run kept: started, its answers in order, finished with the score.
    void play(int mode, const LessonState &lesson, const std::vector<std::pair<QString, RunLog::Answer>> &answers,
              std::optional<int> score)
    {
        // The reports must come in this order: answers attach to the run started last, and
        // runFinished closes it. Pass std::nullopt as the score for modes that give none, such as
        // flash cards.
        keeper.runStarted(mode, lesson);
        for (const auto &[spelling, answer] : answers)
            keeper.answered(spelling, answer);
        keeper.runFinished(score);
    }
    // The record window as 記録(&R) makes it, owned by the test.
    std::unique_ptr<RecordWindow> window() { return std::unique_ptr<RecordWindow>(records.makeWindow(host)); }
};

// Every warning logged as wordmill.record while it lives.
class RecordWarnings {
public:
    // The handler that was installed before is saved, and the destructor puts it back. caught is
    // static and is never emptied by this class, so each test clears it right after constructing
    // one.
    RecordWarnings() { previous_ = qInstallMessageHandler(&RecordWarnings::keep); }
    ~RecordWarnings() { qInstallMessageHandler(previous_); }
    // Shared by every instance and kept across tests. It holds only the warnings of the
    // wordmill.record category, in the order they were logged.
    static inline QStringList caught;
    // The warnings that contain text.
    static int count(const QString &text)
    {
        // Matches by substring. A single warning that mentions the text twice still counts once,
        // so count(name) == 1 means exactly one logged warning names it.
        return static_cast<int>(std::count_if(caught.begin(), caught.end(),
                                              [&](const QString &warning) { return warning.contains(text); }));
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // The category pointer may be null, so it is checked before being compared. Only the exact
        // category wordmill.record is kept, and only at warning level.
        if (type == QtWarningMsg && context.category && QByteArray(context.category) == "wordmill.record")
            caught << text;
        // Every message, kept or not, is passed on to the handler that was there before, so the
        // usual test output still appears.
        if (previous_)
            previous_(type, context, text);
    }
    // Static because keep is installed as a plain function pointer, which has no object to reach.
    // Since this one slot is shared, instances are meant to be alive one at a time.
    static inline QtMessageHandler previous_ = nullptr;
};

// Builds a lesson carrying only a key and a title. For built lessons the screens report keys such
// as "N3.dat". reportsBecomeRunsAndAnswers shows the keeper keeps "N3" and the catalogue's
// caption, whatever title was reported.
LessonState lessonNamed(const QString &key, const QString &title = QString())
{
    LessonState lesson;
    lesson.LessonKey = key;
    lesson.LessonTitle = title;
    return lesson;
}

// A fixed UTC instant at the given hour of the given day, noon by default. Day numbers give a
// plain order: day 3 comes before day 5, and at(20, 23) is the "now" that weak-word ranking is
// measured from.
QDateTime at(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0), Qt::UTC);
}

// The table name is joined into the SQL as it stands, so only the tests' own names are passed. If
// the query fails, value(0) is invalid and reads as 0, the same as an empty table.
int count(RecordStore &store, const QString &table)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    query.next();
    return query.value(0).toInt();
}

// The open result is not checked. A file that is absent or cannot be read gives empty bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Reads CSV with Python's csv module, the way a spreadsheet would.
QJsonArray readCsv(const QString &path)
{
    // Python's csv module reads the file as a spreadsheet would. encoding utf-8-sig drops a
    // leading byte order mark, and newline='' keeps line breaks inside quoted cells. The rows are
    // printed as JSON: an array of rows, each an array of strings.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,json,sys; f=open(sys.argv[1], encoding='utf-8-sig', newline=''); "
                                 "print(json.dumps(list(csv.reader(f))))"),
                  path});
    // Waits up to QProcess's default of 30 seconds. If python3 cannot run, or the file is empty,
    // the output is empty or an empty list, and the returned array has no rows. The export tests
    // count on an empty file reading as 0 rows.
    python.waitForFinished();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// A record as the first schema wrote it, with one run and one answer for
// each (lesson_key, lesson_title); the answers of the weak-words run are
// kept under the lesson given as its title's origin.
struct V1Run {
    // The key the run is kept under in the first schema, such as a slot name "L2", a built lesson
    // "N1", or the weak words' key.
    QString key;
    QString title;
    // Stored as the run's score, so the migration can be checked to carry each run's score over
    // unchanged.
    int score = 0;
    QString answerKey;  // empty: the run's own key
};

// Uses a connection of its own, named "v1", inside an inner scope. The QSqlDatabase handle and the
// query go out of scope before removeDatabase is called. Each step is chained with written &&, so
// after the first failure nothing more is run and false is returned.
bool writeVersionOneRecord(const QString &path, const std::vector<V1Run> &runs)
{
    bool written = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        db.setDatabaseName(path);
        written = db.open();
        QSqlQuery query(db);
        // The first schema. Answers cascade on the deletion of their run and carry their own
        // lesson_key, and the file is stamped user_version 1 so opening it runs the later
        // migration steps.
        const char *const schema[] = {
            "CREATE TABLE runs(id INTEGER PRIMARY KEY, mode INTEGER NOT NULL, lesson_key TEXT NOT NULL,"
            " lesson_title TEXT NOT NULL, started_at INTEGER NOT NULL, ended_at INTEGER,"
            " asked INTEGER NOT NULL DEFAULT 0, right_count INTEGER NOT NULL DEFAULT 0, score INTEGER,"
            " outcome INTEGER NOT NULL DEFAULT 0)",
            "CREATE INDEX runs_by_lesson ON runs(lesson_key, mode, started_at)",
            "CREATE TABLE answers(id INTEGER PRIMARY KEY,"
            " run_id INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE, lesson_key TEXT NOT NULL,"
            " spelling TEXT NOT NULL, kind INTEGER NOT NULL, answered_at INTEGER NOT NULL)",
            "CREATE INDEX answers_by_word ON answers(lesson_key, spelling)",
            "CREATE INDEX answers_by_run ON answers(run_id)",
            "PRAGMA user_version=1",
        };
        for (const char *statement : schema)
            written = written && query.exec(QString::fromLatin1(statement));
        // Run i gets day i + 1: it starts at noon and ends at 13:00 that day. In an empty table
        // the ids follow the vector, starting at 1, which the migration check relies on when it
        // computes runId as the index plus one.
        int day = 1;
        for (const V1Run &run : runs) {
            // Every run is written as a word test with one word asked and answered right, and
            // outcome 1. That is the outcome twoProgramsAtOnceBothWriteAndNothingIsLost expects of
            // every closed run.
            query.prepare(
                QStringLiteral("INSERT INTO runs(mode, lesson_key, lesson_title, started_at, ended_at, asked, "
                               "right_count, score, outcome) VALUES(?, ?, ?, ?, ?, 1, 1, ?, 1)"));
            query.addBindValue(ModeCode::Test);
            query.addBindValue(run.key);
            query.addBindValue(run.title);
            query.addBindValue(at(day).toMSecsSinceEpoch());
            query.addBindValue(at(day, 13).toMSecsSinceEpoch());
            query.addBindValue(run.score);
            written = written && query.exec();
            // The new run's id ties its single answer to it.
            const qint64 id = query.lastInsertId().toLongLong();
            query.prepare(QStringLiteral("INSERT INTO answers(run_id, lesson_key, spelling, kind, answered_at) "
                                         "VALUES(?, ?, 'word', 0, ?)"));
            query.addBindValue(id);
            // The answer is filed under the run's own key unless answerKey names another lesson,
            // as the answers of a weak-words run are kept under the lesson each word came from.
            query.addBindValue(run.answerKey.isEmpty() ? run.key : run.answerKey);
            query.addBindValue(at(day).toMSecsSinceEpoch());
            written = written && query.exec();
            ++day;
        }
        db.close();
    }
    // Called only after the handle and query in the scope above are gone, so the connection is no
    // longer in use when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    return written;
}

}  // namespace

class TestRecord : public QObject {
    Q_OBJECT

private:
    // A fresh temporary folder for each test. Replacing the pointer in init() deletes the previous
    // QTemporaryDir, and QTemporaryDir removes its folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> home_;
    // Read afresh each time, because it depends on the XDG_DATA_HOME that init() sets for the
    // current test.
    QString path() const { return defaultRecordPath(); }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Wordmill")); }
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        // Set before any store or world is made, so every record and list of the test lands in its
        // own folder. Processes started with QProcess inherit this environment, so the probes
        // write the same record file as the test reads.
        qputenv("XDG_DATA_HOME", home_->path().toLocal8Bit());
    }

    void schemaIsVersionedAndKeptAcrossOpenings()
    {
        {
            // The second argument differs from the one used at reopening ("a", then "b"), so the
            // two stores never share a name while both are in use.
            RecordStore store(path(), QStringLiteral("a"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            QCOMPARE(store.journalMode(), QStringLiteral("wal"));
            QSqlQuery query(store.database());
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
            QCOMPARE(query.value(0).toInt(), RecordSchema::kVersion);
            // id 0 leaves the choice to startRun. The end time, the score and the last field are
            // empty and the outcome is Open, as for a run just started. The two zeros are the
            // asked and right counts.
            RunRow run{
                0, ModeCode::Test, QStringLiteral("N2"), QStringLiteral("t"), at(1), {}, 0, 0, {}, RunOutcome::Open,
                {}};
            const auto id = store.startRun(run);
            QVERIFY(id);
            QVERIFY(store.addAnswer({*id, QStringLiteral("N2"), QStringLiteral("east"), AnswerKind::Right, at(1)}));
        }
        RecordStore again(path(), QStringLiteral("b"));
        QCOMPARE(again.open(), RecordStore::Opened::Ready);
        QCOMPARE(count(again, QStringLiteral("runs")), 1);
        QCOMPARE(count(again, QStringLiteral("answers")), 1);
    }

    void migratesAFileOfVersionZero()
    {
        // An SQLite file made before any table: version 0, the first step runs.
        {
            // Writes with plain Qt SQL, not RecordStore, so the file holds a table of its own
            // while its user_version is still 0.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("zero"));
            QDir().mkpath(QFileInfo(path()).absolutePath());
            db.setDatabaseName(path());
            QVERIFY(db.open());
            // The foreign table makes the file a real SQLite database that is not empty, yet has
            // none of the record's tables, so migration must start from the very first step.
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE unrelated(x)"));
            db.close();
        }
        // Removed only after the block above has destroyed the handle, so the connection is not in
        // use.
        QSqlDatabase::removeDatabase(QStringLiteral("zero"));
        RecordStore store(path(), QStringLiteral("m"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(count(store, QStringLiteral("runs")), 0);
        QCOMPARE(count(store, QStringLiteral("unrelated")), 0);
    }

    // A record of the first schema kept own lists under their slots' names
    // ("L2"), and a list read in again under its title under a new one, so
    // its history was split. Opened now, every list's rows go over to its
    // id and the split ones join it; nothing else moves, nothing is lost,
    // and foreign keys are on again after the migration.
    void aVersionOneRecordMovesOwnListsToTheirIds_data()
    {
        QTest::addColumn<QString>("key");    // in the version 1 record
        QTest::addColumn<QString>("after");  // "#title": the id of the list of that title
        // Slot L2 is where unit3 sits now, so its runs take unit3's id.
        QTest::newRow("a list's own runs") << "L2"
                                           << "#unit3";
        // No list sits in L1 any more. Its runs carry the title unit3, so they join that list's
        // history under its id.
        QTest::newRow("split by reading it in again") << "L1"
                                                      << "#unit3";
        QTest::newRow("another list") << "L3"
                                      << "#words";
        // Two lists, in slots L5 and L6, share the title "dup". No single id can be chosen, so
        // L4's runs keep their key.
        QTest::newRow("a title two lists share: left") << "L4"
                                                       << "L4";
        // No list has the title "gone", so L7's runs keep their key.
        QTest::newRow("a list since removed: left") << "L7"
                                                    << "L7";
        // Built lessons never move, even though the list in L8 has the same title "Lesson 1".
        QTest::newRow("a lesson of the menu with a list's title") << "N1"
                                                                  << "N1";
        // The weak words' own run is not a list's run, even though the list in L9 bears its title.
        QTest::newRow("the weak words with a list's title") << WeakWords::lessonKey() << WeakWords::lessonKey();
        // Picks the answer of the weak-words run, which the first schema filed under L1. It
        // follows L1's runs to unit3's id.
        QTest::newRow("a weak word's answer from a split list") << "weak:L1"
                                                                << "#unit3";
    }
    void aVersionOneRecordMovesOwnListsToTheirIds()
    {
        QFETCH(QString, key);
        QFETCH(QString, after);
        // The own lists as the program now knows them: an id, then the title, then the slot. L1,
        // L4 and L7 have no entry, so they can only be matched by title or left as they are.
        const std::vector<OwnListKey> lists{
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("unit3"), QStringLiteral("L2")},
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("words"), QStringLiteral("L3")},
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("dup"), QStringLiteral("L5")},
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("dup"), QStringLiteral("L6")},
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("Lesson 1"), QStringLiteral("L8")},
            {QUuid::createUuid().toString(QUuid::WithoutBraces), WeakWords::lessonTitle(), QStringLiteral("L9")},
        };
        const std::vector<V1Run> runs{
            {QStringLiteral("L1"), QStringLiteral("unit3"), 60, {}},
            {QStringLiteral("L2"), QStringLiteral("unit3"), 80, {}},
            {QStringLiteral("L3"), QStringLiteral("words"), 70, {}},
            {QStringLiteral("L4"), QStringLiteral("dup"), 50, {}},
            {QStringLiteral("L7"), QStringLiteral("gone"), 40, {}},
            {QStringLiteral("N1"), QStringLiteral("Lesson 1"), 90, {}},
            {WeakWords::lessonKey(), WeakWords::lessonTitle(), 30, QStringLiteral("L1")},
        };
        // The record is written before the store exists, and setOwnLists is called before open(),
        // because the migration runs while the record opens and needs the lists at that moment.
        QVERIFY(writeVersionOneRecord(path(), runs));

        RecordStore store(path(), QStringLiteral("moved"));
        store.setOwnLists(lists);
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QSqlQuery query(store.database());
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
        QCOMPARE(query.value(0).toInt(), RecordSchema::kVersion);
        // Foreign keys being on after migration is what makes the cascade checked at the end of
        // this test work.
        QVERIFY(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        query.finish();
        QCOMPARE(count(store, QStringLiteral("runs")), static_cast<int>(runs.size()));
        QCOMPARE(count(store, QStringLiteral("answers")), static_cast<int>(runs.size()));

        // Turns a "#title" into the id of the list with that title, or an empty string if there is
        // none. Any other name stands for itself, the key as it was.
        const auto resolved = [&](const QString &name) {
            if (!name.startsWith(u'#'))
                return name;
            for (const OwnListKey &list : lists) {
                if (list.title == name.mid(1))
                    return list.key;
            }
            return QString();
        };
        // Each row of the table is one run, or the weak-words run's answer.
        const bool weakAnswer = key.startsWith(QStringLiteral("weak:"));
        const QString original = weakAnswer ? key.mid(5) : key;
        const auto index = std::find_if(runs.begin(), runs.end(), [&](const V1Run &run) {
            return weakAnswer ? run.answerKey == original : run.key == original;
        });
        QVERIFY(index != runs.end());
        const qint64 runId = std::distance(runs.begin(), index) + 1;
        const std::vector<RunRow> kept = store.runs();
        const auto run = std::find_if(kept.begin(), kept.end(), [&](const RunRow &row) { return row.id == runId; });
        QVERIFY(run != kept.end());
        // Checks the run itself only for rows that are runs. The weak-words run keeps its own key,
        // and every run keeps its title and score.
        if (!weakAnswer) {
            QCOMPARE(run->lessonKey, resolved(after));
            QCOMPARE(run->lessonTitle, index->title);
            QCOMPARE(run->score, std::optional<int>(index->score));
        }
        const std::vector<AnswerRow> answers = store.answers();
        const auto answer =
            std::find_if(answers.begin(), answers.end(), [&](const AnswerRow &row) { return row.runId == runId; });
        QVERIFY(answer != answers.end());
        // When the row is the weak words' own run, its answer belongs to L1 and moves with it, so
        // it is not compared here.
        if (weakAnswer || index->answerKey.isEmpty())
            QCOMPARE(answer->lessonKey, resolved(after));
        // What moved is remembered.
        QVERIFY(query.exec(QStringLiteral("SELECT to_key FROM key_moves WHERE from_key = '%1'").arg(original)));
        // next() finds a row exactly when the key changed. For example, "L2" has a move to unit3's
        // id, while "N1" has none.
        QCOMPARE(query.next(), resolved(after) != original);
        if (resolved(after) != original)
            QCOMPARE(query.value(0).toString(), resolved(after));
        // Deleting a run still takes its answers along.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM runs WHERE id = %1").arg(runId)));
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM answers WHERE run_id = %1").arg(runId))
                && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }

    // The joining happens once, when the record is brought up to date: a
    // list stored later under a title a removed list had does not take its
    // history over.
    void splitHistoriesAreJoinedOnce()
    {
        // The first opening migrates with no own lists known, so L7 stays L7 and the record is
        // stamped with the current version.
        QVERIFY(writeVersionOneRecord(path(), {{QStringLiteral("L7"), QStringLiteral("gone"), 40, {}}}));
        {
            RecordStore store(path(), QStringLiteral("first"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
        }
        RecordStore store(path(), QStringLiteral("again"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A list now has the title "gone", but the record is already up to date, so no joining
        // runs on this second opening.
        store.setOwnLists({{id, QStringLiteral("gone"), QStringLiteral("L8")}});
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.runs().front().lessonKey, QStringLiteral("L7"));
    }

    // The teacher's case end to end: a list replaced before lists had ids
    // ("unit3" in L1, then in L2) showed as two "unit3" rows, each with its
    // own best and last. With the index and the record of then, the program
    // now shows one history under the list's id, and a replace goes on with it.
    void aListReadInAgainKeepsOneHistory()
    {
        // An index in the old form. The list in slot L2 is titled unit3 and has no id. Once the
        // program has read it, the list is found with a UUID as its id.
        const QString lists = ListStore::defaultFolder();
        QVERIFY(QDir().mkpath(lists + QStringLiteral("/L2")));
        QFile index(lists + QStringLiteral("/index.json"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(R"({"next": 3, "lists": [{"key": "L2", "title": "unit3", "source": "unit3.xlsx",
                        "date": "2026-11-02T10:00:00", "words": 1}]})");
        index.close();
        // The two old runs of unit3 in the Test mode, scoring 60 and 80. Once joined, they make a
        // single summary of 2 runs whose best is 80.
        QVERIFY(writeVersionOneRecord(path(), {{QStringLiteral("L1"), QStringLiteral("unit3"), 60, {}},
                                               {QStringLiteral("L2"), QStringLiteral("unit3"), 80, {}}}));

        RecordWorld world;
        QVERIFY(world.open());
        QCOMPARE(world.keeper.stage(), RunKeeper::Stage::Recording);
        const QString id = world.lists.findByTitle(QStringLiteral("unit3"))->id;
        QVERIFY(!QUuid::fromString(id).isNull());
        QCOMPARE(world.keeper.summaries().size(), 1u);
        const LessonSummary &summary = world.keeper.summaries().at({id, ModeCode::Test});
        QCOMPARE(summary.runs, 2);
        QCOMPARE(summary.best->score, 80);

        // Read in again under the same title: the same key, one more run.
        const auto replaced =
            world.lists.store(world.lists.reserveSlot().name, QStringLiteral("unit3"), QStringLiteral("unit3.xlsx"),
                              {{QStringLiteral("犬"), QStringLiteral("dog")}});
        QVERIFY(replaced);
        QCOMPARE(replaced->id, id);
        // The run is reported under the id. With the two joined runs this makes 3 in one summary,
        // and the tooltip shows the new score of 90.
        world.keeper.runStarted(ModeCode::Test, lessonNamed(id, QStringLiteral("unit3")));
        world.keeper.runFinished(90);
        world.keeper.flush();
        QCOMPARE(world.keeper.summaries().size(), 1u);
        QCOMPARE(world.keeper.summaries().at({id, ModeCode::Test}).runs, 3);
        QVERIFY2(world.keeper.toolTip(id, ModeCode::Test).contains(QStringLiteral("90")),
                 qPrintable(world.keeper.toolTip(id, ModeCode::Test)));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("movedAside");
        QTest::addColumn<QString>("notice");
        // Damaged content is moved aside, a fresh record is made in its place, and the learner is
        // told once.
        QTest::newRow("random bytes") << "random" << int(RunKeeper::Stage::Recording) << true << "壊れていた";
        QTest::newRow("cut in half") << "half" << int(RunKeeper::Stage::Recording) << true << "壊れていた";
        // A record of a newer schema is neither changed nor moved. Recording stays off.
        QTest::newRow("newer version") << "newer" << int(RunKeeper::Stage::Off) << false << "新しい版";
        // A file of zero bytes is taken as a new record: no notice, and nothing is moved aside.
        QTest::newRow("empty file") << "empty" << int(RunKeeper::Stage::Recording) << false << "";
    }

    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(int, stage);
        QFETCH(bool, movedAside);
        QFETCH(QString, notice);
        QDir().mkpath(QFileInfo(path()).absolutePath());
        if (fault == QStringLiteral("random")) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 64 KiB from a generator seeded with 7, so every run of the test writes the same
            // bytes. fillRange counts in 32-bit words: 16384 of them.
            QByteArray bytes(64 * 1024, '\0');
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            file.write(bytes);
        } else if (fault == QStringLiteral("half") || fault == QStringLiteral("newer")) {
            {
                RecordStore store(path(), QStringLiteral("fill"));
                QCOMPARE(store.open(), RecordStore::Opened::Ready);
                // 300 runs of 10 answers each, 3000 answers in all. That spans enough pages that
                // cutting the file in half leaves a damaged database rather than an empty one.
                for (int i = 0; i < 300; ++i) {
                    const auto id = store.startRun({0,
                                                    ModeCode::Quiz,
                                                    QStringLiteral("N1"),
                                                    QStringLiteral("x"),
                                                    at(1),
                                                    {},
                                                    0,
                                                    0,
                                                    {},
                                                    RunOutcome::Open,
                                                    {}});
                    for (int a = 0; a < 10; ++a)
                        store.addAnswer(
                            {*id, QStringLiteral("N1"), QStringLiteral("word%1").arg(a), AnswerKind::Wrong, at(1)});
                }
                QSqlQuery query(store.database());
                // A TRUNCATE checkpoint copies the write-ahead log into the main file and empties
                // the log. After it, the main file alone holds the data, before it is cut or its
                // version is raised.
                QVERIFY(query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
                query.finish();
                if (fault == QStringLiteral("newer"))
                    QVERIFY(query.exec(QStringLiteral("PRAGMA user_version=%1").arg(RecordSchema::kVersion + 1)));
            }
            if (fault == QStringLiteral("half")) {
                QFile file(path());
                // Halves the main file in place, cutting the database off partway through its
                // pages.
                QVERIFY(file.resize(file.size() / 2));
            }
        } else {
            // Opening for writing makes the file, or empties it, leaving zero bytes.
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Kept to compare with the copy moved aside and, for the newer version, with the file left
        // where it was.
        const QByteArray before = fileBytes(path());

        RecordWorld world;
        QVERIFY(world.open());
        QCOMPARE(int(world.keeper.stage()), stage);
        // The notice may come after the stage has changed, so the count is retried until it
        // matches. An empty notice means no alert at all.
        QTRY_COMPARE(world.alerts.messages.size(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty())
            QVERIFY(world.alerts.messages[0].contains(notice));

        const QStringList aside = QFileInfo(path()).dir().entryList({QStringLiteral("record-damaged-*.sqlite")});
        QCOMPARE(aside.size(), movedAside ? 1 : 0);
        if (movedAside)  // never deleted: the old bytes are all there
            QCOMPARE(fileBytes(QFileInfo(path()).dir().filePath(aside[0])), before);
        if (fault == QStringLiteral("newer"))
            QCOMPARE(fileBytes(path()), before);

        // A run goes on as ever; it is kept whenever the record is writable.
        world.keeper.runStarted(ModeCode::Quiz, lessonNamed(QStringLiteral("N1.dat")));
        world.keeper.answered(QStringLiteral("word"), RunLog::Answer::Right);
        world.keeper.runFinished(100);
        world.keeper.flush();
        // Only a record that is being written can hold the new run. Exactly one run proves the
        // fresh file kept none of the damaged content.
        if (stage == int(RunKeeper::Stage::Recording)) {
            RecordStore check(path(), QStringLiteral("check"));
            QCOMPARE(check.open(), RecordStore::Opened::Ready);
            QCOMPARE(count(check, QStringLiteral("runs")), 1);
        }
    }

    void aFullDiskWarnsOnceAndTheExercisesGoOn()
    {
        {
            RecordStore store(path(), QStringLiteral("size"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
        }
        // The record is made first at its normal size. Reopened with a limit of 8 pages (the first
        // field of StoreOptions, maxPageCount), the 40 runs of 30 long answers below cannot fit.
        RecordWorld world(StoreOptions{8});  // a few pages past the empty schema
        QVERIFY(world.open());
        for (int run = 0; run < 40; ++run) {
            world.keeper.runStarted(ModeCode::Test, lessonNamed(QStringLiteral("N5.dat")));
            for (int i = 0; i < 30; ++i)
                world.keeper.answered(QStringLiteral("a rather long spelling number %1").arg(i), RunLog::Answer::Wrong);
            world.keeper.runFinished(0);
        }
        world.keeper.flush();
        QTRY_COMPARE(world.alerts.messages.size(), 1);
        QVERIFY(world.alerts.messages[0].contains(QStringLiteral("保存できません")));
        // Gives any further alerts time to arrive, so the count of one proves that later writes
        // which also fail stay quiet.
        QTest::qWait(50);
        QCOMPARE(world.alerts.messages.size(), 1);
    }

    void aReadOnlyFolderWarnsOnceAndDoesNotStop_data()
    {
        QTest::addColumn<bool>("recordThere");
        QTest::newRow("no record yet") << false;
        QTest::newRow("a record already there") << true;
    }

    void aReadOnlyFolderWarnsOnceAndDoesNotStop()
    {
        QFETCH(bool, recordThere);
        if (recordThere) {
            RecordStore store(path(), QStringLiteral("ro"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
        }
        QDir().mkpath(QFileInfo(path()).absolutePath());
        // Root writes anywhere: the probe runs as nobody, for whom the folder
        // (root's, 0755) is read-only; as another user the folder is made 0555.
        QStringList program{QStringLiteral(RECORD_PROBE), QStringLiteral("3"), QStringLiteral("5"),
                            QStringLiteral("window")};
        // The home folder is left readable and searchable by other users, but not writable by
        // them, so the lowered user can reach the record's folder yet make nothing in the home
        // folder.
        QFile::setPermissions(home_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // Root ignores file permissions, so the probe is started as user and group 65534 with no
        // extra groups. The record's folder, made by root, is then read-only to it.
        if (::geteuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("setpriv is needed to write as a user other than root");
            program =
                QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--")}
                + program;
        } else {
            // As an ordinary user, the record's folder itself loses write permission for its
            // owner.
            QFile::setPermissions(QFileInfo(path()).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QProcess probe;
        // takeFirst removes the program's name, so only its arguments remain in program.
        probe.start(program.takeFirst(), program);
        QVERIFY(probe.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(output.contains(QStringLiteral("notices=1")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("保存できません")), qPrintable(output));
        // The maintainer reads why, once: not once for every answer refused,
        // nor each step that failed for the same reason.
        const QStringList warnings = output.split(QLatin1Char('\n')).filter(QStringLiteral("warning: "));
        // Among all the warnings, exactly one says the record cannot be written, and it carries
        // SQLite's reason: a read-only database, or one that cannot be opened.
        const QStringList cannot = warnings.filter(QStringLiteral("cannot be written"));
        QVERIFY2(cannot.size() == 1, qPrintable(output));
        QVERIFY2(cannot[0].contains(QStringLiteral("readonly")) || cannot[0].contains(QStringLiteral("unable to open")),
                 qPrintable(output));
        // No warning line appears twice: the same failure is not logged again at each step.
        QVERIFY2(QSet<QString>(warnings.begin(), warnings.end()).size() == warnings.size(), qPrintable(output));
        if (recordThere) {
            // The record is there to read: the window opens and says on a
            // line of its own that it cannot be written, and why.
            QVERIFY2(output.contains(QStringLiteral("problem: 学習の記録を保存できません。")), qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("書き込めない場所です")), qPrintable(output));
        } else {
            // Nothing to show: the menu says so instead of opening the window.
            QVERIFY2(output.contains(QStringLiteral("no window")), qPrintable(output));
        }
    }

    void twoProgramsAtOnceBothWriteAndNothingIsLost()
    {
        {
            // Makes the record before the probes start, so both open a file that already has its
            // schema.
            RecordStore store(path(), QStringLiteral("two"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
        }
        QProcess first, second;
        // Each probe keeps 40 runs of 20 answers. Together they make 80 runs and 1600 answers, the
        // totals checked below.
        const QStringList args{QStringLiteral("40"), QStringLiteral("20")};
        first.start(QStringLiteral(RECORD_PROBE), args);
        second.start(QStringLiteral(RECORD_PROBE), args);
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        for (QProcess *probe : {&first, &second})
            QVERIFY2(probe->readAllStandardOutput().contains("stage=2 notices=0"), "a probe could not keep its runs");
        RecordStore store(path(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(count(store, QStringLiteral("runs")), 80);
        QCOMPARE(count(store, QStringLiteral("answers")), 1600);
        QSqlQuery open(store.database());
        // Every run counted must carry outcome 1. A run still open, or one closed any other way,
        // would make the count non-zero.
        QVERIFY(open.exec(QStringLiteral("SELECT COUNT(*) FROM runs WHERE outcome != 1")) && open.next());
        QCOMPARE(open.value(0).toInt(), 0);
    }

    // A program killed with a run under way leaves it open; a record opened
    // while that program still runs leaves it so; the next start after the
    // kill closes it at its last answer, its words counted, so that its end
    // is kept and waits for the school's server. A run from before runs
    // named their program is closed too.
    void aRunLeftOpenByAKilledProgramIsClosedAtTheNextStart()
    {
        QProcess killed;
        // With "hold" the probe prints "holding" and then waits with a run open. It keeps a
        // finished run as well, so the N1 quiz has two runs in all.
        killed.start(QStringLiteral(RECORD_PROBE), {QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("hold")});
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                said += killed.readAllStandardOutput();
                return said.contains("holding");
            },
            30000));
        // Returns -1 when the query fails, which tells it apart from a real count of 0.
        const auto scalar = [](RecordStore &store, const QString &sql) {
            QSqlQuery query(store.database());
            return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
        };
        {
            RecordStore meanwhile(path(), QStringLiteral("meanwhile"));
            QCOMPARE(meanwhile.open(), RecordStore::Opened::Ready);
            // The held run is the only one not ended. A record opened by another program in the
            // meantime leaves it open.
            QCOMPARE(scalar(meanwhile, QStringLiteral("SELECT COUNT(*) FROM runs WHERE ended_at IS NULL")), 1);
            // As an older program would have left it.
            const auto id = meanwhile.startRun({0,
                                                ModeCode::Test,
                                                QStringLiteral("N2"),
                                                QStringLiteral("t"),
                                                at(1),
                                                {},
                                                0,
                                                0,
                                                {},
                                                RunOutcome::Open,
                                                {}});
            QVERIFY(id);
            QVERIFY(
                meanwhile.addAnswer({*id, QStringLiteral("N2"), QStringLiteral("east"), AnswerKind::Right, at(1, 13)}));
            QSqlQuery query(meanwhile.database());
            // An empty session marks the run as one an older program would have left, naming no
            // program.
            QVERIFY(query.exec(QStringLiteral("UPDATE runs SET session = NULL WHERE id = %1").arg(*id)));
        }
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        // After the kill, one lock file remains: the killed probe's. The store opened meanwhile
        // was closed when its block ended.
        QCOMPARE(QDir(QFileInfo(path()).dir().filePath(QStringLiteral("record.sessions")))
                     .entryList({QStringLiteral("*.lock")}, QDir::Files)
                     .size(),
                 1);

        RecordWorld world;
        QVERIFY(world.open());
        // Both N1 quiz runs count. The last one's 6 asked and 3 right come from the held run,
        // closed at this start; last->score is 50.
        const LessonSummary &quiz = world.keeper.summaries().at({QStringLiteral("N1"), ModeCode::Quiz});
        QCOMPARE(quiz.runs, 2);
        QCOMPARE(quiz.lastAsked, 6);
        QCOMPARE(quiz.lastRight, 3);
        QCOMPARE(quiz.last->score, 50);

        RecordStore store(path(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        std::vector<RunRow> runs = store.runs();
        QCOMPARE(runs.size(), 3u);
        std::sort(runs.begin(), runs.end(), [](const RunRow &a, const RunRow &b) { return a.id < b.id; });
        QCOMPARE(runs[0].outcome, RunOutcome::Finished);
        QCOMPARE(runs[1].outcome, RunOutcome::Stopped);
        QCOMPARE(runs[1].asked, 6);
        QCOMPARE(runs[1].right, 3);
        // A closed run gets no score. It is stopped, not finished.
        QCOMPARE(runs[1].score, std::nullopt);
        QDateTime lastAnswer;
        for (const AnswerRow &answer : store.answers())
            if (answer.runId == runs[1].id)
                lastAnswer = std::max(lastAnswer, answer.at);
        // The run's end is the time of its latest answer, found as the maximum over the answers
        // kept for it.
        QCOMPARE(runs[1].endedAt, lastAnswer);
        QCOMPARE(runs[2].outcome, RunOutcome::Stopped);
        // The session-less run ends at its only answer, at 13:00 on day 1, with 1 right.
        QCOMPARE(runs[2].endedAt, at(1, 13));
        QCOMPARE(runs[2].right, 1);
        // All three ended runs still have end_sent 0, so each end waits to be sent.
        QCOMPARE(scalar(store, QStringLiteral("SELECT COUNT(*) FROM runs WHERE end_sent = 0 AND ended_at IS NOT NULL")),
                 3);
        // The killed program's session file went with its run; the two
        // records open now hold one each.
        QCOMPARE(QDir(store.sessionFolder()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 2);
    }

    void reportsBecomeRunsAndAnswers()
    {
        RecordWorld world;
        world.keeper.open();
        // Reported while the record is still opening: waits in the queue, kept all the same.
        world.keeper.runStarted(ModeCode::Quiz,
                                lessonNamed(QStringLiteral("N3.dat"), QStringLiteral("Ｌｅｓｓｏｎ ３")));
        world.keeper.answered(QStringLiteral("dog"), RunLog::Answer::Right);
        world.keeper.answered(QStringLiteral("cat"), RunLog::Answer::Wrong);
        QVERIFY(world.waitOpen());
        world.keeper.runFinished(50);
        world.keeper.runStarted(ModeCode::Practice,
                                lessonNamed(QStringLiteral("my-list"), QStringLiteral("教科書 Unit 1")));
        world.keeper.answered(QStringLiteral("desk"), RunLog::Answer::Copied);
        world.keeper.answered(QStringLiteral("desk"), RunLog::Answer::Right);
        world.keeper.runLeft(RunLog::Leave::CloseBox);
        world.keeper.runLeft(RunLog::Leave::End);  // nothing open: nothing kept
        world.keeper.flush();

        RecordStore store(path(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        const std::vector<RunRow> runs = store.runs();
        QCOMPARE(runs.size(), 2u);
        // The reported key "N3.dat" is kept as "N3", and the title comes from the catalogue, not
        // the full-width title that was reported.
        QCOMPARE(runs[0].lessonKey, QStringLiteral("N3"));
        QCOMPARE(runs[0].lessonTitle, lessonByKey(QStringLiteral("N3"))->caption);
        QCOMPARE(runs[0].asked, 2);
        QCOMPARE(runs[0].right, 1);
        QCOMPARE(runs[0].score, std::optional<int>(50));
        QCOMPARE(runs[0].outcome, RunOutcome::Finished);
        QCOMPARE(runs[1].lessonKey, QStringLiteral("my-list"));
        QCOMPARE(runs[1].lessonTitle, QStringLiteral("教科書 Unit 1"));
        // The copied answer does not count as right: of the two answers to "desk", only the second
        // counts, so right is 1.
        QCOMPARE(runs[1].right, 1);
        QCOMPARE(runs[1].score, std::nullopt);
        // The run left by the close box has no score and keeps the way it was left as its outcome.
        QCOMPARE(runs[1].outcome, RunOutcome::CloseBox);
        const std::vector<AnswerRow> answers = store.answers();
        // dog and cat in the first run, then the copied and the right answer to "desk". The copied
        // one is the third answer kept.
        QCOMPARE(answers.size(), 4u);
        QCOMPARE(answers[0].lessonKey, QStringLiteral("N3"));
        QCOMPARE(answers[2].kind, AnswerKind::Copied);
        // One finished run of 50 is both best and last, each dated by its start.
        QCOMPARE(world.records.lessonToolTip(QStringLiteral("N3"), ModeCode::Quiz),
                 QStringLiteral("最高 50点（%1）\n前回 50点（%1）").arg(recordDate(runs[0].startedAt)));
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("runs");  // "score@day" or "-@day" for no score, comma-separated
        QTest::addColumn<QString>("text");
        const QString d3 = recordDate(at(3)), d5 = recordDate(at(5)), d9 = recordDate(at(9));
        QTest::newRow("never tried") << int(ModeCode::Test) << ""
                                     << "未学習";
        QTest::newRow("best earlier than last")
            << int(ModeCode::Test) << "90@3,70@5" << QStringLiteral("最高 90点（%1）\n前回 70点（%2）").arg(d3, d5);
        // Both runs score 80; the best keeps the first, day 3, while last moves on to day 5.
        QTest::newRow("a tie keeps the first date")
            << int(ModeCode::Quiz) << "80@3,80@5" << QStringLiteral("最高 80点（%1）\n前回 80点（%2）").arg(d3, d5);
        // The run of day 9 has no score, so neither best nor last moves from day 3's 60.
        QTest::newRow("a left run moves no score")
            << int(ModeCode::Game) << "60@3,-@9" << QStringLiteral("最高 60点（%1）\n前回 60点（%1）").arg(d3);
        QTest::newRow("only left runs") << int(ModeCode::Game) << "-@9"
                                        << QStringLiteral("前回 %1（最後まで終えた回はまだありません）").arg(d9);
        // Practice shows the last date and the right count, 7, of the run built below.
        QTest::newRow("practice: last date, recalled")
            << int(ModeCode::Practice) << "-@3,-@5" << QStringLiteral("前回 %1　思い出せた単語 7語").arg(d5);
        // Flash cards show the latest day, 9, though it comes first in the list, and the asked
        // count, 10, as cards seen.
        QTest::newRow("flash cards: last date, cards seen")
            << int(ModeCode::Flash) << "-@9,-@3" << QStringLiteral("前回 %1　見た語 10語").arg(d9);
        // Listening ranks by score like the test: 60 on day 5 is both best and last.
        QTest::newRow("by ear: scores as the test's")
            << int(ModeCode::Listen) << "40@3,60@5" << QStringLiteral("最高 60点（%1）\n前回 60点（%1）").arg(d5);
    }

    void toolTips()
    {
        QFETCH(int, mode);
        QFETCH(QString, runs);
        QFETCH(QString, text);
        std::vector<RunRow> rows;
        for (const QString &run : runs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = run.split(QLatin1Char('@'));
            // Every run is finished, with 10 asked and 7 right, the numbers the practice and
            // flash-card tooltips show.
            RunRow row{0, mode, QStringLiteral("N1"), QString(), at(parts[1].toInt()), {}, 10,
                       7, {},   RunOutcome::Finished, {}};
            if (parts[0] != QStringLiteral("-"))
                row.score = parts[0].toInt();
            rows.push_back(row);
        }
        const Summaries summaries = summarise(rows);
        const auto it = summaries.find({QStringLiteral("N1"), mode});
        // When no run has that lesson and mode, toolTipText receives a null summary and gives the
        // untried text.
        QCOMPARE(toolTipText(it == summaries.end() ? nullptr : &it->second, mode), text);
    }

    void toolTipsNameTheOtherModesStudied_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("runs");  // "lesson:mode@day", comma-separated
        QTest::addColumn<QString>("text");
        const QString d3 = recordDate(at(3)), d9 = recordDate(at(9));
        const int quiz = ModeCode::Quiz, game = ModeCode::Game, flash = ModeCode::Flash;
        const int practice = ModeCode::Practice;
        QTest::newRow("nothing studied") << int(ModeCode::Test) << "" << QStringLiteral("未学習");
        // Game was played first, but the quiz is named first, because the names follow the menu's
        // order, not the order of play. Two runs of the same mode name it once.
        QTest::newRow("only other modes, named in the menu's order")
            << int(ModeCode::Test) << QStringLiteral("N1:%1@3,N1:%2@5,N1:%1@9").arg(game).arg(quiz)
            << QStringLiteral("未学習\nほかのモードで学習済み：虫食い、間違い探し");
        QTest::newRow("the chosen mode and another")
            << flash << QStringLiteral("N1:%1@9,N1:%2@3").arg(flash).arg(practice)
            << QStringLiteral("前回 %1　見た語 10語\nほかのモードで学習済み：単語の練習").arg(d9);
        QTest::newRow("only the chosen mode") << quiz << QStringLiteral("N1:%1@3").arg(quiz)
                                              << QStringLiteral("最高 50点（%1）\n前回 50点（%1）").arg(d3);
        // Spelling and listening are kept apart: each names the other.
        QTest::newRow("the test chosen, only heard")
            << int(ModeCode::Test) << QStringLiteral("N1:%1@3").arg(ModeCode::Listen)
            << QStringLiteral("未学習\nほかのモードで学習済み：聞き取り");
        // With listening chosen, the tooltip begins with the mode's name, and the word test is
        // named as studied.
        QTest::newRow("by ear chosen, only spelt")
            << int(ModeCode::Listen) << QStringLiteral("N1:%1@3").arg(ModeCode::Test)
            << QStringLiteral("聞き取り：未学習\nほかのモードで学習済み：単語のテスト");
        // N12 shares the prefix "N1", but only the exact key counts, so nothing is studied for N1.
        QTest::newRow("another lesson's runs")
            << quiz << QStringLiteral("N2:%1@3,N12:%2@3").arg(game).arg(quiz) << QStringLiteral("未学習");
    }

    void toolTipsNameTheOtherModesStudied()
    {
        QFETCH(int, mode);
        QFETCH(QString, runs);
        QFETCH(QString, text);
        std::vector<RunRow> rows;
        for (const QString &run : runs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = run.split(QRegularExpression(QStringLiteral("[:@]")));
            const int runMode = parts[1].toInt();
            RunRow row{0, runMode, parts[0], QString(), at(parts[2].toInt()), {}, 10, 7, {}, RunOutcome::Finished, {}};
            // Scored modes get 50. Flash cards and practice get no score, as the keeper keeps
            // them.
            if (runMode != ModeCode::Flash && runMode != ModeCode::Practice)
                row.score = 50;
            rows.push_back(row);
        }
        QCOMPARE(lessonToolTipText(summarise(rows), QStringLiteral("N1"), mode), text);
    }

    void noToolTipWhileTheRecordIsOpening()
    {
        RecordWorld world;
        // An empty tooltip while opening, rather than the untried text, which would not yet be
        // true.
        QCOMPARE(world.records.lessonToolTip(QStringLiteral("N1"), ModeCode::Test), QString());
        QVERIFY(world.open());
        QCOMPARE(world.records.lessonToolTip(QStringLiteral("N1"), ModeCode::Test), QStringLiteral("未学習"));
    }

    void weakWordsRanking_data()
    {
        QTest::addColumn<QStringList>("histories");  // "word: x@day o@day ..." (x wrong, o right)
        QTest::addColumn<QStringList>("ranked");
        // One mistake against two, both on day 20: more mistakes rank higher.
        QTest::newRow("more mistakes first") << QStringList{"a: x@20", "b: x@20 x@20"} << QStringList{"b", "a"};
        QTest::newRow("a recent mistake outweighs an old one")
            << QStringList{"old: x@1", "new: x@20"} << QStringList{"new", "old"};
        // Two mistakes on day 10 outweigh one on day 20, measured from the last hour of day 20.
        QTest::newRow("two old mistakes outweigh one recent")
            << QStringList{"old: x@10 x@10", "new: x@20"} << QStringList{"old", "new"};
        QTest::newRow("a later right answer weighs against")
            << QStringList{"fixed: x@20 o@20", "open: x@20"} << QStringList{"open", "fixed"};
        // Two right answers after the mistake take "learned" out of the ranking altogether.
        QTest::newRow("two right answers after a mistake clear it")
            << QStringList{"learned: x@20 o@20 o@20", "open: x@20"} << QStringList{"open"};
        // The three right answers come before the only mistake, so "slipped" stays ranked, just
        // behind the newer mistake.
        QTest::newRow("right answers before the first mistake excuse nothing")
            << QStringList{"slipped: o@1 o@2 o@3 x@19", "open: x@20"} << QStringList{"open", "slipped"};
        QTest::newRow("never wrong is never weak") << QStringList{"easy: o@20 o@20"} << QStringList{};
    }

    void weakWordsRanking()
    {
        QFETCH(QStringList, histories);
        QFETCH(QStringList, ranked);
        std::vector<WeakWords::History> input;
        for (const QString &line : histories) {
            const QStringList parts = line.split(QStringLiteral(": "));
            WeakWords::History history{QStringLiteral("N1"), parts[0], {}};
            int order = 0;
            for (const QString &answer : parts[1].split(QLatin1Char(' '))) {
                const QStringList bits = answer.split(QLatin1Char('@'));
                // Each answer is one second after the previous one, so answers on the same day
                // keep their written order.
                history.answers.push_back({at(bits[1].toInt()).addSecs(order++), bits[0] == QStringLiteral("o")});
            }
            input.push_back(history);
        }
        QStringList order;
        // Ranking is measured from 23:00 on day 20, after every answer above.
        for (const WeakWords::Ranked &word : WeakWords::rank(input, at(20, 23)))
            order << word.spelling;
        QCOMPARE(order, ranked);
    }

    void composedLessonOfWeakWords()
    {
        // Weakest first; meanings as the lessons now give them.
        const std::map<std::pair<QString, QString>, QString> meanings{
            {{"N1", "big"}, "大きい"},         {{"N2", "big"}, "大きい、偉い"},  // the same spelling in another lesson
            {{"N1", "large"}, "大きい、広い"},                        // shares 大きい with the weaker "big"
            {{"N1", "small"}, "小さい"},       {{"N3", "gone"}, ""},  // no longer in its lesson: see below
        };
        std::vector<WeakWords::Ranked> ranked;
        // Already in weakest-first order. The list is built in that order, and compose keeps it.
        for (const auto &[key, spelling] :
             {std::pair{"N1", "big"}, {"N2", "big"}, {"N1", "large"}, {"N3", "vanished"}, {"N1", "small"}})
            ranked.push_back({key, spelling, 1.0, 1, 0, at(1)});
        // A word whose meaning is not found gives nullopt and is left out, as N3 "vanished" is
        // here.
        const WeakWords::Composed lesson = WeakWords::compose(ranked, [&](const QString &key, const QString &spelling) {
            const auto it = meanings.find({key, spelling});
            return it == meanings.end() ? std::optional<QString>() : std::optional(it->second);
        });
        // N2 big repeats a spelling already taken, N1 large shares the meaning 大きい with the weaker
        // big, and vanished has no meaning. Only big and small remain.
        QCOMPARE(lesson.words.size(), 2u);
        QCOMPARE(lesson.words[0].Spelling, QStringLiteral("big"));
        QCOMPARE(lesson.words[0].Meaning, QStringLiteral("大きい"));
        QCOMPARE(lesson.words[1].Spelling, QStringLiteral("small"));
        // One origin for each word kept, in the same order: both from N1.
        QCOMPARE(lesson.origins, (std::vector<QString>{"N1", "N1"}));

        std::vector<WeakWords::Ranked> many;
        // 75 weak words, more than a composed lesson holds. The lesson is cut to kLessonWords.
        for (int i = 0; i < 75; ++i)
            many.push_back({QStringLiteral("N1"), QStringLiteral("w%1").arg(i), 1.0, 1, 0, at(1)});
        const auto full = WeakWords::compose(many, [](const QString &, const QString &spelling) {
            return std::optional(QStringLiteral("意味") + spelling);
        });
        QCOMPARE(int(full.words.size()), WeakWords::kLessonWords);
    }

    void weakWordsLessonStartsInTheChosenModeAndKeepsOrigins()
    {
        RecordWorld world;  // meanings from the built lessons in Data/
        QVERIFY(world.open());
        const std::vector<WordEntry> n1 = world.words(QStringLiteral("N1"));
        QVERIFY(n1.size() >= 2);
        // The first word is answered wrong and the second right, so only the first is weak.
        world.play(ModeCode::Test, lessonNamed(QStringLiteral("N1.dat")),
                   {{n1[0].Spelling, RunLog::Answer::Wrong}, {n1[1].Spelling, RunLog::Answer::Right}}, 50);
        world.keeper.flush();

        const auto window = world.window();
        // Starts the lesson through the world's host, which keeps what it was asked to start.
        window->practise();
        QCOMPARE(world.host.started.size(), 1u);
        QCOMPARE(world.host.started[0].key, WeakWords::lessonKey());
        QCOMPARE(world.host.started[0].title, QStringLiteral("苦手な単語"));
        QCOMPARE(world.host.started[0].words.size(), 1u);
        QCOMPARE(world.host.started[0].words[0].Spelling, n1[0].Spelling);
        // The meaning comes from N1's words in the catalogue.
        QCOMPARE(world.host.started[0].words[0].Meaning, n1[0].Meaning);

        // Its run is its own; its answers count for the word's own lesson.
        world.play(ModeCode::Game, lessonNamed(WeakWords::lessonKey(), WeakWords::lessonTitle()),
                   {{n1[0].Spelling, RunLog::Answer::Right}}, 100);
        world.keeper.flush();
        RecordStore store(path(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.runs().back().lessonKey, WeakWords::lessonKey());
        QCOMPARE(store.answers().back().lessonKey, QStringLiteral("N1"));
        // The weak-words run is no game run of N1, which was studied as a test only.
        QCOMPARE(world.records.lessonToolTip(QStringLiteral("N1"), ModeCode::Game),
                 QStringLiteral("未学習\nほかのモードで学習済み：単語のテスト"));
    }

    // A run by ear is a mode of its own beside the word test: its own
    // columns, chart and CSV name, and its wrong answers feed the weak words.
    void aRunByEarIsKeptApartFromTheTest()
    {
        RecordWorld world;
        QVERIFY(world.open());
        const std::vector<WordEntry> n1 = world.words(QStringLiteral("N1"));
        QVERIFY(n1.size() >= 2);
        world.play(ModeCode::Test, lessonNamed(QStringLiteral("N1.dat")),
                   {{n1[0].Spelling, RunLog::Answer::Right}, {n1[1].Spelling, RunLog::Answer::Right}}, 100);
        world.play(ModeCode::Listen, lessonNamed(QStringLiteral("N1.dat")),
                   {{n1[0].Spelling, RunLog::Answer::Right}, {n1[1].Spelling, RunLog::Answer::Wrong}}, 50);
        world.keeper.flush();

        // Read after the two runs are kept, since the window's tables and chart are drawn from the
        // record when it is made.
        const auto window = world.window();
        // Columns: lesson, then best, last, runs per mode; by ear last.
        const int testColumn = 1 + 3 * 4, byEarColumn = 1 + 3 * 5;
        QCOMPARE(window->lessonTable->columnCount(), byEarColumn + 3);
        QCOMPARE(window->lessonTable->item(0, testColumn)->data(Qt::DisplayRole).toInt(), 100);
        QCOMPARE(window->lessonTable->item(0, byEarColumn)->data(Qt::DisplayRole).toInt(), 50);
        // Two columns after its best is its run count: listening has 1 run.
        QCOMPARE(window->lessonTable->item(0, byEarColumn + 2)->data(Qt::DisplayRole).toInt(), 1);
        QVERIFY(window->lessonTable->horizontalHeaderItem(byEarColumn)
                    ->data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith(QStringLiteral("聞き取り")));
        // Chosen by the data behind each entry, a lesson key or a mode code, not by the text
        // shown.
        window->lessonChoice->setCurrentIndex(window->lessonChoice->findData(QStringLiteral("N1")));
        window->modeChoice->setCurrentIndex(window->modeChoice->findData(int(ModeCode::Listen)));
        QCOMPARE(window->modeChoice->currentText(), QStringLiteral("聞き取り"));
        const QString description = window->chartDescription();
        QVERIFY2(description.contains(QStringLiteral("、聞き取り：1回。")), qPrintable(description));
        QVERIFY(description.endsWith(QStringLiteral(" 50点")));

        const QString file = home_->filePath(QStringLiteral("聞き取り.csv"));
        // The second argument is false, so only the runs file is written.
        QVERIFY(window->exportTo(file, false));
        const QJsonArray runs = readCsv(file);
        // A header row and one row for each run, in the order played: the listening run is the
        // third row.
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[2].toArray()[3].toString(), QStringLiteral("聞き取り"));

        // The word missed by ear is the one weak word.
        window->practise();
        QCOMPARE(world.host.started.size(), 1u);
        QCOMPARE(world.host.started[0].words.size(), 1u);
        QCOMPARE(world.host.started[0].words[0].Spelling, n1[1].Spelling);
        QCOMPARE(world.records.lessonToolTip(QStringLiteral("N1"), ModeCode::Listen),
                 QStringLiteral("聞き取り：最高 50点（%1）\n前回 50点（%1）\nほかのモードで学習済み：単語のテスト")
                     .arg(recordDate(QDateTime::currentDateTime())));
    }

    // An own list's words are read from where the program keeps lists: its
    // meanings show, its weak words join the lesson of weak words with the
    // list's own recordings, and a list removed meanwhile is read afresh,
    // not remembered.
    void ownListWordsJoinTheWeakWords()
    {
        RecordWorld world;
        QVERIFY(world.open());
        // Each pair is a meaning, then a spelling, as meaningOf shows below.
        const QString key = world.storeList(QStringLiteral("Unit 7"), QStringLiteral("unit7.csv"),
                                            {{QStringLiteral("教科書"), QStringLiteral("textbook")},
                                             {QStringLiteral("黒板"), QStringLiteral("blackboard")}});
        QVERIFY(!key.isEmpty());
        world.play(ModeCode::Quiz, lessonNamed(key, QStringLiteral("Unit 7")),
                   {{QStringLiteral("blackboard"), RunLog::Answer::Wrong}}, 0);
        world.keeper.flush();
        // The meaning is read from the list where the program keeps it.
        QCOMPARE(world.keeper.meaningOf(key, QStringLiteral("blackboard")).value_or(QString()), QStringLiteral("黒板"));

        const auto window = world.window();
        // The weak words appear in the window after it opens, so the check is retried until they
        // are there.
        QTRY_VERIFY(window->weakWordsShown());
        // The second column of the weak words' table shows the meaning.
        QCOMPARE(window->weakTable->item(0, 1)->text(), QStringLiteral("黒板"));
        window->practise();
        QCOMPARE(world.host.started.size(), 1u);
        QCOMPARE(world.host.started[0].words.size(), 1u);
        QCOMPARE(world.host.started[0].words[0].Meaning, QStringLiteral("黒板"));
        // Its recording is the list's own.
        QCOMPARE(world.host.started[0].soundDirs, QStringList{world.lists.soundFolder(key)});

        // Once the list is removed, the meaning is no longer found: it was not kept from the
        // earlier read.
        QVERIFY(world.lists.remove(key));
        QVERIFY(!world.keeper.meaningOf(key, QStringLiteral("blackboard")));
    }

    // The trial's road: an own list in flash cards, then the weak words in
    // a mode chosen beside 苦手な単語で練習. Each time the window opens on
    // the run played last, and a flash-card chart says what its points count.
    void theChartOpensOnTheLatestRun()
    {
        RecordWorld world;
        QVERIFY(world.open());
        const QString key = world.storeList(QStringLiteral("Unit 7"), QStringLiteral("unit7.csv"),
                                            {{QStringLiteral("教科書"), QStringLiteral("textbook")},
                                             {QStringLiteral("黒板"), QStringLiteral("blackboard")}});
        QVERIFY(!key.isEmpty());
        world.play(ModeCode::Quiz, lessonNamed(key, QStringLiteral("Unit 7")),
                   {{QStringLiteral("blackboard"), RunLog::Answer::Wrong}}, 50);
        // The flash-card run is played last, so the window opens on the list in flash cards. Its
        // one point counts the 2 cards seen.
        world.play(
            ModeCode::Flash, lessonNamed(key, QStringLiteral("Unit 7")),
            {{QStringLiteral("textbook"), RunLog::Answer::Seen}, {QStringLiteral("blackboard"), RunLog::Answer::Seen}},
            std::nullopt);
        world.keeper.flush();
        {
            const auto window = world.window();
            QCOMPARE(window->lessonChoice->currentData().toString(), key);
            QCOMPARE(window->modeChoice->currentData().toInt(), int(ModeCode::Flash));
            QCOMPARE(window->chartData().valueTitle, QStringLiteral("見たカードの数"));
            QCOMPARE(window->chartData().note, QStringLiteral("点は、1回に見たカードの数です"));
            QCOMPARE(window->chartData().values, QVector<int>{2});
            QTRY_VERIFY(window->weakWordsShown());
            // The mode is chosen beside the button, not on the menu, so the weak words open in the
            // word test.
            window->practiseModeChoice->setCurrentIndex(window->practiseModeChoice->findData(int(ModeCode::Test)));
            window->practise();
        }
        QCOMPARE(world.host.started.size(), 1u);
        // The run is reported in the mode the host was asked to start, as a screen would report
        // it.
        world.keeper.runStarted(world.host.started[0].mode,
                                lessonNamed(WeakWords::lessonKey(), WeakWords::lessonTitle()));
        world.keeper.answered(QStringLiteral("blackboard"), RunLog::Answer::Right);
        world.keeper.runFinished(100);
        world.keeper.flush();
        const auto window = world.window();
        // The latest run is the weak words' own, so the new window opens on it in the Test mode,
        // with its one point of 100.
        QCOMPARE(window->lessonChoice->currentData().toString(), WeakWords::lessonKey());
        QCOMPARE(window->modeChoice->currentData().toInt(), int(ModeCode::Test));
        QCOMPARE(window->chartData().values, QVector<int>{100});
        QVERIFY2(window->chartDescription().endsWith(QStringLiteral(" 100点")), qPrintable(window->chartDescription()));
    }

    // 苦手な単語で練習 opens the mode chosen on the menu unless another is
    // chosen beside it; the menu's choice itself stays.
    void weakWordsOpenInTheModeChosenBesideTheButton_data()
    {
        QTest::addColumn<int>("menuMode");
        QTest::addColumn<int>("chosen");  // -1: left as offered
        QTest::addColumn<int>("opened");
        QTest::newRow("as the menu") << int(ModeCode::Game) << -1 << int(ModeCode::Game);
        QTest::newRow("another") << int(ModeCode::Game) << int(ModeCode::Flash) << int(ModeCode::Flash);
        QTest::newRow("the menu's default") << int(ModeCode::Practice) << -1 << int(ModeCode::Practice);
        QTest::newRow("by ear") << int(ModeCode::Test) << int(ModeCode::Listen) << int(ModeCode::Listen);
    }
    void weakWordsOpenInTheModeChosenBesideTheButton()
    {
        QFETCH(int, menuMode);
        QFETCH(int, chosen);
        QFETCH(int, opened);
        RecordWorld world;
        // The mode is chosen on the menu before the record opens or the window is made.
        world.host.mode = menuMode;
        QVERIFY(world.open());
        const std::vector<WordEntry> n1 = world.words(QStringLiteral("N1"));
        QVERIFY(!n1.empty());
        world.play(ModeCode::Test, lessonNamed(QStringLiteral("N1.dat")), {{n1[0].Spelling, RunLog::Answer::Wrong}}, 0);
        world.keeper.flush();
        const auto window = world.window();
        // The choice beside the button starts at the menu's mode and offers every mode of the
        // record.
        QCOMPARE(window->practiseModeChoice->currentText(), recordModeName(menuMode));
        QCOMPARE(window->practiseModeChoice->count(), static_cast<int>(recordModes().size()));
        // -1 leaves the choice as it was offered. Any other value picks that mode by its code.
        if (chosen >= 0)
            window->practiseModeChoice->setCurrentIndex(window->practiseModeChoice->findData(chosen));
        window->practise();
        QCOMPARE(world.host.started.size(), 1u);
        QCOMPARE(world.host.started[0].mode, opened);
        // Practising in another mode leaves the menu's own choice as it was.
        QCOMPARE(world.host.chosenMode(), menuMode);
    }

    // Every label of the time axis reads differently, and every point lies
    // on the axis, however far apart the runs are.
    void timeAxisLabelsNeverRepeat_data()
    {
        QTest::addColumn<QList<qint64>>("hoursFromFirst");  // the runs' starts
        QTest::newRow("no runs") << QList<qint64>{};
        QTest::newRow("one run") << QList<qint64>{0};
        QTest::newRow("within an hour") << QList<qint64>{0, 0, 1};
        QTest::newRow("just under two days") << QList<qint64>{0, 47};
        QTest::newRow("two days") << QList<qint64>{0, 48};
        QTest::newRow("three and a half days") << QList<qint64>{0, 20, 84};
        QTest::newRow("nine days") << QList<qint64>{0, 216};
        QTest::newRow("forty days") << QList<qint64>{0, 100, 960};
        // 480 hours after a run on day 20, the second run falls in the next year.
        QTest::newRow("across new year") << QList<qint64>{0, 24 * 20};
        // 26280 hours, three years of 365 days apart.
        QTest::newRow("three years") << QList<qint64>{0, 24 * 365 * 3};
    }
    void timeAxisLabelsNeverRepeat()
    {
        QFETCH(QList<qint64>, hoursFromFirst);
        // No time spec is given, so the time is local, as the labels are formatted.
        const QDateTime first(QDate(2026, 12, 20), QTime(15, 40));
        ScoreChartData data;
        for (qint64 hours : hoursFromFirst) {
            data.times << first.addSecs(hours * 3600).toMSecsSinceEpoch();
            data.values << 50;
        }
        // With no runs, "now" is the first moment. Otherwise it is the last run's start.
        const QDateTime now = data.times.isEmpty() ? first : QDateTime::fromMSecsSinceEpoch(data.times.back());
        ScoreChart::fitTimeAxis(data, now);
        // fitTimeAxis chooses between 2 and 8 ticks, and an axis from axisFrom to axisTo that
        // covers every run.
        QVERIFY(data.tickCount >= 2 && data.tickCount <= 8);
        for (qint64 time : std::as_const(data.times))
            QVERIFY(data.axisFrom <= time && time <= data.axisTo);
        QStringList labels;
        for (int tick = 0; tick < data.tickCount; ++tick) {
            // Tick 0 falls on axisFrom and the last tick on axisTo, in whole milliseconds. At
            // least 2 ticks means tickCount - 1 is never zero.
            const qint64 at = data.axisFrom + (data.axisTo - data.axisFrom) * tick / (data.tickCount - 1);
            labels << QDateTime::fromMSecsSinceEpoch(at).toString(data.timeFormat);
        }
        // A label repeated would make the set smaller than the list.
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    }

    // The record window's numbers read in one style, half-width, whatever
    // the lesson captions, list titles and meanings hold.
    void everyNumberReadsHalfWidth()
    {
        RecordWorld world;
        QVERIFY(world.open());
        // A title and a meaning with full-width digits. The window must show them as 第3課 and
        // 目が覚める（1語で）.
        const QString key = world.storeList(QStringLiteral("第３課"), QStringLiteral("unit3.csv"),
                                            {{QStringLiteral("目が覚める（１語で）"), QStringLiteral("wake")},
                                             {QStringLiteral("黒板"), QStringLiteral("blackboard")}});
        QVERIFY(!key.isEmpty());
        // Two more lessons studied, so their rows and names are among the texts checked.
        for (const char *lesson : {"N11.dat", "N21.dat"}) {
            world.keeper.runStarted(ModeCode::Quiz, lessonNamed(QString::fromLatin1(lesson)));
            world.keeper.runFinished(60);
        }
        world.keeper.runStarted(ModeCode::Test, lessonNamed(key, QStringLiteral("第３課")));
        world.keeper.answered(QStringLiteral("wake"), RunLog::Answer::Wrong);
        world.keeper.runFinished(0);
        world.keeper.flush();
        const auto window = world.window();
        QTRY_VERIFY(window->weakWordsShown());
        // Every lesson is shown, not only the studied ones, so every caption is checked.
        window->studiedOnly->setChecked(false);
        QStringList shown;
        for (QTableWidget *table : {window->lessonTable, window->weakTable}) {
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    if (table->item(row, column))
                        shown << table->item(row, column)->text();
                }
            }
        }
        // The names in all three choices are checked too, not only the tables.
        for (QComboBox *choice : {window->lessonChoice, window->modeChoice, window->practiseModeChoice}) {
            for (int i = 0; i < choice->count(); ++i)
                shown << choice->itemText(i);
        }
        shown << window->chartData().title << window->chartData().note << window->chartDescription();
        QVERIFY(shown.contains(QStringLiteral("第3課")));
        QVERIFY(shown.contains(QStringLiteral("目が覚める（1語で）")));
        const QRegularExpression fullWidthDigit(QStringLiteral("[０-９]"));
        for (const QString &text : std::as_const(shown))
            QVERIFY2(!text.contains(fullWidthDigit), qPrintable(text));
    }

    // At the window's default size every column shows whole: the longest
    // list title and meaning, three-digit counts, nothing cut off at the
    // side or at the end of a cell.
    void noColumnIsCutAtTheDefaultSize()
    {
        RecordWorld world;
        QVERIFY(world.open());
        const QString title = QStringLiteral("理科の単語 Unit 12");  // as wide as a title may be
        const QString key =
            world.storeList(title, QStringLiteral("science.csv"),
                            {{QStringLiteral("光合成をする緑色の小さな葉"), QStringLiteral("photosynthesizing")},
                             {QStringLiteral("黒板"), QStringLiteral("blackboard")}});
        QVERIFY(!key.isEmpty());
        // 105 rounds. Each has a game run of the list with two wrong answers, making 210 mistakes
        // on one word, and a flash-card run of N15, giving three-digit counts.
        for (int run = 0; run < 105; ++run) {
            world.keeper.runStarted(ModeCode::Game, lessonNamed(key, title));
            for (int answer = 0; answer < 2; ++answer)
                world.keeper.answered(QStringLiteral("photosynthesizing"), RunLog::Answer::Wrong);
            world.keeper.runFinished(100);
            world.keeper.runStarted(ModeCode::Flash, lessonNamed(QStringLiteral("N15.dat")));
            world.keeper.answered(QStringLiteral("x"), RunLog::Answer::Seen);
            world.keeper.runFinished(std::nullopt);
        }
        world.keeper.flush();
        const auto window = world.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(window->weakWordsShown());
        // The fourth column of the weak words' table counts the mistakes: 2 × 105 = 210.
        QCOMPARE(window->weakTable->item(0, 3)->text(), QStringLiteral("210"));
        // Lets the window lay out once more, after showing itself and filling its weak words.
        QCoreApplication::processEvents();
        for (QTableWidget *table : {window->lessonTable, window->weakTable}) {
            // The header no longer than the viewport means no column runs off the side.
            QVERIFY2(table->horizontalHeader()->length() <= table->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(table->accessibleName())
                                    .arg(table->horizontalHeader()->length())
                                    .arg(table->viewport()->width())));
            const QFontMetrics metrics(table->font());
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    const QTableWidgetItem *item = table->item(row, column);
                    if (!item || item->text().isEmpty())
                        continue;
                    // The text as the cell lays it out, with the style's margins.
                    const int room = table->columnWidth(column) - 6;
                    const QRect needed = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, item->text());
                    // Wrapped at that width, the text must fit both across and down within the
                    // row's height.
                    QVERIFY2(needed.width() <= room && needed.height() <= table->rowHeight(row),
                             qPrintable(
                                 QStringLiteral("%1 in %2×%3").arg(item->text()).arg(room).arg(table->rowHeight(row))));
                }
            }
        }
    }

    void noWeakWordsSaysSo()
    {
        RecordWorld world;
        QVERIFY(world.open());
        const auto window = world.window();
        // There are no runs, so there are no weak words: nothing is started and the learner is
        // told once.
        window->practise();
        QVERIFY(world.host.started.empty());
        QCOMPARE(world.alerts.messages.size(), 1);
        QVERIFY(world.alerts.messages[0].startsWith(QStringLiteral("苦手な単語はまだありません。")));
    }

    void windowShowsTheTableTheChartAndOtherLessons()
    {
        RecordWorld world;
        QVERIFY(world.open());
        world.keeper.runStarted(ModeCode::Quiz, lessonNamed(QStringLiteral("N7.dat")));
        world.keeper.runFinished(40);
        world.keeper.runStarted(ModeCode::Quiz, lessonNamed(QStringLiteral("N7.dat")));
        world.keeper.runFinished(85);
        // list-1 is no list of the menu or the store, but it has a run, so it gets a row of its
        // own titled Unit 3.
        world.keeper.runStarted(ModeCode::Test, lessonNamed(QStringLiteral("list-1"), QStringLiteral("Unit 3")));
        world.keeper.runFinished(70);
        world.keeper.flush();

        const auto window = world.window();
        // The lessons studied only, until the box is cleared: then every
        // lesson, the studied ones still first.
        const QString n7 = lessonByKey(QStringLiteral("N7"))->caption;
        // Only lessons with runs are listed at first: N7 and Unit 3.
        QVERIFY(window->studiedOnly->isChecked());
        QCOMPARE(window->lessonTable->rowCount(), 2);
        window->studiedOnly->setChecked(false);
        // Every built lesson, plus one for list-1, which has runs but no place in the menu.
        QCOMPARE(window->lessonTable->rowCount(), kLessonOptionCount + 1);
        QCOMPARE(window->lessonTable->item(0, 0)->text(), n7);
        QCOMPARE(window->lessonTable->item(1, 0)->text(), QStringLiteral("Unit 3"));
        // The studied lessons come first, in the order shown, and the rest follow from N1.
        QCOMPARE(window->lessonTable->item(2, 0)->text(), lessonByKey(QStringLiteral("N1"))->caption);
        const int n7Row = 0;
        // Columns: lesson, then best, last, runs for each mode in the menu's order (flash, quiz, ...).
        QCOMPARE(window->lessonTable->item(n7Row, 4)->data(Qt::DisplayRole).toInt(), 85);
        QCOMPARE(window->lessonTable->item(n7Row, 5)->data(Qt::DisplayRole).toInt(), 85);
        QCOMPARE(window->lessonTable->item(n7Row, 6)->data(Qt::DisplayRole).toInt(), 2);

        window->lessonChoice->setCurrentIndex(window->lessonChoice->findData(QStringLiteral("N7")));
        window->modeChoice->setCurrentIndex(window->modeChoice->findData(int(ModeCode::Quiz)));
        const QString description = window->chartDescription();
        // The description names the lesson and the mode with its count of runs, then the scores in
        // order, 40 and then 85.
        QVERIFY2(description.startsWith(n7 + QStringLiteral("、虫食い：2回。")), qPrintable(description));
        QVERIFY(description.contains(QStringLiteral(" 40点、")));
        QVERIFY(description.endsWith(QStringLiteral(" 85点")));

        // The one answer given to the confirming question is yes.
        world.alerts.answers = {true};
        window->clearRecord();
        // Clearing happens after the question, so the count is retried. list-1 had only runs, so
        // its row goes.
        QTRY_COMPARE(window->lessonTable->rowCount(), kLessonOptionCount);
        // With nothing studied, N7 goes back to its place in the menu's order: seventh, row 6.
        QCOMPARE(window->lessonTable->item(6, 0)->text(), n7);
        QCOMPARE(window->lessonTable->item(6, 6)->data(Qt::DisplayRole).toInt(), 0);
        window->studiedOnly->setChecked(true);
        QCOMPARE(window->lessonTable->rowCount(), 0);
        // With only studied lessons shown and none left, the label saying so is shown instead of
        // rows.
        QVERIFY(!window->nothingStudied->isHidden());
        QCOMPARE(world.records.lessonToolTip(QStringLiteral("N7"), ModeCode::Quiz), QStringLiteral("未学習"));
    }

    // A record that cannot be written is told to the learner once on the
    // menu, logged once with its reason however many writes fail, and
    // stated in the record window with the reason in Japanese, in a window
    // open when it happens as in one opened after.
    void aRecordThatCannotBeWrittenIsShownAndLoggedOnce_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("logged");  // the reason as the database or the folder gives it
        QTest::addColumn<QString>("shown");   // the reason as the window tells it
        QTest::newRow("a full disk") << "full"
                                     << "database or disk is full"
                                     << "ディスクがいっぱいです";
        QTest::newRow("a folder that cannot be made") << "folder"
                                                      << "cannot create the folder"
                                                      << "記録のフォルダーを作れません";
    }

    void aRecordThatCannotBeWrittenIsShownAndLoggedOnce()
    {
        QFETCH(QString, fault);
        QFETCH(QString, logged);
        QFETCH(QString, shown);
        // Installed before any world exists, so the warnings logged while opening are caught too.
        // caught is cleared because it is shared across tests.
        const RecordWarnings warnings;
        RecordWarnings::caught.clear();
        QString path = defaultRecordPath();
        StoreOptions options;
        if (fault == QStringLiteral("full")) {
            RecordStore store(path, QStringLiteral("size"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            // Writable when opened, but limited to 8 pages, so the writes below fail partway
            // through.
            options.maxPageCount = 8;
        } else {
            // Where the record's folder should be, a file.
            QVERIFY(QFile(home_->filePath(QStringLiteral("taken"))).open(QIODevice::WriteOnly));
            // A file named "taken" sits where the record's folder should be made, so the folder
            // cannot be created.
            path = home_->filePath(QStringLiteral("taken/record.sqlite"));
        }
        RecordWorld world(options, path);
        QVERIFY(world.open());
        std::unique_ptr<RecordWindow> early;
        if (fault == QStringLiteral("full")) {
            QCOMPARE(world.keeper.stage(), RunKeeper::Stage::Recording);
            // Made before any write fails, with no problem shown, to check that a window already
            // open learns of the failure.
            early = world.window();
            QVERIFY(early->problemLine->isHidden());
            for (int run = 0; run < 40; ++run) {
                world.keeper.runStarted(ModeCode::Test, lessonNamed(QStringLiteral("N5.dat")));
                for (int i = 0; i < 30; ++i)
                    world.keeper.answered(QStringLiteral("a rather long spelling number %1").arg(i),
                                          RunLog::Answer::Wrong);
                world.keeper.runFinished(0);
            }
            world.keeper.flush();
            QTRY_VERIFY(!early->problemLine->isHidden());
            QVERIFY2(early->problemLine->text().contains(shown), qPrintable(early->problemLine->text()));
        } else {
            // The folder cannot be made, so recording is off as soon as the record opens.
            QCOMPARE(world.keeper.stage(), RunKeeper::Stage::Off);
        }
        QTRY_COMPARE(world.alerts.messages.size(), 1);
        QVERIFY(world.alerts.messages[0].contains(QStringLiteral("保存できません")));
        // However many writes failed, the reason is logged once.
        QCOMPARE(RecordWarnings::count(logged), 1);

        const auto window = world.window();
        const QString line = window->problemLine->text();
        QVERIFY(!window->problemLine->isHidden());
        QVERIFY2(
            line.startsWith(QStringLiteral("学習の記録を保存できません。これからの練習は記録に残りません。\n理由：")),
            qPrintable(line));
        // The reason is given in Japanese and in the words the database or folder gave, and the
        // record's path is named.
        QVERIFY2(line.contains(shown) && line.contains(logged, Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(line.contains(path), qPrintable(line));
        // Making the window and reading its problem does not log the reason again.
        QCOMPARE(RecordWarnings::count(logged), 1);
    }

    // A record that opens but whose runs cannot be read is said in the
    // window, not shown as an empty record opening on the first lesson.
    void runsThatCannotBeReadAreSaid()
    {
        const QString path = defaultRecordPath();
        {
            RecordStore store(path, QStringLiteral("unreadable"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            QSqlQuery drop(store.database());
            // Dropping the runs table leaves a record that opens but whose runs cannot be read.
            QVERIFY2(drop.exec(QStringLiteral("DROP TABLE runs")), qPrintable(drop.lastError().text()));
        }
        RecordWorld world;
        QVERIFY(world.open());
        const auto window = world.window();
        const QString line = window->problemLine->text();
        QVERIFY(!window->problemLine->isHidden());
        QVERIFY2(line.startsWith(QStringLiteral("学習の記録を読めません。")), qPrintable(line));
        // SQLite's own reason is shown with the message.
        QVERIFY2(line.contains(QStringLiteral("no such table")), qPrintable(line));
    }

    // The window waits in no event loop of its own: it goes whenever it is
    // closed, whenever its menu window goes and whenever the record's menu
    // goes, the export's file dialog open over it or not.
    void theWindowGoesCleanlyWithWhatHoldsIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("exporting");
        // Each way of going is tried with the file dialog shut and then with it open, six rows in
        // all.
        for (const bool exporting : {false, true}) {
            const char *with = exporting ? ", exporting" : "";
            QTest::addRow("rejected%s", with) << "reject" << exporting;
            QTest::addRow("its menu window deleted%s", with) << "menu" << exporting;
            QTest::addRow("the record menu deleted%s", with) << "records" << exporting;
        }
    }

    void theWindowGoesCleanlyWithWhatHoldsIt()
    {
        QFETCH(QString, how);
        QFETCH(bool, exporting);
        RecordingAlerts alerts;
        // Made on the heap so a row can delete it while the window is still open.
        auto *menu = new QMainWindow;
        menu->show();
        FakeHost host(menu);
        ListStore lists;
        Catalogue catalogue(QStringLiteral(WORDMILL_BUILD_DIR), lists);
        // Given only the catalogue, the keeper uses its default path and options.
        RunKeeper keeper(catalogue);
        // Declared after the keeper, so the menu goes first when the test ends. reset() in the
        // "records" row deletes it earlier.
        auto records = std::make_unique<RecordMenu>(keeper, alerts, QStringLiteral(WORDMILL_BUILD_DIR));
        records->addMenu(*menu->menuBar(), host);
        keeper.open();
        QTRY_COMPARE(keeper.stage(), RunKeeper::Stage::Recording);
        records->showWindow(host);
        // A QPointer becomes null when the window is deleted, whichever way that comes about.
        const QPointer<RecordWindow> window = records->window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QPointer<QFileDialog> dialog;
        if (exporting) {
            window->exportRecord();
            dialog = window->exportDialog();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            // A dialog that is not native is a Qt widget of the window's own, so it can be found
            // and goes with the window.
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        }
        if (how == QStringLiteral("reject"))
            window->reject();
        else if (how == QStringLiteral("menu"))
            delete menu;
        else
            records.reset();
        // The window may go in a later turn of the event loop, so the check is retried. Once it
        // has gone, its dialog must have gone too.
        QTRY_VERIFY(!window);
        QVERIFY(!dialog);
        QVERIFY(alerts.messages.isEmpty());
        // In the "menu" row the menu was already deleted above.
        if (how != QStringLiteral("menu"))
            delete menu;
    }

    // The export's file dialog is the window's own; the files follow once a
    // name is chosen, ".csv" added, a file already there replaced only when
    // the learner says so.
    void exportThroughTheFileDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("there");           // a file of that name is there already
        QTest::addColumn<QList<bool>>("answers");  // replace?, then with answers?
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("withAnswers");
        // "mine" gets .csv added. The one answer, no, writes runs only.
        QTest::newRow("a new name, runs only") << "mine" << false << QList<bool>{false} << true << false;
        QTest::newRow("a new name, with answers") << "mine.csv" << false << QList<bool>{true} << true << true;
        // The first answer, yes, replaces the file. The second, no, declines the answers' file.
        QTest::newRow("a file there, replaced") << "mine.csv" << true << QList<bool>{true, false} << true << false;
        // The file is kept, so nothing more is asked and nothing is written.
        QTest::newRow("a file there, kept") << "mine.csv" << true << QList<bool>{false} << false << false;
    }

    void exportThroughTheFileDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, there);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, written);
        QFETCH(bool, withAnswers);
        RecordWorld world;
        QVERIFY(world.open());
        world.keeper.runStarted(ModeCode::Test, lessonNamed(QStringLiteral("N2.dat")));
        world.keeper.answered(QStringLiteral("east"), RunLog::Answer::Right);
        world.keeper.runFinished(100);
        world.keeper.flush();
        const QString file = home_->filePath(QStringLiteral("mine.csv"));
        if (there)
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        // The answers are given to the questions in the order they are asked.
        world.alerts.answers.assign(answers.begin(), answers.end());

        const auto window = world.window();
        window->show();
        window->exportRecord();
        QFileDialog *dialog = window->exportDialog();
        QVERIFY(dialog);
        dialog->setDirectory(home_->path());
        dialog->selectFile(home_->filePath(typed));
        // QFileDialog's accept is not public. Called through QDialog, the virtual call still runs
        // QFileDialog's own accept.
        static_cast<QDialog *>(dialog)->accept();  // as its save button does
        // One question for each answer given, so nothing more was asked than the row expects.
        QTRY_COMPARE(world.alerts.questions.size(), int(answers.size()));
        QTRY_VERIFY(!window->exportDialog());
        // A header and the one run when written. Otherwise the empty file left in place, or no
        // file at all, reads as no rows.
        QCOMPARE(readCsv(file).size(), written ? 2 : 0);
        QCOMPARE(QFileInfo::exists(home_->filePath(QStringLiteral("mine_答え.csv"))), withAnswers);
        // A written export says where it went and how many rows each file holds.
        QStringList told;
        if (written)
            told << QStringLiteral("記録を書き出しました。\r%1（1行）").arg(QDir::toNativeSeparators(file))
                        + (withAnswers
                               ? QStringLiteral("\r%1（1行）")
                                     .arg(QDir::toNativeSeparators(home_->filePath(QStringLiteral("mine_答え.csv"))))
                               : QString());
        QCOMPARE(world.alerts.messages, told);
    }

    // The export's dialog opens in the learner's Documents, or in the home
    // folder where there is none: never in the working directory, which is
    // the program's folder.
    void exportOpensInDocumentsOrHome_data()
    {
        QTest::addColumn<bool>("documents");  // the home folder holds Documents
        QTest::newRow("Documents") << true;
        QTest::newRow("no Documents") << false;
    }
    void exportOpensInDocumentsOrHome()
    {
        QFETCH(bool, documents);
        QTemporaryDir home, working;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString oldWorking = QDir::currentPath();
        qputenv("HOME", home.path().toLocal8Bit());
        // Points the configuration at the new home, so the real user's folder settings do not
        // choose the Documents folder.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        QDir::setCurrent(working.path());
        // Puts the home folder, the configuration and the working folder back when the test ends,
        // even when a check returns early.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
            QDir::setCurrent(oldWorking);
        });
        if (documents)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));

        RecordWorld world;
        QVERIFY(world.open());
        const auto window = world.window();
        window->show();
        window->exportRecord();
        QFileDialog *dialog = window->exportDialog();
        QVERIFY(dialog);
        const QString expected = documents ? home.filePath(QStringLiteral("Documents")) : home.path();
        // Compared by canonical path, since the temporary folders may be reached through links.
        QCOMPARE(QFileInfo(dialog->directory().path()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
        dialog->reject();
        QTRY_VERIFY(!window->exportDialog());
    }

    // A file that cannot be written is named to the learner and logged with
    // the reason; the other file is written all the same.
    void anExportThatFailsSaysWhichFile()
    {
        const RecordWarnings warnings;
        RecordWarnings::caught.clear();
        RecordWorld world;
        QVERIFY(world.open());
        world.keeper.runStarted(ModeCode::Test, lessonNamed(QStringLiteral("N2.dat")));
        world.keeper.runFinished(100);
        world.keeper.flush();
        // Where the answers' file should go, a folder.
        QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("out_答え.csv")));
        const auto window = world.window();
        // Fails because one file could not be written, though the runs file was written.
        QVERIFY(!window->exportTo(home_->filePath(QStringLiteral("out.csv")), true));
        QCOMPARE(readCsv(home_->filePath(QStringLiteral("out.csv"))).size(), 2);
        // The file is named to the learner by its name alone, not its whole path.
        QCOMPARE(world.alerts.messages, QStringList{QStringLiteral("書き出せませんでした：out_答え.csv")});
        QCOMPARE(RecordWarnings::count(QStringLiteral("out_答え.csv")), 1);
    }

    void csvCellsAreQuotedAndNeutralised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain Japanese") << "りんご"
                                        << "りんご";
        QTest::newRow("comma") << "a,b"
                               << "a,b";
        QTest::newRow("quotes") << "say \"hi\""
                                << "say \"hi\"";
        QTest::newRow("line break") << "one\r\ntwo"
                                    << "one\r\ntwo";
        // A cell starting with =, +, - or @ gets a leading apostrophe, so a spreadsheet reads it
        // as text.
        QTest::newRow("formula") << "=SUM(A1:A9)"
                                 << "'=SUM(A1:A9)";
        QTest::newRow("plus") << "+1"
                              << "'+1";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@cmd"
                            << "'@cmd";
        // Prefixed like any formula, while its comma and quotes still survive the quoting.
        QTest::newRow("a formula with a comma") << "=A1,\"x\""
                                                << "'=A1,\"x\"";
        QTest::newRow("empty") << ""
                               << "";
    }

    void csvCellsAreQuotedAndNeutralised()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        const QString file = home_->filePath(QStringLiteral("cells.csv"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A document of one row whose middle cell is the case's text, between two plain cells.
        out.write(Csv::document({{QStringLiteral("before"), text, QStringLiteral("after")}}));
        out.close();
        // Starts with the UTF-8 byte order mark.
        QVERIFY(fileBytes(file).startsWith("\xEF\xBB\xBF"));
        const QJsonArray rows = readCsv(file);
        QCOMPARE(rows.size(), 1);
        // Still three cells, so neither a comma nor a line break split the cell.
        QCOMPARE(rows[0].toArray().size(), 3);
        QCOMPARE(rows[0].toArray()[1].toString(), read);
    }

    void exportWritesRunsAndAnswersForASpreadsheet()
    {
        RecordWorld world;
        QVERIFY(world.open());
        // A title written as a formula must come out neutralised in both files.
        world.keeper.runStarted(ModeCode::Test,
                                lessonNamed(QStringLiteral("list-2"), QStringLiteral("=HYPERLINK(\"x\")")));
        world.keeper.answered(QStringLiteral("-ish"), RunLog::Answer::Wrong);
        world.keeper.answered(QStringLiteral("desk, chair"), RunLog::Answer::Right);
        world.keeper.runFinished(50);
        // A flash-card run: cards seen, nothing answered right or wrong.
        world.keeper.runStarted(ModeCode::Flash, lessonNamed(QStringLiteral("N2.dat")));
        world.keeper.answered(QStringLiteral("east"), RunLog::Answer::Seen);
        world.keeper.answered(QStringLiteral("west"), RunLog::Answer::Seen);
        world.keeper.runFinished(std::nullopt);
        world.keeper.flush();
        const auto window = world.window();
        const QString file = home_->filePath(QStringLiteral("記録.csv"));
        // With answers, so both the runs file and the answers file are written.
        QVERIFY(window->exportTo(file, true));

        const QJsonArray runs = readCsv(file);
        // A header and the two runs.
        QCOMPARE(runs.size(), 3);
        const QJsonArray flash = runs[2].toArray();
        QCOMPARE(flash[3].toString(), QStringLiteral("フラッシュカード"));
        QCOMPARE(flash[5].toString(), QStringLiteral("2"));  // 出題数: the cards seen
        QCOMPARE(flash[6].toString(), QString());            // 正解数: none for cards only seen
        QCOMPARE(runs[0].toArray()[0].toString(), QStringLiteral("番号"));
        const QJsonArray run = runs[1].toArray();
        QCOMPARE(run[3].toString(), QStringLiteral("単語のテスト"));
        // The title keeps its text behind a leading apostrophe.
        QCOMPARE(run[4].toString(), QStringLiteral("'=HYPERLINK(\"x\")"));
        QCOMPARE(run[5].toString(), QStringLiteral("2"));
        QCOMPARE(run[6].toString(), QStringLiteral("1"));
        QCOMPARE(run[7].toString(), QStringLiteral("50"));
        QCOMPARE(run[8].toString(), QStringLiteral("最後まで"));

        const QJsonArray answers = readCsv(home_->filePath(QStringLiteral("記録_答え.csv")));
        // A header and four answers: two of the test and two cards seen.
        QCOMPARE(answers.size(), 5);
        // An answer names its lesson by the title, not the key.
        QCOMPARE(answers[1].toArray()[3].toString(), QStringLiteral("'=HYPERLINK(\"x\")"));
        // A spelling starting with a minus is prefixed. One with a comma stays whole in its cell.
        QCOMPARE(answers[1].toArray()[4].toString(), QStringLiteral("'-ish"));
        QCOMPARE(answers[1].toArray()[6].toString(), QStringLiteral("×"));
        QCOMPARE(answers[2].toArray()[4].toString(), QStringLiteral("desk, chair"));
        QCOMPARE(answers[2].toArray()[6].toString(), QStringLiteral("○"));
    }
};

// With the widgets module in use, QTEST_MAIN makes a QApplication, which the windows of these
// tests need.
QTEST_MAIN(TestRecord)
#include "test_record.moc"

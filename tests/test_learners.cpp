// Learners in the record: files of every earlier schema brought up to the
// learners' schema (real files written with the old tables), each learner's
// runs and answers kept and read apart, the keeper recording under the
// chosen learner, and two programs with different learners at once.

#include "app/Catalogue.h"
#include "lists/ListStore.h"
#include "record/ClassRecord.h"
#include "record/Outbox.h"
#include "record/RecordStore.h"
#include "record/RosterMatch.h"
#include "record/RunKeeper.h"
#include "core/MenuTables.h"
#include "core/Navigator.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// The first schema: runs and answers with their indexes, and answers tied to runs with ON DELETE
// CASCADE.
const char *const kVersionOne[] = {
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
};
// Version 2 adds only this table on top of version 1.
const char kVersionTwo[] = "CREATE TABLE key_moves(from_key TEXT PRIMARY KEY, to_key TEXT NOT NULL,"
                           " moved_at INTEGER NOT NULL)";
// Version 3's learners, and its rows under the default learner with UUIDs
// (the rows are written first, then given theirs, as its migration did).
const char *const kVersionThree[] = {
    "CREATE TABLE learners(id TEXT PRIMARY KEY, roster_id TEXT, class_name TEXT NOT NULL DEFAULT '',"
    " grade TEXT NOT NULL DEFAULT '', number INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL,"
    " kana TEXT NOT NULL DEFAULT '', hidden INTEGER NOT NULL DEFAULT 0, is_default INTEGER NOT NULL DEFAULT 0)",
    "CREATE UNIQUE INDEX learners_one_default ON learners(is_default) WHERE is_default = 1",
    "CREATE INDEX learners_by_roster_id ON learners(roster_id)",
    "ALTER TABLE runs ADD COLUMN uuid TEXT",
    "ALTER TABLE runs ADD COLUMN learner_id TEXT REFERENCES learners(id)",
    "ALTER TABLE answers ADD COLUMN uuid TEXT",
    "ALTER TABLE answers ADD COLUMN learner_id TEXT REFERENCES learners(id)",
};
// A random version 4 UUID, one for each row, as version 3's migration made them.
const char kUuidSql[] =
    "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' ||"
    " substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))";
// The default learner gets a fixed id, and every existing run and answer is assigned to it. The %1
// is replaced by kUuidSql; SQLite evaluates its random calls once per row, so each row gets its
// own UUID. The unique indexes come last, after every row has a UUID.
const char *const kVersionThreeRows[] = {
    "INSERT INTO learners(id, name, is_default) VALUES('8d0c3a52-5b1e-4c1e-9a57-3f5b8e2d9c10', '名簿外', 1)",
    "UPDATE runs SET learner_id = '8d0c3a52-5b1e-4c1e-9a57-3f5b8e2d9c10', uuid = %1",
    "UPDATE answers SET learner_id = '8d0c3a52-5b1e-4c1e-9a57-3f5b8e2d9c10', uuid = %1",
    "CREATE UNIQUE INDEX runs_by_uuid ON runs(uuid)",
    "CREATE UNIQUE INDEX answers_by_uuid ON answers(uuid)",
};

// A record as a program of that schema left it: `runs` test runs on N1 of
// three answers each, one of them an answer whose run is gone.
bool writeOldRecord(const QString &path, int version, int runs)
{
    // Each step is joined with &&, so after the first failure no further statements run and false
    // is returned.
    bool written = true;
    {
        // The connection lives in an inner scope, so db and query are destroyed before
        // removeDatabase; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        // The directory may not exist yet under a new XDG_DATA_HOME.
        QDir().mkpath(QFileInfo(path).absolutePath());
        db.setDatabaseName(path);
        written = db.open();
        QSqlQuery query(db);
        // The version 1 tables are always written; versions 2 and 3 add theirs in order, as the
        // files of those schemas held them.
        for (const char *statement : kVersionOne)
            written = written && query.exec(QString::fromLatin1(statement));
        if (version >= 2)
            written = written && query.exec(QString::fromLatin1(kVersionTwo));
        if (version >= 3) {
            for (const char *statement : kVersionThree)
                written = written && query.exec(QString::fromLatin1(statement));
        }
        written = written && query.exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
        for (int run = 1; run <= runs; ++run) {
            // Times are in milliseconds. Run 2, for example, starts at 1'700'000'120'000 and ends
            // 30 s later, at 1'700'000'150'000, with 3 asked, 2 right and a score of 66.
            written = written
                      && query.exec(QStringLiteral("INSERT INTO runs(id, mode, lesson_key, lesson_title, started_at, "
                                                   "ended_at, asked, right_count, score, outcome) "
                                                   "VALUES(%1, 1, 'N1', 'Lesson 1', %2, %3, 3, 2, 66, 1)")
                                        .arg(run)
                                        .arg(1'700'000'000'000LL + run * 60'000LL)
                                        .arg(1'700'000'030'000LL + run * 60'000LL));
            // Three answers per run, word0 to word2, one millisecond apart; only word0 is written
            // with kind 0.
            for (int answer = 0; answer < 3; ++answer)
                written = written
                          && query.exec(QStringLiteral("INSERT INTO answers(run_id, lesson_key, spelling, kind, "
                                                       "answered_at) VALUES(%1, 'N1', 'word%2', %3, %4)")
                                            .arg(run)
                                            .arg(answer)
                                            .arg(answer == 0 ? 0 : 1)
                                            .arg(1'700'000'000'000LL + run * 60'000LL + answer));
        }
        // Run 9999 does not exist. The insert still succeeds because SQLite leaves foreign-key
        // checks off unless a connection turns them on, and this connection never does.
        written = written
                  && query.exec(QStringLiteral("INSERT INTO answers(run_id, lesson_key, spelling, kind, answered_at) "
                                               "VALUES(9999, 'N1', 'orphan', 0, 1)"));
        // This comes after all data rows, so the UPDATEs reach every run and answer, the orphan
        // included.
        if (version >= 3) {
            for (const char *statement : kVersionThreeRows)
                written = written
                          && query.exec(QString::fromUtf8(statement).replace(QStringLiteral("%1"),
                                                                             QString::fromLatin1(kUuidSql)));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    return written;
}

// Reads the first column of the first row on the store's own connection; if the query fails or
// returns no row, the result is -1.
int scalar(RecordStore &store, const QString &sql)
{
    QSqlQuery query(store.database());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

RunRow runOf(const QString &learner, int minute)
{
    RunRow run;
    run.mode = ModeCode::Test;
    run.lessonKey = QStringLiteral("N2");
    run.lessonTitle = QStringLiteral("Lesson 2");
    // Each minute adds 60 s to a base of 1'700'000'000 s UTC, so runOf(l, 500) starts 30'000 s
    // after the base.
    run.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + minute * 60, Qt::UTC);
    run.learnerId = learner;
    return run;
}

LessonState lessonN1()
{
    LessonState lesson;
    // The key carries a ".dat" suffix, yet the keeper's summaries are looked up under "N1" in the
    // tests below.
    lesson.LessonKey = QStringLiteral("N1.dat");
    lesson.LessonTitle = QStringLiteral("Ｌｅｓｓｏｎ １");
    return lesson;
}

// The learners a record keeps, for the matching: two of class 1, three of
// class 2 (two of them of one name), one of class 3, and the default.
std::vector<Learner> keptLearners()
{
    // Two entries share the same name, kana and class (k4 and k5), so matching by name alone
    // cannot choose between them; only k1 has a roster id.
    return {
        {QStringLiteral("d"), {}, {}, {}, 0, QStringLiteral("名簿外"), {}, false, true},
        {QStringLiteral("k1"),
         QStringLiteral("u1"),
         QStringLiteral("1"),
         {},
         1,
         QStringLiteral("髙橋　太郎"),
         QStringLiteral("たかはし　たろう"),
         false,
         false},
        {QStringLiteral("k2"),
         {},
         QStringLiteral("1"),
         {},
         2,
         QStringLiteral("𠮷田　花子"),
         QStringLiteral("よしだ　はなこ"),
         false,
         false},
        {QStringLiteral("k3"),
         {},
         QStringLiteral("2"),
         {},
         1,
         QStringLiteral("齋藤　學"),
         QStringLiteral("さいとう"),
         false,
         false},
        {QStringLiteral("k4"),
         {},
         QStringLiteral("2"),
         {},
         2,
         QStringLiteral("佐藤　一"),
         QStringLiteral("さとう　はじめ"),
         false,
         false},
        {QStringLiteral("k5"),
         {},
         QStringLiteral("2"),
         {},
         3,
         QStringLiteral("佐藤　一"),
         QStringLiteral("さとう　はじめ"),
         false,
         false},
        {QStringLiteral("k6"),
         {},
         QStringLiteral("3"),
         {},
         1,
         QStringLiteral("森"),
         QStringLiteral("もり"),
         false,
         false},
        // Another computer's default learner, brought for the teacher.
        {QStringLiteral("a1"),
         {},
         {},
         {},
         0,
         QStringLiteral("taro@pc-07"),
         {},
         false,
         false,
         QStringLiteral("taro@pc-07")},
    };
}

// "class|number|name|kana|roster id" rows, ';' between them.
std::vector<RosterLearner> rosterOf(const QString &rows)
{
    std::vector<RosterLearner> roster;
    // Row numbers start at 2, because of the pre-increment. value() gives an empty string for a
    // missing cell, so a row may leave off its roster id.
    int row = 1;
    for (const QString &line : rows.split(u';')) {
        const QStringList cells = line.split(u'|');
        roster.push_back(
            {cells.value(4), cells.value(0), {}, cells.value(1).toInt(), cells.value(2), cells.value(3), ++row});
    }
    return roster;
}

}  // namespace

class LearnersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    // Every store in these tests opens this same default path; init() gives each test function a
    // new XDG_DATA_HOME.
    static QString path() { return defaultRecordPath(); }

    // A learner of a roster, kept in the record.
    static QString addLearner(RecordStore &store, const QString &name)
    {
        Learner learner;
        learner.className = QStringLiteral("1");
        learner.name = name;
        // The id is read back after addLearner, which fills it in; an empty string means the add
        // failed, and callers check for that.
        return store.addLearner(learner) ? learner.id : QString();
    }

private slots:
    // QStandardPaths builds its application-specific paths from this name.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Wordmill")); }
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        // Reassigning home_ destroys the previous QTemporaryDir, which removes its directory, so
        // no record carries over from one test function to the next.
        qputenv("XDG_DATA_HOME", home_->path().toLocal8Bit());
    }

    // Every run and answer of an earlier record becomes the default
    // learner's, each with a UUID of its own; nothing is lost, and the
    // account's default learner is the only learner.
    void earlierRecordsBecomeTheDefaultLearners_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("runs");
        QTest::newRow("version 1") << 1 << 5;
        QTest::newRow("version 2") << 2 << 5;
        QTest::newRow("version 2, empty") << 2 << 0;
        QTest::newRow("version 3") << 3 << 5;
        // Version 0 writes no file, so the store starts from nothing.
        QTest::newRow("no file") << 0 << 0;
    }

    void earlierRecordsBecomeTheDefaultLearners()
    {
        QFETCH(int, version);
        QFETCH(int, runs);
        if (version > 0)
            QVERIFY(writeOldRecord(path(), version, runs));
        RecordStore store(path(), QStringLiteral("migrated"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        // Opening brings any file up to the current schema, and the store's connection has
        // foreign-key checks on.
        QCOMPARE(scalar(store, QStringLiteral("PRAGMA user_version")), RecordSchema::kVersion);
        QCOMPARE(scalar(store, QStringLiteral("PRAGMA foreign_keys")), 1);

        // Whatever the version, one learner remains: the default. For version 3 that is the row
        // written with the fixed id.
        const std::vector<Learner> learners = store.learners();
        QCOMPARE(learners.size(), 1u);
        QVERIFY(learners.front().isDefault);
        QCOMPARE(learners.front().name, QStringLiteral("名簿外"));
        QCOMPARE(learners.front().id, store.defaultLearnerId());

        // Three answers per run plus the orphan, e.g. 5 runs give 16; a version 2 file with no
        // runs still holds the orphan, so 1.
        const int answers = version > 0 ? runs * 3 + 1 : 0;
        QCOMPARE(scalar(store, QStringLiteral("SELECT COUNT(*) FROM runs")), runs);
        QCOMPARE(scalar(store, QStringLiteral("SELECT COUNT(*) FROM answers")), answers);
        const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        // For both tables, every row must carry a well-formed lowercase version 4 UUID and belong
        // to the default learner. The set's size equal to the row count shows no UUID was used
        // twice.
        for (const char *table : {"runs", "answers"}) {
            QSqlQuery query(store.database());
            QVERIFY(query.exec(QStringLiteral("SELECT uuid, learner_id FROM %1").arg(QLatin1String(table))));
            QSet<QString> seen;
            while (query.next()) {
                QVERIFY2(uuid.match(query.value(0).toString()).hasMatch(), qPrintable(query.value(0).toString()));
                seen.insert(query.value(0).toString());
                QCOMPARE(query.value(1).toString(), store.defaultLearnerId());
            }
            QCOMPARE(seen.size(), QString::fromLatin1(table) == u"runs" ? runs : answers);
        }
        // Every start, end and answer waits for the school's server; the
        // answer whose run is gone cannot go.
        QCOMPARE(Outbox::waiting(store.database()), runs * 5);
        // Read as before: the default learner's record is the whole record.
        QCOMPARE(static_cast<int>(store.runs().size()), runs);
        QCOMPARE(static_cast<int>(store.answers().size()), answers);
        // With no runs, the orphan alone gives one history; with five runs, word0 across all of
        // them and the orphan give two.
        QCOMPARE(static_cast<int>(store.histories().size()),
                 version > 0 ? (runs > 0 ? 2 : 1) : 0);  // word0 and the orphan
        // New rows go on from there.
        const auto id = store.startRun(runOf({}, 500));
        QVERIFY(id);
        QVERIFY(store.addAnswer(
            {*id, QStringLiteral("N2"), QStringLiteral("east"), AnswerKind::Right, QDateTime::currentDateTimeUtc()}));
        QCOMPARE(static_cast<int>(store.runs().size()), runs + 1);
    }

    // A record once written is opened again without a second default learner.
    void theDefaultLearnerIsMadeOnce()
    {
        QString first;
        {
            // The first store closes at the end of this block, so the second one reopens a file
            // that is already written.
            RecordStore store(path(), QStringLiteral("a"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            first = store.defaultLearnerId();
        }
        RecordStore store(path(), QStringLiteral("b"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.defaultLearnerId(), first);
        QCOMPARE(store.learners().size(), 1u);
    }

    // Each learner's runs, answers and weak words are theirs alone; clearing
    // one learner's record leaves the others'.
    void eachLearnerHasTheirOwnRecord()
    {
        RecordStore store(path(), QStringLiteral("own"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        const QString taro = addLearner(store, QStringLiteral("髙橋　太郎"));
        const QString hanako = addLearner(store, QStringLiteral("𠮷田　花子"));
        QVERIFY(!taro.isEmpty() && !hanako.isEmpty());
        const struct {
            QString learner;
            QString spelling;
        } runs[] = {{taro, QStringLiteral("dog")},
                    {hanako, QStringLiteral("cat")},
                    {{}, QStringLiteral("bird")},
                    {taro, QStringLiteral("fish")}};
        // Each run starts a minute after the one before; the one with an empty learner goes to the
        // default learner.
        int minute = 0;
        for (const auto &run : runs) {
            const auto id = store.startRun(runOf(run.learner, ++minute));
            QVERIFY(id);
            QVERIFY(store.addAnswer(
                {*id, QStringLiteral("N2"), run.spelling, AnswerKind::Wrong, QDateTime::currentDateTimeUtc()}));
        }
        // Answers first, then weak-word histories marked with '!'; taro's two runs, for example,
        // give "dog,fish,!dog,!fish".
        const auto spellings = [&](const QString &learner) {
            QStringList out;
            for (const AnswerRow &answer : store.answers(learner))
                out << answer.spelling;
            for (const WeakWords::History &history : store.histories(learner))
                out << QLatin1Char('!') + history.spelling;
            return out.join(u',');
        };
        QCOMPARE(spellings(taro), QStringLiteral("dog,fish,!dog,!fish"));
        QCOMPARE(spellings(hanako), QStringLiteral("cat,!cat"));
        // An empty learner reads the same rows as the default learner's id.
        QCOMPARE(spellings({}), QStringLiteral("bird,!bird"));
        QCOMPARE(spellings(store.defaultLearnerId()), QStringLiteral("bird,!bird"));
        QCOMPARE(store.runs(taro).size(), 2u);
        QCOMPARE(store.runs(taro).front().learnerId, taro);

        // clear with a learner removes that learner's runs and answers alone; clear() with none
        // removes only the default learner's bird run, leaving hanako's.
        QVERIFY(store.clear(taro));
        QCOMPARE(store.runs(taro).size(), 0u);
        QCOMPARE(store.answers(taro).size(), 0u);
        QCOMPARE(store.runs(hanako).size(), 1u);
        QCOMPARE(store.runs().size(), 1u);
        QVERIFY(store.clear());
        QCOMPARE(store.runs().size(), 0u);
        QCOMPARE(store.runs(hanako).size(), 1u);
    }

    // The keeper keeps runs under the chosen learner, and its summaries (the
    // tooltips) become the chosen learner's.
    void theKeeperRecordsUnderTheChosenLearner()
    {
        QString taro;
        {
            // The learner is added on a connection that closes before the keeper opens the record.
            RecordStore store(path(), QStringLiteral("setup"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            taro = addLearner(store, QStringLiteral("髙橋　太郎"));
        }
        const ListStore lists;
        const Catalogue catalogue(QStringLiteral(WORDMILL_BUILD_DIR), lists);
        RunKeeper keeper(catalogue);
        keeper.open();
        // open() does not block; the test waits up to 10 s for the keeper to reach its recording
        // stage.
        QVERIFY(QTest::qWaitFor([&] { return keeper.stage() == RunKeeper::Stage::Recording; }, 10000));
        // One quiz on N1 with a single right answer, ending with the given score.
        const auto oneRun = [&](int score) {
            keeper.runStarted(ModeCode::Quiz, lessonN1());
            keeper.answered(QStringLiteral("dog"), RunLog::Answer::Right);
            keeper.runFinished(score);
        };
        oneRun(40);  // the default learner's
        keeper.setLearner(taro);
        keeper.flush();
        // Switching the learner reloads the summaries; taro has no runs yet, hence empty. QTRY
        // retries because the change does not show at once.
        QTRY_VERIFY(keeper.summaries().empty());
        oneRun(90);
        oneRun(70);
        keeper.flush();
        QCOMPARE(keeper.summaries().at({QStringLiteral("N1"), ModeCode::Quiz}).runs, 2);
        keeper.setLearner({});
        keeper.flush();
        // Back on the default learner, only the run scored 40 is summarized.
        QTRY_COMPARE(keeper.summaries().at({QStringLiteral("N1"), ModeCode::Quiz}).runs, 1);

        // A separate connection confirms what was written: taro's two runs with one answer each,
        // and the default learner's single run.
        RecordStore store(path(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        QCOMPARE(store.runs(taro).size(), 2u);
        QCOMPARE(store.answers(taro).size(), 2u);
        QCOMPARE(store.runs().size(), 1u);
        QCOMPARE(store.runs().front().score, std::optional<int>(40));
    }

    // A learner's history fetched from the server while a run is under
    // way: the keeper reads it again, the fetched runs counted in the
    // tooltips' summaries, the run under way once, when it ends.
    void theKeeperReadsAFetchedHistory()
    {
        const ListStore lists;
        const Catalogue catalogue(QStringLiteral(WORDMILL_BUILD_DIR), lists);
        RunKeeper keeper(catalogue);
        keeper.open();
        QVERIFY(QTest::qWaitFor([&] { return keeper.stage() == RunKeeper::Stage::Recording; }, 10000));
        // This run is left under way; flush() writes what is held so far before the fetched
        // history goes in.
        keeper.runStarted(ModeCode::Quiz, lessonN1());
        keeper.answered(QStringLiteral("dog"), RunLog::Answer::Right);
        keeper.flush();

        RecordStore store(path(), QStringLiteral("sender"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        FetchedHistory history;
        // Scores 80 and 60 also set the start seconds, so the two runs start at different times;
        // each gets a new UUID.
        for (const int score : {80, 60}) {
            RunRow run;
            run.mode = ModeCode::Quiz;
            run.lessonKey = QStringLiteral("N1");
            run.lessonTitle = QStringLiteral("Lesson 1");
            run.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + score, Qt::UTC);
            run.endedAt = run.startedAt.addSecs(60);
            run.score = score;
            run.outcome = RunOutcome::Finished;
            history.runs.push_back({QUuid::createUuid().toString(QUuid::WithoutBraces), run});
        }
        QString error;
        QVERIFY2(RecordStore::replaceFetched(store.database(), store.defaultLearnerId(), history, &error),
                 qPrintable(error));
        keeper.reread();
        keeper.flush();
        const auto runs = [&] {
            const auto found = keeper.summaries().find({QStringLiteral("N1"), ModeCode::Quiz});
            return found == keeper.summaries().end() ? 0 : found->second.runs;
        };
        // The two fetched runs are counted, and the best score is 80; the run under way adds
        // nothing until it ends.
        QTRY_COMPARE(runs(), 2);
        QCOMPARE(keeper.summaries().at({QStringLiteral("N1"), ModeCode::Quiz}).best->score, 80);
        // Ending the run counts it at once, with no retry: 3 runs, and 90 becomes the best.
        keeper.runFinished(90);
        QCOMPARE(runs(), 3);
        QCOMPARE(keeper.summaries().at({QStringLiteral("N1"), ModeCode::Quiz}).best->score, 90);
        // A learner the record does not know gets nothing.
        QVERIFY(!RecordStore::replaceFetched(store.database(), QUuid::createUuid().toString(QUuid::WithoutBraces),
                                             history, &error));
        QVERIFY2(error.contains(QStringLiteral("not in the record")), qPrintable(error));
    }

    // Fetching again merges by UUID: a run whose end has come since is
    // brought up to date, the runs alone keep the answers fetched before,
    // and a run no longer on the server goes with its answers.
    void fetchingAgainMerges()
    {
        RecordStore store(path(), QStringLiteral("sender"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        const QString learner = store.defaultLearnerId();
        // An open run has neither an end nor a score; any other run ends 90 s after it starts and
        // carries its score.
        const auto run = [](int score, RunOutcome outcome) {
            RunRow row;
            row.mode = ModeCode::Test;
            row.lessonKey = QStringLiteral("N2");
            row.lessonTitle = QStringLiteral("Lesson 2");
            row.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
            if (outcome != RunOutcome::Open) {
                row.endedAt = row.startedAt.addSecs(90);
                row.score = score;
            }
            row.outcome = outcome;
            return row;
        };
        const QString kept = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString gone = QUuid::createUuid().toString(QUuid::WithoutBraces);
        FetchedHistory history;
        history.runs = {{kept, run(0, RunOutcome::Open)}, {gone, run(30, RunOutcome::Finished)}};
        // One answer per run, tied by the run's UUID rather than a local id, which is 0 here; each
        // answer's UUID is prefixed a1 or a2.
        for (const auto &[uuid, runUuid] :
             {std::pair{QStringLiteral("a1"), kept}, std::pair{QStringLiteral("a2"), gone}})
            history.answers.push_back({uuid + QUuid::createUuid().toString(QUuid::WithoutBraces),
                                       runUuid,
                                       {0, QStringLiteral("N2"), QStringLiteral("north"), AnswerKind::Wrong,
                                        QDateTime::fromSecsSinceEpoch(1'700'000'010, Qt::UTC)}});
        QString error;
        QVERIFY2(RecordStore::replaceFetched(store.database(), learner, history, &error), qPrintable(error));
        QCOMPARE(store.runs(learner).size(), 2u);
        QCOMPARE(store.answers(learner).size(), 2u);

        // Later: the first run has ended, the second was removed on the server.
        FetchedHistory runsOnly;
        // Only the runs are fetched this time: the kept run is updated to a finished 80, while
        // gone is dropped along with its answer, leaving only the kept run's one.
        runsOnly.runs = {{kept, run(80, RunOutcome::Finished)}};
        QVERIFY2(RecordStore::replaceFetched(store.database(), learner, runsOnly, &error,
                                             RecordStore::FetchedPart::RunsOnly),
                 qPrintable(error));
        const std::vector<RunRow> runs = store.runs(learner);
        QCOMPARE(runs.size(), 1u);
        QCOMPARE(runs.front().score, std::optional<int>(80));
        QCOMPARE(runs.front().outcome, RunOutcome::Finished);
        QCOMPARE(store.answers(learner).size(), 1u);  // the kept run's, not fetched again
        // With the answers: the server's are the whole of them.
        history.runs = runsOnly.runs;
        history.answers.clear();
        // With the answers part included, the empty list replaces every answer the learner had.
        QVERIFY2(RecordStore::replaceFetched(store.database(), learner, history, &error), qPrintable(error));
        QCOMPARE(store.answers(learner).size(), 0u);

        // A fetch that fails part way: nothing the writer was given is kept,
        // neither a part added nor a whole (empty) history that dropped the rest.
        {
            // No commit or finish call is made before the writer leaves this scope; the checks
            // after it show that nothing it was given was kept.
            RecordStore::FetchedWriter writer(store.database(), RecordStore::FetchedPart::RunsOnly);
            QVERIFY2(writer.begin(&error), qPrintable(error));
            FetchedHistory more;
            more.runs = {{QUuid::createUuid().toString(QUuid::WithoutBraces), run(90, RunOutcome::Finished)}};
            QVERIFY2(writer.add({learner, more, false}, &error), qPrintable(error));
            QVERIFY2(writer.add({learner, {}, true}, &error), qPrintable(error));
            bool absent = false;
            // An unknown learner is reported through absent, and the add still returns true.
            QVERIFY2(writer.add({QStringLiteral("nobody here"), more, true}, &error, &absent), qPrintable(error));
            QVERIFY(absent);
        }
        const std::vector<RunRow> after = store.runs(learner);
        // Still the single run scored 80 from before the writer.
        QCOMPARE(after.size(), 1u);
        QCOMPARE(after.front().score, std::optional<int>(80));
    }

    void rosterReadAgainIsMatched_data()
    {
        QTest::addColumn<QString>("roster");
        // Ids are expected in the roster's order, joined with commas; an empty string means none.
        QTest::addColumn<QString>("matched");  // kept ids, in the roster's order
        QTest::addColumn<QString>("added");    // names
        QTest::addColumn<QString>("missing");  // kept ids
        // k1 is found by roster id u1 although it moved to class 2, and k2 by name although the
        // roster uses an ordinary space. k3 to k5 of class 2 are missing, but k6 is not listed,
        // since class 3 is not in the roster.
        QTest::newRow("April: by roster id into another class, by name with other blanks, a new pupil")
            << "2|5|髙橋　太郎|たかはし　たろう|u1;1|1|𠮷田 花子|よしだ はなこ|;1|3|新入　生|しんにゅう　せい|"
            << "k1,k2"
            << "新入　生"
            << "k3,k4,k5";
        // The roster id decides even though the name is written with a different first character;
        // k2, absent from this roster, is missing.
        QTest::newRow("the roster id wins over another name") << "1|1|高橋　太郎|たかはし　たろう|u1"
                                                              << "k1"
                                                              << ""
                                                              << "k2";
        // Two kept learners share this name and kana, so neither is taken, and the row is added as
        // new.
        QTest::newRow("two kept learners of one name: new") << "2|2|佐藤　一|さとう　はじめ|"
                                                            << ""
                                                            << "佐藤　一"
                                                            << "k3,k4,k5";
        // The name appears twice in the roster, so neither row takes k2; both are added.
        QTest::newRow("one name twice in the roster: both new")
            << "1|1|𠮷田　花子|よしだ　はなこ|;1|3|𠮷田　花子|よしだ　はなこ|"
            << ""
            << "𠮷田　花子,𠮷田　花子"
            << "k1,k2";
        // k1's roster id is u1, so a row carrying u9 is not matched to it even by an identical
        // name.
        QTest::newRow("a learner of another roster id is not taken by name") << "1|1|髙橋　太郎|たかはし　たろう|u9"
                                                                             << ""
                                                                             << "髙橋　太郎"
                                                                             << "k1,k2";
        // The name matches but the kana does not, so the row is added as new.
        QTest::newRow("same name, other kana: new") << "1|2|𠮷田　花子|よしだ　かこ|"
                                                    << ""
                                                    << "𠮷田　花子"
                                                    << "k1,k2";
        QTest::newRow("never the default learner") << "|0|名簿外||"
                                                   << ""
                                                   << "名簿外"
                                                   << "";
        // The other computer's default learner carries this name, yet it is not matched.
        QTest::newRow("never another computer's default learner, even of that name") << "|1|taro@pc-07||"
                                                                                     << ""
                                                                                     << "taro@pc-07"
                                                                                     << "";
    }

    void rosterReadAgainIsMatched()
    {
        QFETCH(QString, roster);
        QFETCH(QString, matched);
        QFETCH(QString, added);
        QFETCH(QString, missing);
        // The preview is built from the parsed roster and the fixed kept list; its three lists are
        // compared in the order given.
        const RosterPreview preview = previewRoster(rosterOf(roster), keptLearners());
        QStringList ids, names, gone;
        for (const RosterPreview::Match &match : preview.matched)
            ids << match.kept.id;
        for (const RosterLearner &learner : preview.added)
            names << learner.name;
        for (const Learner &learner : preview.missing)
            gone << learner.id;
        QCOMPARE(ids.join(u','), matched);
        QCOMPARE(names.join(u','), added);
        QCOMPARE(gone.join(u','), missing);
    }

    // Applied, the preview changes the learners in one step and leaves
    // every run with its learner and other classes as they were; the same
    // roster read once more changes nothing.
    void aPreviewIsApplied()
    {
        RecordStore store(path(), QStringLiteral("apply"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        std::map<QString, QString> ids;  // name → id
        for (Learner learner : keptLearners()) {
            if (learner.isDefault || learner.isOtherAccount())
                continue;
            learner.id.clear();
            QVERIFY(store.addLearner(learner));
            ids[learner.name + QString::number(learner.number)] = learner.id;
        }
        const QString taro = ids.at(QStringLiteral("髙橋　太郎1"));
        // taro is given a run, to show that applying the roster keeps runs with their learner.
        QVERIFY(store.startRun(runOf(taro, 1)));
        const std::vector<RosterLearner> roster =
            rosterOf(QStringLiteral("2|5|髙橋　太郎|たかはし　たろう|u1;1|1|𠮷田 花子|よしだ はなこ|;"
                                    "1|3|新入　生|しんにゅう　せい|"));
        QVERIFY(store.applyRoster(previewRoster(roster, store.learners())));

        QStringList learners;
        for (const Learner &l : store.learners())
            learners << QStringLiteral("%1/%2/%3%4").arg(l.className).arg(l.number).arg(l.name, l.hidden ? "*" : "");
        // The class 2 learners missing from the roster stay, marked hidden with *. 髙橋 moves to
        // 2/5, 𠮷田 takes the roster's number 1 and spelling, the new pupil is added, and 森 of class
        // 3 is unchanged.
        QCOMPARE(learners.join(u';'), QStringLiteral("/0/名簿外;1/1/𠮷田 花子;1/3/新入　生;2/1/齋藤　學*;"
                                                     "2/2/佐藤　一*;2/3/佐藤　一*;2/5/髙橋　太郎;3/1/森"));
        QCOMPARE(store.runs(taro).size(), 1u);

        // Read again, every row matches with nothing to change, and none is added or missing.
        const RosterPreview again = previewRoster(roster, store.learners());
        QCOMPARE(again.matched.size(), 3u);
        QVERIFY(std::none_of(again.matched.begin(), again.matched.end(),
                             [](const RosterPreview::Match &m) { return m.changes(); }));
        QVERIFY(again.added.empty());
        QVERIFY(again.missing.empty());
    }

    // A preview that no longer fits the record changes nothing at all.
    void aStalePreviewChangesNothing()
    {
        RecordStore store(path(), QStringLiteral("stale"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        // The preview is built against keptLearners, not this record, which holds only its default
        // learner.
        const RosterPreview preview =
            previewRoster(rosterOf(QStringLiteral("1|1|新入　生|しんにゅう|;1|2|髙橋　太郎|たかはし　たろう|u1")),
                          keptLearners());  // k1 is not in this record
        // Only 髙橋 matches, through roster id u1; its kept learner k1 is not in the store, so apply
        // fails and the record keeps its single learner.
        QCOMPARE(preview.matched.size(), 1u);
        QVERIFY(!store.applyRoster(preview));
        QCOMPARE(store.learners().size(), 1u);
    }

    // Two programs, each with its own learner, writing at once: every run
    // and answer is kept, under its own learner.
    void twoProgramsWithDifferentLearnersLoseNothing()
    {
        QString first, second;
        {
            // Both learners are added and the store is closed before the probes start.
            RecordStore store(path(), QStringLiteral("two"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            first = addLearner(store, QStringLiteral("一"));
            second = addLearner(store, QStringLiteral("二"));
        }
        QProcess one, two;
        // Each probe is given 40, 20 and its learner; the checks below expect 40 runs and 800
        // answers per learner, 40 × 20.
        one.start(QStringLiteral(RECORD_PROBE), {QStringLiteral("40"), QStringLiteral("20"), "learner=" + first});
        two.start(QStringLiteral(RECORD_PROBE), {QStringLiteral("40"), QStringLiteral("20"), "learner=" + second});
        QVERIFY(one.waitForFinished(60000));
        QVERIFY(two.waitForFinished(60000));
        for (QProcess *probe : {&one, &two})
            QVERIFY2(probe->readAllStandardOutput().contains("stage=2 notices=0"), "a probe could not keep its runs");
        RecordStore store(path(), QStringLiteral("check"));
        QCOMPARE(store.open(), RecordStore::Opened::Ready);
        for (const QString &learner : {first, second}) {
            QCOMPARE(store.runs(learner).size(), 40u);
            QCOMPARE(store.answers(learner).size(), 800u);
        }
        // Nothing goes to the default learner, and all 1600 answers have distinct UUIDs.
        QCOMPARE(store.runs().size(), 0u);
        QCOMPARE(scalar(store, QStringLiteral("SELECT COUNT(DISTINCT uuid) FROM answers")), 1600);
    }

    // The teacher's overview read again and again while two programs write:
    // every read succeeds, no learner's runs ever go back, and the last read
    // has them all.
    void theOverviewReadsWhileProgramsWrite()
    {
        std::vector<Learner> learners;
        {
            RecordStore store(path(), QStringLiteral("setup"));
            QCOMPARE(store.open(), RecordStore::Opened::Ready);
            addLearner(store, QStringLiteral("一"));
            addLearner(store, QStringLiteral("二"));
            for (const Learner &learner : store.learners())
                if (!learner.isDefault)
                    learners.push_back(learner);
        }
        QCOMPARE(learners.size(), 2u);
        QProcess one, two;
        one.start(QStringLiteral(RECORD_PROBE),
                  {QStringLiteral("30"), QStringLiteral("20"), "learner=" + learners[0].id});
        two.start(QStringLiteral(RECORD_PROBE),
                  {QStringLiteral("30"), QStringLiteral("20"), "learner=" + learners[1].id});
        RecordStore reader(path(), QStringLiteral("overview"));
        QCOMPARE(reader.open(), RecordStore::Opened::Ready);
        // The last run count seen for each learner; every read must be at least as large, so a
        // learner's runs never go back.
        std::vector<std::size_t> seen(learners.size(), 0);
        int reads = 0;
        // QVERIFY and QCOMPARE inside the lambda return only from the lambda, so the loop checks
        // currentTestFailed after each call.
        const auto readOnce = [&] {
            bool ok = false;
            const std::vector<LearnerRuns> runs = readClassRuns(reader, learners, false, &ok);
            QVERIFY2(ok, qPrintable(reader.lastError()));
            QCOMPARE(runs.size(), learners.size());
            for (std::size_t i = 0; i < runs.size(); ++i) {
                QVERIFY(runs[i].runs.size() >= seen[i]);
                seen[i] = runs[i].runs.size();
            }
            QCOMPARE(static_cast<int>(makeOverview(runs).learners.size()), 2);
            ++reads;
        };
        // Reads continue as long as either probe is running.
        while (one.state() != QProcess::NotRunning || two.state() != QProcess::NotRunning) {
            readOnce();
            if (QTest::currentTestFailed())
                return;
            // qWait processes events between reads, which also lets the QProcess states update.
            QTest::qWait(5);
        }
        for (QProcess *probe : {&one, &two}) {
            QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
            QVERIFY2(probe->readAllStandardOutput().contains("stage=2 notices=0"), "a probe could not keep its runs");
        }
        // One last read after both probes have exited must see all 30 runs of each.
        readOnce();
        QCOMPARE(seen, (std::vector<std::size_t>{30, 30}));
        // More than two reads shows the overview was read while the probes were still writing.
        QVERIFY2(reads > 2, "the overview was never read while the programs wrote");
    }
};

// QTEST_GUILESS_MAIN builds only a QCoreApplication, since these tests make no widgets.
QTEST_GUILESS_MAIN(LearnersTest)
#include "test_learners.moc"

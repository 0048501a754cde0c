// The school server's schema and roles, on a private PostgreSQL cluster:
// the setup made, run again and refused over a newer schema; the classroom
// role refused every table; the submit function storing each row once,
// refusing and counting what it cannot keep; the class tool's check.

#include "record/server/PgConnection.h"
#include "record/server/ServerSchema.h"
#include "support/PgCluster.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>
#include <QtTest>
#include <memory>

namespace {

// Each call gives a fresh random UUID in the plain hyphenated form, with no braces, so the text
// casts straight to the server's uuid type and no two rows in a batch share an id.
QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Base timestamp for every row built below: end() defaults to one minute after it and answer() to
// one second after it, so a run's start, answers and end stay in order.
const qint64 kMorning = 1'750'000'000'000;  // June 2025, in milliseconds

// Only the id and the name vary; the kana, class and number are the same for every learner, so
// tests can tell learners apart only by id and name.
QJsonObject learner(const QString &id, const QString &name)
{
    return {{"id", id},
            {"name", name},
            {"kana", QStringLiteral("よみ")},
            {"class_name", QStringLiteral("1-1")},
            {"number", 3}};
}

// Defaults to mode 1 at kMorning; the refusal tests pass mode 9, or a start 100'000 ms after the
// Unix epoch, to build a run the server must refuse.
QJsonObject run(const QString &id, const QString &learnerId, int mode = 1, qint64 at = kMorning)
{
    return {{"id", id},
            {"learner", learnerId},
            {"mode", mode},
            {"lesson_key", QStringLiteral("N3")},
            {"lesson_title", QStringLiteral("Lesson 3")},
            {"started_at", at}};
}

// An end carries no id of its own but the run's id, so submit reports it under "end:" plus the run
// id; asked 2, right_count 1 and score 50 are what history_runs later gives back as "50".
QJsonObject end(const QString &runId, const QString &learnerId, int outcome = 1, qint64 at = kMorning + 60'000)
{
    return {{"run", runId},     {"learner", learnerId}, {"ended_at", at},    {"asked", 2},
            {"right_count", 1}, {"score", 50},          {"outcome", outcome}};
}

// Kind defaults to 1; kind 0 is also stored in the double-send test, while kind 7 is refused as
// unknown.
QJsonObject answer(const QString &id, const QString &runId, const QString &learnerId, int kind = 1,
                   qint64 at = kMorning + 1000)
{
    return {{"id", id},
            {"run", runId},
            {"learner", learnerId},
            {"lesson_key", QStringLiteral("N3")},
            {"spelling", QStringLiteral("east")},
            {"kind", kind},
            {"answered_at", at}};
}

// Compact UTF-8 text of the batch, sent as the $1 parameter and cast to jsonb on the server.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What submit answered, by the row's part and id: "stored", "known", "refused: …".
QMap<QString, QString> submit(PgConnection &connection, const QJsonObject &batch, QString *error = nullptr)
{
    // Keyed as part, a colon, then id, e.g. "run:<uuid>" mapped to "stored"; a run and its end
    // share an id but differ in part, so both keys survive.
    QMap<QString, QString> results;
    // The batch goes in as a bound parameter rather than spliced into the SQL text, so quotes and
    // non-ASCII names in it need no escaping.
    const PgConnection::Result result = connection.execParams(
        QStringLiteral("SELECT sent_part, sent_id, result FROM wordmill.submit($1::jsonb)"), {json(batch)});
    // On success the error is set empty; on failure it becomes the SQLSTATE, a space and the
    // message, e.g. starting "22" for a malformed batch, and the map comes back empty.
    if (error)
        *error = result.ok ? QString() : result.sqlState + QLatin1Char(' ') + result.message;
    // Each result row is part, id, result, in that column order as selected above.
    for (const QStringList &row : result.rows)
        results.insert(row[0] + QLatin1Char(':') + row[1], row[2]);
    return results;
}

}  // namespace

// One PostgreSQL cluster is started for the whole suite, with an "admin" login that has
// CREATEROLE; init() then gives each test function a fresh database with the schema set up and a
// pupil and a teacher login, and the tests reach them through pupil(), teacher() and scalar().
class TestServerSchema : public QObject {
    Q_OBJECT

private:
    // Made and started in initTestCase and shared by every test function; it stays null when the
    // suite is skipped.
    std::unique_ptr<PgCluster> cluster_;
    // Counts databases made so far, so each test function's database gets a new name.
    int databases_ = 0;
    QString database_;  // the one made for the test function now running

    // Counts rows on the server as its superuser sees them.
    int scalar(const QString &sql, const QString &database = {})
    {
        // A new superuser connection on each call, so the counts see every table regardless of the
        // grants on the roles under test; an empty database argument means the current test's one.
        PgConnection connection;
        // -1 on a failed connection or query is never an expected count, so a QCOMPARE on it fails
        // instead of passing silently.
        if (!connection.open(cluster_->conninfo(database.isEmpty() ? database_ : database, QStringLiteral("postgres"))))
            return -1;
        const PgConnection::Result result = connection.exec(sql);
        // Only the first column of the first row is read, so the SQL must return a single value.
        return result.ok ? result.value(0, 0).toInt() : -1;
    }

    // Hands back only whether ServerSchema::setup succeeded, and its message if a place is given.
    bool setUp(PgConnection &connection, QString *message = nullptr)
    {
        const ServerSchema::Setup done = ServerSchema::setup(connection);
        if (message)
            *message = done.message;
        return done.ok;
    }

private slots:
    // PgCluster::unavailable returns a reason when no cluster can be run here; a non-empty reason
    // skips the whole suite.
    void initTestCase()
    {
        if (const QString missing = PgCluster::unavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        cluster_ = std::make_unique<PgCluster>();
        // Every later step uses this cluster, so failing to start it fails initTestCase with the
        // cluster's own error text.
        QVERIFY2(cluster_->start(), qPrintable(cluster_->error()));
        // The administrator may make roles and owns the schools' databases.
        QVERIFY2(
            cluster_->addLogin(QStringLiteral("admin"), QStringLiteral("admin-pw"), {}, QStringLiteral("CREATEROLE")),
            qPrintable(cluster_->error()));
    }

    // Every test function gets a database of its own, set up by the admin,
    // with a pupil's login in its classroom role and a teacher's in its
    // teacher role.
    void init()
    {
        // The counter is bumped first, so the first test function gets "school1", the second
        // "school2", and so on.
        database_ = QStringLiteral("school%1").arg(++databases_);
        // The admin owns the new database, which setup needs in order to create the schema in it.
        QVERIFY2(cluster_->addDatabase(database_, QStringLiteral("admin")), qPrintable(cluster_->error()));
        // That test needs a database with neither schema nor roles, so init stops after making it.
        if (QByteArray(QTest::currentTestFunction()) == "setupNeedsTheRolesOrCreateRole")
            return;
        PgConnection admin;
        QVERIFY2(admin.open(cluster_->conninfo(database_, QStringLiteral("admin"), QStringLiteral("admin-pw"))),
                 qPrintable(admin.lastError()));
        QString message;
        QVERIFY2(setUp(admin, &message), qPrintable(message));
        // On a database with no schema yet, setup must report that it made the schema at the
        // current version.
        QCOMPARE(message, QStringLiteral("the schema was made, version %1").arg(ServerSchema::kVersion));
        // The logins are named after the database, so each test's pupil and teacher belong only to
        // that database's roles.
        QVERIFY2(cluster_->addLogin(database_ + QStringLiteral("_pupil"), QStringLiteral("pupil-pw"),
                                    {ServerSchema::classroomRole(database_)}),
                 qPrintable(cluster_->error()));
        QVERIFY2(cluster_->addLogin(database_ + QStringLiteral("_sensei"), QStringLiteral("sensei-pw"),
                                    {ServerSchema::teacherRole(database_)}),
                 qPrintable(cluster_->error()));
    }

    // Opens the given connection as this database's pupil login, which is a member of the
    // classroom role.
    void pupil(PgConnection &connection)
    {
        QVERIFY2(connection.open(
                     cluster_->conninfo(database_, database_ + QStringLiteral("_pupil"), QStringLiteral("pupil-pw"))),
                 qPrintable(connection.lastError()));
    }

    // Opens the given connection as this database's teacher login, which is a member of the
    // teacher role.
    void teacher(PgConnection &connection)
    {
        QVERIFY2(connection.open(
                     cluster_->conninfo(database_, database_ + QStringLiteral("_sensei"), QStringLiteral("sensei-pw"))),
                 qPrintable(connection.lastError()));
    }

    // The classroom's login touches no table: every statement on every
    // table of the schema is refused for want of privilege, and so is the
    // teacher's removal; only its functions answer.
    void theClassroomIsRefusedEveryTable()
    {
        // The superuser lists the tables, since the classroom login is expected to see none of
        // them.
        PgConnection owner;
        QVERIFY(owner.open(cluster_->conninfo(database_, QStringLiteral("postgres"))));
        // Finds every ordinary table (relkind 'r') in the wordmill schema together with the name
        // of its first column (attnum 1), which the UPDATE below needs.
        const PgConnection::Result tables = owner.exec(QStringLiteral(
            "SELECT c.relname, (SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum = 1) "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = 'wordmill' AND c.relkind = 'r' ORDER BY 1"));
        QVERIFY2(tables.ok, qPrintable(tables.message));
        // The schema holds exactly 8 tables; adding one changes this count, and the new table then
        // gets the same five checks.
        QCOMPARE(tables.rows.size(), 8u);

        PgConnection classroom;
        pupil(classroom);
        QStringList allowed;
        for (const QStringList &table : tables.rows) {
            const QString name = QStringLiteral("wordmill.") + table[0];
            const QString column = table[1];
            // Setting the first column to itself keeps the UPDATE valid whatever that column's
            // type is, so only privilege can refuse it.
            const QStringList statements{
                QStringLiteral("SELECT * FROM %1").arg(name),
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name),
                QStringLiteral("UPDATE %1 SET %2 = %2").arg(name, column),
                QStringLiteral("DELETE FROM %1").arg(name),
                QStringLiteral("TRUNCATE %1").arg(name),
            };
            for (const QString &statement : statements) {
                const PgConnection::Result result = classroom.exec(statement);
                // Anything but SQLSTATE 42501 (insufficient privilege) is recorded: success, or an
                // error such as a NOT NULL violation, which PostgreSQL raises only after the
                // privilege check has passed.
                if (result.ok || result.sqlState != QStringLiteral("42501"))
                    allowed << QStringLiteral("%1: %2 %3").arg(statement, result.sqlState, result.message);
            }
        }
        // Beyond the tables, the classroom must be refused the teacher's remove_learner and any
        // table creation, whether in wordmill, in public or as a temporary table.
        for (const QString &statement :
             {QStringLiteral("SELECT wordmill.remove_learner(gen_random_uuid())"),
              QStringLiteral("CREATE TABLE wordmill.mine(x int)"), QStringLiteral("CREATE TABLE public.mine(x int)"),
              QStringLiteral("CREATE TEMPORARY TABLE mine(x int)")}) {
            const PgConnection::Result result = classroom.exec(statement);
            if (result.ok || result.sqlState != QStringLiteral("42501"))
                allowed << QStringLiteral("%1: %2 %3").arg(statement, result.sqlState, result.message);
        }
        // Comparing with an empty list makes a failure print every statement that got through,
        // along with its state and message.
        QCOMPARE(allowed, QStringList());

        // Refused every table, the classroom can still call these functions, which is how it
        // reaches the data at all.
        const PgConnection::Result version = classroom.exec(QStringLiteral("SELECT wordmill.schema_version()"));
        QVERIFY2(version.ok, qPrintable(version.message));
        QCOMPARE(version.value(0, 0).toInt(), ServerSchema::kVersion);
        QVERIFY(classroom.exec(QStringLiteral("SELECT * FROM wordmill.roster()")).ok);

        // A login in neither role cannot even connect.
        QVERIFY(cluster_->addLogin(database_ + QStringLiteral("_other"), QStringLiteral("other-pw")));
        // This login is in neither role; opening fails with an error that names the CONNECT
        // privilege.
        PgConnection other;
        QVERIFY(!other.open(
            cluster_->conninfo(database_, database_ + QStringLiteral("_other"), QStringLiteral("other-pw"))));
        QVERIFY2(other.lastError().contains(QStringLiteral("CONNECT")), qPrintable(other.lastError()));
    }

    // A batch sent twice (an answer lost on the way back) is stored once;
    // each row is stamped with the login and the time it was received, and
    // the learner's history gives back what was sent, nothing of who sent it.
    void aBatchSentTwiceIsStoredOnce()
    {
        PgConnection classroom;
        pupil(classroom);
        const QString who = uuid(), runId = uuid(), first = uuid(), second = uuid();
        // One learner, one run, its end and two answers; the learner gets no result of its own, so
        // four keys come back, and its name begins with a character outside the Basic Multilingual
        // Plane, so the count below checks that the name survived the round trip.
        const QJsonObject batch{
            {"learners", QJsonArray{learner(who, QStringLiteral("𠮷田 花子"))}},
            {"runs", QJsonArray{run(runId, who)}},
            {"ends", QJsonArray{end(runId, who)}},
            {"answers", QJsonArray{answer(first, runId, who, 1), answer(second, runId, who, 0)}},
        };
        QString error;
        const QMap<QString, QString> once = submit(classroom, batch, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(once.size(), 4);
        for (const QString &result : once)
            QCOMPARE(result, QStringLiteral("stored"));
        // The same batch again yields the same keys, now all "known", and the row counts below are
        // unchanged.
        const QMap<QString, QString> twice = submit(classroom, batch, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(twice.keys(), once.keys());
        for (const QString &result : twice)
            QCOMPARE(result, QStringLiteral("known"));

        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.run_ends")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.learners WHERE name = '𠮷田 花子'")), 1);
        // The login and received_at are set by the server, not taken from the batch, so both
        // answers carry the pupil's login and a time within the last minute.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.answers WHERE login = '%1_pupil' "
                                       "AND received_at > now() - interval '1 minute'")
                            .arg(database_)),
                 2);
        // "known" is not a refusal, so a resent batch adds nothing to the refused table.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.refused")), 0);

        // Times come back as the millisecond numbers that were sent, e.g. kMorning and kMorning +
        // 60'000.
        const PgConnection::Result runs = classroom.execParams(
            QStringLiteral("SELECT id, started_at, ended_at, score, outcome FROM wordmill.history_runs($1::uuid)"),
            {who});
        QVERIFY2(runs.ok, qPrintable(runs.message));
        QCOMPARE(runs.rows.size(), 1u);
        QCOMPARE(runs.rows[0], (QStringList{runId, QString::number(kMorning), QString::number(kMorning + 60'000),
                                            QStringLiteral("50"), QStringLiteral("1")}));
        const PgConnection::Result answers =
            classroom.execParams(QStringLiteral("SELECT * FROM wordmill.history_answers($1::uuid)"), {who});
        QVERIFY2(answers.ok, qPrintable(answers.message));
        QCOMPARE(answers.rows.size(), 2u);
        QCOMPARE(answers.rows[0].size(), 6);  // id, run, lesson, spelling, kind, time: no login
        // A learner never sent yields zero rows rather than an error.
        const PgConnection::Result nobody =
            classroom.execParams(QStringLiteral("SELECT count(*) FROM wordmill.history_answers($1::uuid)"), {uuid()});
        QCOMPARE(nobody.value(0, 0), QStringLiteral("0"));
    }

    // A row the server cannot keep is refused with its reason and counted
    // once, however often it comes; the rows beside it are stored.
    void rowsThatCannotBeKeptAreRefused_data()
    {
        // Each row names the fault to build and the exact result text submit must return for the
        // bad row.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a mode no screen has") << "mode"
                                              << "refused: unknown mode";
        QTest::newRow("a run before 2000") << "early"
                                           << "refused: time out of range";
        QTest::newRow("a run of a learner never sent") << "stranger"
                                                       << "refused: unknown learner";
        QTest::newRow("an answer of a kind unknown") << "kind"
                                                     << "refused: unknown kind";
        QTest::newRow("an answer of a run never sent") << "orphan"
                                                       << "refused: unknown run";
        QTest::newRow("an answer under another learner") << "swapped"
                                                         << "refused: not the run's learner";
        QTest::newRow("an end of an outcome unknown") << "outcome"
                                                      << "refused: unknown outcome";
    }
    void rowsThatCannotBeKeptAreRefused()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        PgConnection classroom;
        pupil(classroom);
        // Both who and other are sent as learners; the good run and answer are always valid and
        // must be stored beside the bad row.
        const QString who = uuid(), other = uuid(), good = uuid(), bad = uuid(), goodAnswer = uuid();
        QJsonArray runs{run(good, who)};
        QJsonArray ends;
        QJsonArray answers{answer(goodAnswer, good, who)};
        QString badKey;
        // The bad row is a run with mode 9, reported under "run:" plus its id.
        if (fault == u"mode") {
            runs.append(run(bad, who, 9));
            badKey = QStringLiteral("run:") + bad;
        } else if (fault == u"early") {
            runs.append(run(bad, who, 1, 100'000));
            badKey = QStringLiteral("run:") + bad;
        } else if (fault == u"stranger") {
            runs.append(run(bad, uuid()));
            badKey = QStringLiteral("run:") + bad;
        } else if (fault == u"kind") {
            answers.append(answer(bad, good, who, 7));
            badKey = QStringLiteral("answer:") + bad;
        } else if (fault == u"orphan") {
            answers.append(answer(bad, uuid(), who));
            badKey = QStringLiteral("answer:") + bad;
        } else if (fault == u"swapped") {
            // The answer names other, a learner that was sent, while its run belongs to who, so
            // the refusal is about the mismatch, not an unknown learner.
            answers.append(answer(bad, good, other));
            badKey = QStringLiteral("answer:") + bad;
        } else if (fault == u"outcome") {
            // An end has no id of its own, so the bad end is reported under the good run's id.
            ends.append(end(good, who, 12));
            badKey = QStringLiteral("end:") + good;
        }
        const QJsonObject batch{{"learners", QJsonArray{learner(who, QStringLiteral("A")), learner(other, "B")}},
                                {"runs", runs},
                                {"ends", ends},
                                {"answers", answers}};
        // Sent twice, the bad row gets the same refusal both times, while the good rows go from
        // "stored" to "known".
        for (int time = 0; time < 2; ++time) {
            QString error;
            const QMap<QString, QString> results = submit(classroom, batch, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(results.value(badKey), reason);
            QCOMPARE(results.value(QStringLiteral("run:") + good),
                     time == 0 ? QStringLiteral("stored") : QStringLiteral("known"));
            QCOMPARE(results.value(QStringLiteral("answer:") + goodAnswer),
                     time == 0 ? QStringLiteral("stored") : QStringLiteral("known"));
        }
        // Two sends but one refused row: a refusal is counted once.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.refused")), 1);
        // Only the good answer is kept, whichever fault was built.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.answers")), 1);
    }

    // A batch that is not what the function takes fails as a whole, with a
    // data exception (class 22) the sender does not send again.
    void aMalformedBatchIsADataException()
    {
        PgConnection classroom;
        pupil(classroom);
        QString error;
        // A run whose id does not parse as a uuid fails the whole call, with an error state in
        // class 22.
        submit(classroom, QJsonObject{{"runs", QJsonArray{QJsonObject{{"id", "not a uuid"}}}}}, &error);
        QVERIFY2(error.startsWith(QStringLiteral("22")), qPrintable(error));
        // A JSON array where an object is expected is also a class 22 failure.
        const PgConnection::Result array =
            classroom.execParams(QStringLiteral("SELECT * FROM wordmill.submit($1::jsonb)"), {QStringLiteral("[]")});
        QCOMPARE(sqlStateClass(array.sqlState), QStringLiteral("22"));
    }

    // Once the teacher has removed a learner, what a computer still holds
    // for them is refused and counted, never stored again, and the learner
    // is not made again by the batch that names them.
    void aRemovedLearnersRowsAreSkippedAndCounted()
    {
        PgConnection classroom;
        pupil(classroom);
        const QString gone = uuid(), stays = uuid(), before = uuid();
        QString error;
        // First the learner and one run are stored while the learner still exists.
        submit(classroom,
               {{"learners", QJsonArray{learner(gone, QStringLiteral("卒業生"))}},
                {"runs", QJsonArray{run(before, gone)}}},
               &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        PgConnection sensei;
        teacher(sensei);
        // remove_learner returns a boolean, which comes back as the text "t".
        const PgConnection::Result removed =
            sensei.execParams(QStringLiteral("SELECT wordmill.remove_learner($1::uuid)"), {gone});
        QVERIFY2(removed.ok, qPrintable(removed.message));
        QCOMPARE(removed.value(0, 0), QStringLiteral("t"));
        // Removing the learner also removed their run.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 0);

        const QString late = uuid(), kept = uuid();
        QJsonArray answers;
        QStringList lateAnswers;
        // Five answers to a run of the removed learner, each with its own id.
        for (int n = 0; n < 5; ++n) {
            lateAnswers << uuid();
            answers.append(answer(lateAnswers.back(), late, gone));
        }
        const QJsonObject batch{
            {"learners", QJsonArray{learner(gone, QStringLiteral("卒業生")), learner(stays, QStringLiteral("在校生"))}},
            {"runs", QJsonArray{run(late, gone), run(kept, stays)}},
            {"ends", QJsonArray{end(late, gone)}},
            {"answers", answers}};
        // Sent twice, each row of the removed learner gets the same refusal both times.
        for (int time = 0; time < 2; ++time) {
            const QMap<QString, QString> results = submit(classroom, batch, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(results.value(QStringLiteral("run:") + late), QStringLiteral("refused: learner removed"));
            QCOMPARE(results.value(QStringLiteral("end:") + late), QStringLiteral("refused: learner removed"));
            for (const QString &id : lateAnswers)
                QCOMPARE(results.value(QStringLiteral("answer:") + id), QStringLiteral("refused: learner removed"));
            // The other learner's run is not refused for a removal, whatever else its result is.
            QVERIFY(results.value(QStringLiteral("run:") + kept) != QStringLiteral("refused: learner removed"));
        }
        // 7 is the late run, its end and five answers, counted once despite two sends.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.refused WHERE reason = 'learner removed'")), 7);
        // Only the staying learner exists: the batch that names the removed one does not recreate
        // them.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.learners")), 1);
        // The one run left is the staying learner's.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 1);
        // The server's log says so, with the login.
        QFile log(cluster_->logFile());
        // The server log records the same 7 rows, with the pupil's login and the reason.
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(
            QStringLiteral("7 row(s) from %1_pupil not stored: learner removed (7)").arg(database_).toUtf8()));
    }

    // Run again (after an upgrade of the program), the setup keeps every
    // row and renews the functions and grants; a teacher's login reads the
    // class, which the classroom's cannot.
    void setupRunsAgain()
    {
        PgConnection classroom;
        pupil(classroom);
        const QString who = uuid();
        QString error;
        submit(classroom,
               {{"learners", QJsonArray{learner(who, QStringLiteral("A"))}}, {"runs", QJsonArray{run(uuid(), who)}}},
               &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        PgConnection admin;
        QVERIFY(admin.open(cluster_->conninfo(database_, QStringLiteral("admin"), QStringLiteral("admin-pw"))));
        // On a database already at the current version, setup reports that version as its starting
        // point and succeeds.
        const ServerSchema::Setup again = ServerSchema::setup(admin);
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(again.from, ServerSchema::kVersion);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 1);
        // The learner already exists, so a batch of one run and no learners returns exactly one
        // result.
        QVERIFY(submit(classroom, {{"runs", QJsonArray{run(uuid(), who)}}}, &error).size() == 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM wordmill.runs")), 2);

        PgConnection sensei;
        teacher(sensei);
        // The teacher role may read the runs but is refused a DELETE with 42501.
        const PgConnection::Result read = sensei.exec(QStringLiteral("SELECT count(*) FROM wordmill.runs"));
        QVERIFY2(read.ok, qPrintable(read.message));
        QCOMPARE(read.value(0, 0), QStringLiteral("2"));
        QCOMPARE(sensei.exec(QStringLiteral("DELETE FROM wordmill.runs")).sqlState, QStringLiteral("42501"));
    }

    // A server set up by a newer program is left as it is: the setup
    // changes nothing and says why, and the check says so too.
    void aNewerSchemaIsRefused()
    {
        // The superuser raises the stored version past kVersion and drops roster(), so a later
        // count shows whether setup recreated it.
        QVERIFY(cluster_->superuser(
            QStringLiteral("UPDATE wordmill.schema_version SET version = %1; DROP FUNCTION wordmill.roster()")
                .arg(ServerSchema::kVersion + 1),
            database_));
        PgConnection admin;
        QVERIFY(admin.open(cluster_->conninfo(database_, QStringLiteral("admin"), QStringLiteral("admin-pw"))));
        const ServerSchema::Setup refused = ServerSchema::setup(admin);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.from, ServerSchema::kVersion + 1);
        QVERIFY2(refused.message.contains(QStringLiteral("newer")), qPrintable(refused.message));
        // roster() is still gone: setup changed nothing.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'roster'")), 0);

        PgConnection classroom;
        pupil(classroom);
        // The check through the classroom login also names the newer schema.
        const ServerSchema::Check checked = ServerSchema::check(classroom);
        QVERIFY(!checked.ok);
        QVERIFY2(checked.problem.contains(QStringLiteral("newer")), qPrintable(checked.problem));
    }

    // Without CREATEROLE the setup needs the two roles made beforehand;
    // when they are missing it says so and makes nothing.
    void setupNeedsTheRolesOrCreateRole()
    {
        // A login owning the database but without CREATEROLE, while the two roles do not exist
        // yet.
        const QString owner = database_ + QStringLiteral("_owner");
        QVERIFY(cluster_->addLogin(owner, QStringLiteral("owner-pw")));
        QVERIFY(cluster_->superuser(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database_, owner)));
        PgConnection connection;
        QVERIFY(connection.open(cluster_->conninfo(database_, owner, QStringLiteral("owner-pw"))));
        const ServerSchema::Setup refused = ServerSchema::setup(connection);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.message.contains(QStringLiteral("CREATEROLE")), qPrintable(refused.message));
        // The refused setup left no wordmill schema behind.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'wordmill'")), 0);

        // With both roles made beforehand by the superuser, the same login's setup succeeds.
        QVERIFY(cluster_->superuser(
            QStringLiteral("CREATE ROLE %1_classroom NOLOGIN; CREATE ROLE %1_teacher NOLOGIN").arg(database_)));
        const ServerSchema::Setup made = ServerSchema::setup(connection);
        QVERIFY2(made.ok, qPrintable(made.message));
        QCOMPARE(scalar(QStringLiteral("SELECT wordmill.schema_version()")), ServerSchema::kVersion);
    }

    // The class tool: setup from a connection string, and the check through
    // the service "wordmill" found in the user's service file.
    void theClassToolSetsUpAndChecks()
    {
        // A temporary home, with PGSERVICEFILE removed and PGSYSCONFDIR pointed at it, so libpq
        // finds a service only in the .pg_service.conf written there.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("PGSERVICEFILE"));
        environment.insert(QStringLiteral("PGSYSCONFDIR"), home.path());
        tool.setProcessEnvironment(environment);
        // WORDMILL_BUILD_DIR is the build directory, passed in as a macro.
        const QString program = QStringLiteral(WORDMILL_BUILD_DIR "/wordmill-class");

        tool.start(program, {QStringLiteral("server"), QStringLiteral("setup"),
                             cluster_->conninfo(database_, QStringLiteral("admin"), QStringLiteral("admin-pw"))});
        // Each run of the tool gets up to 60 seconds.
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        QVERIFY(tool.readAllStandardOutput().contains("functions and grants renewed"));

        // With no service file yet, the check exits with 1 and says that no wordmill service is
        // defined.
        tool.start(program, {QStringLiteral("server"), QStringLiteral("check")});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardError().contains("no service \"wordmill\" is defined"));

        QFile service(home.filePath(QStringLiteral(".pg_service.conf")));
        QVERIFY(service.open(QIODevice::WriteOnly));
        // The service connects over the cluster's socket directory and port as this database's
        // pupil.
        service.write(QStringLiteral("[wordmill]\nhost=%1\nport=%2\ndbname=%3\nuser=%3_pupil\npassword=pupil-pw\n")
                          .arg(cluster_->socketDir())
                          .arg(cluster_->port())
                          .arg(database_)
                          .toUtf8());
        service.close();
        tool.start(program, {QStringLiteral("server"), QStringLiteral("check")});
        QVERIFY(tool.waitForFinished(60000));
        const QByteArray out = tool.readAllStandardOutput();
        QVERIFY2(tool.exitCode() == 0, (out + tool.readAllStandardError()).constData());
        QVERIFY2(out.contains("roles: classroom"), out.constData());
        QVERIFY2(out.contains(QStringLiteral("schema: version %1").arg(ServerSchema::kVersion).toUtf8()),
                 out.constData());
        // The password from the service file must not appear in the output.
        QVERIFY2(!out.contains("pupil-pw"), out.constData());
        QVERIFY(out.endsWith("ok\n"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestServerSchema)
#include "test_serverschema.moc"

/*
 * Reads the server's learners into Learner values and writes a roster back. Both readers go
 * through readLearners, which runs one query and builds a Learner from each row with a
 * caller-supplied function. write works in a single transaction: it notes a new roster under a
 * fresh UUID, then upserts each learner that came from the roster, tagged with that roster's id,
 * and commits. Any failure along the way rolls back and hands the server's message and SQLSTATE to
 * the caller.
 */
#include "record/server/ServerRoster.h"

#include <QUuid>
#include <functional>

namespace ServerRoster {

namespace {

// The learners a query gives, each made from its row.
bool readLearners(PgConnection &connection, const QString &sql, std::vector<Learner> &learners, QString *error,
                  const std::function<Learner(const PgConnection::Row &)> &learnerFrom)
{
    // Clearing first means the vector holds only this query's rows, never rows left over from an
    // earlier call.
    learners.clear();
    const PgConnection::Result result =
        connection.execEach(sql, {}, [&](const PgConnection::Row &row) { learners.push_back(learnerFrom(row)); });
    if (result.ok)
        return true;
    // Rows appended before the error are dropped, so a caller never sees a partial list next to a
    // false result.
    learners.clear();
    // error is optional: with a null pointer the caller learns only success or failure.
    if (error)
        *error = result.message;
    return false;
}

}  // namespace

bool fetch(PgConnection &connection, std::vector<Learner> &learners, QString *error)
{
    return readLearners(
        connection,
        QStringLiteral("SELECT id::text, roster_id, class_name, grade, number, name, kana FROM wordmill.roster()"),
        learners, error, [](const PgConnection::Row &row) {
            Learner learner;
            learner.id = row.text(0);
            // A NULL roster_id becomes a null QString, and write turns an empty rosterId back into
            // SQL NULL.
            learner.rosterId = row.isNull(1) ? QString() : row.text(1);
            learner.className = row.text(2);
            learner.grade = row.text(3);
            learner.number = static_cast<int>(row.number(4));
            learner.name = row.text(5);
            learner.kana = row.text(6);
            return learner;
        });
}

bool fetchAccounts(PgConnection &connection, std::vector<Learner> &learners, QString *error)
{
    // Only learners with an account that are not hidden are read. Ordering by account and then id
    // keeps the order stable when two rows share an account.
    return readLearners(connection,
                        QStringLiteral("SELECT id::text, account FROM wordmill.learners "
                                       "WHERE account IS NOT NULL AND NOT hidden ORDER BY account, id"),
                        learners, error, [](const PgConnection::Row &row) {
                            Learner learner;
                            learner.id = row.text(0);
                            // The account text serves as both name and account; every other field
                            // keeps the Learner default.
                            learner.name = row.text(1);
                            learner.account = learner.name;
                            return learner;
                        });
}

bool write(PgConnection &connection, const std::vector<Learner> &learners, const QString &className,
           const QString &source, QString *error, QString *sqlState)
{
    // Shared failure path: it fills error and sqlState when given and rolls back the open
    // transaction. The rollback is skipped when the connection is closed, since there is nothing
    // left to send it on.
    const auto failed = [&](const PgConnection::Result &result) {
        if (error)
            *error = result.message;
        if (sqlState)
            *sqlState = result.sqlState;
        if (connection.isOpen())
            connection.exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    PgConnection::Result result = connection.exec(QStringLiteral("BEGIN"));
    if (!result.ok)
        return failed(result);
    // A new UUID on each call, so every write notes its own rosters row, and each learner written
    // points at it through from_roster.
    const QString rosterId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    result = connection.execParams(
        QStringLiteral("INSERT INTO wordmill.rosters(id, class_name, source) VALUES($1::uuid, $2, $3)"),
        {rosterId, className, source});
    if (!result.ok)
        return failed(result);
    // Null strings are sent as '' because those learners columns are NOT NULL, and an explicit
    // NULL would fail the insert instead of taking the column's '' default.
    const auto text = [](const QString &value) { return std::optional<QString>(value.isNull() ? QString("") : value); };
    for (const Learner &learner : learners) {
        // Default learners and other computers' account learners are never written.
        if (learner.isDefault || learner.isOtherAccount())
            continue;
        // INSERT ... SELECT ... WHERE NOT EXISTS yields no row for an id in removed_learners, so a
        // removed learner is silently skipped and result stays ok. On conflict, the roster fields,
        // hidden and from_roster are overwritten, while account, added_at and added_by keep their
        // stored values.
        result = connection.execParams(
            QStringLiteral(
                "INSERT INTO wordmill.learners(id, roster_id, class_name, grade, number, name, kana, hidden, "
                "from_roster) SELECT $1::uuid, $2, $3, $4, $5::integer, $6, $7, $8::boolean, $9::uuid "
                "WHERE NOT EXISTS (SELECT 1 FROM wordmill.removed_learners d WHERE d.id = $1::uuid) "
                "ON CONFLICT (id) DO UPDATE SET roster_id = excluded.roster_id, class_name = excluded.class_name, "
                "grade = excluded.grade, number = excluded.number, name = excluded.name, kana = excluded.kana, "
                "hidden = excluded.hidden, from_roster = excluded.from_roster"),
            {learner.id, learner.rosterId.isEmpty() ? std::nullopt : std::optional<QString>(learner.rosterId),
             text(learner.className), text(learner.grade), QString::number(learner.number), text(learner.name),
             text(learner.kana), learner.hidden ? QStringLiteral("true") : QStringLiteral("false"), rosterId});
        if (!result.ok)
            return failed(result);
    }
    // A failed COMMIT also goes through failed, so the caller gets the server's reason.
    result = connection.exec(QStringLiteral("COMMIT"));
    if (!result.ok)
        return failed(result);
    return true;
}

}  // namespace ServerRoster

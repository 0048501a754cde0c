#include "record/server/ServerRoster.h"

#include <QUuid>

namespace ServerRoster {

bool fetch(PgConnection &connection, std::vector<Learner> &learners, QString *error)
{
    learners.clear();
    const PgConnection::Result result = connection.exec(
        QStringLiteral("SELECT id::text, roster_id, class_name, grade, number, name, kana FROM wordmill.roster()"));
    if (!result.ok) {
        if (error)
            *error = result.message;
        return false;
    }
    learners.reserve(result.rows.size());
    for (size_t row = 0; row < result.rows.size(); ++row) {
        Learner learner;
        learner.id = result.value(row, 0);
        learner.rosterId = result.isNull(row, 1) ? QString() : result.value(row, 1);
        learner.className = result.value(row, 2);
        learner.grade = result.value(row, 3);
        learner.number = result.value(row, 4).toInt();
        learner.name = result.value(row, 5);
        learner.kana = result.value(row, 6);
        learners.push_back(std::move(learner));
    }
    return true;
}

bool fetchAccounts(PgConnection &connection, std::vector<Learner> &learners, QString *error)
{
    learners.clear();
    const PgConnection::Result result = connection.exec(
        QStringLiteral("SELECT id::text, account FROM wordmill.learners WHERE account IS NOT NULL AND NOT hidden "
                       "ORDER BY account, id"));
    if (!result.ok) {
        if (error)
            *error = result.message;
        return false;
    }
    learners.reserve(result.rows.size());
    for (size_t row = 0; row < result.rows.size(); ++row) {
        Learner learner;
        learner.id = result.value(row, 0);
        learner.name = result.value(row, 1);
        learner.account = learner.name;
        learners.push_back(std::move(learner));
    }
    return true;
}

bool write(PgConnection &connection, const std::vector<Learner> &learners, const QString &className,
           const QString &source, QString *error, QString *sqlState)
{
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
    const QString rosterId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    result = connection.execParams(
        QStringLiteral("INSERT INTO wordmill.rosters(id, class_name, source) VALUES($1::uuid, $2, $3)"),
        {rosterId, className, source});
    if (!result.ok)
        return failed(result);
    const auto text = [](const QString &value) { return std::optional<QString>(value.isNull() ? QString("") : value); };
    for (const Learner &learner : learners) {
        if (learner.isDefault || learner.isOtherAccount())
            continue;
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
    result = connection.exec(QStringLiteral("COMMIT"));
    if (!result.ok)
        return failed(result);
    return true;
}

}  // namespace ServerRoster

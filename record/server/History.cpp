#include "record/server/History.h"

namespace ServerHistory {

namespace {

QDateTime timeFrom(const PgConnection::Result &result, size_t row, int column)
{
    return result.isNull(row, column) ? QDateTime()
                                      : QDateTime::fromMSecsSinceEpoch(result.value(row, column).toLongLong(), Qt::UTC);
}

bool failed(PgConnection &connection, const PgConnection::Result &result, QString *error, QString *sqlState)
{
    if (error)
        *error = result.message;
    if (sqlState)
        *sqlState = result.sqlState;
    if (connection.isOpen())
        connection.exec(QStringLiteral("ROLLBACK"));
    return false;
}

FetchedRun runFrom(const PgConnection::Result &result, size_t row, int first)
{
    FetchedRun run;
    run.uuid = result.value(row, first);
    run.row.mode = result.value(row, first + 1).toInt();
    run.row.lessonKey = result.value(row, first + 2);
    run.row.lessonTitle = result.value(row, first + 3);
    run.row.startedAt = timeFrom(result, row, first + 4);
    run.row.endedAt = timeFrom(result, row, first + 5);
    run.row.asked = result.value(row, first + 6).toInt();
    run.row.right = result.value(row, first + 7).toInt();
    if (!result.isNull(row, first + 8))
        run.row.score = result.value(row, first + 8).toInt();
    run.row.outcome = static_cast<RunOutcome>(result.value(row, first + 9).toInt());
    return run;
}

FetchedAnswer answerFrom(const PgConnection::Result &result, size_t row, int first)
{
    FetchedAnswer answer;
    answer.uuid = result.value(row, first);
    answer.runUuid = result.value(row, first + 1);
    answer.row.lessonKey = result.value(row, first + 2);
    answer.row.spelling = result.value(row, first + 3);
    answer.row.kind = static_cast<AnswerKind>(result.value(row, first + 4).toInt());
    answer.row.at = timeFrom(result, row, first + 5);
    return answer;
}

// A PostgreSQL array literal of the values, NULL for a missing one. UUIDs
// and numbers only: nothing in them needs quoting.
QString arrayOf(const QStringList &values)
{
    return QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

bool fetch(PgConnection &connection, const QString &learnerId, FetchedHistory &history, QString *error,
           QString *sqlState, bool withAnswers)
{
    history = FetchedHistory();
    // Runs and answers from one snapshot, so that no answer comes without its run.
    PgConnection::Result result = connection.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    if (!result.ok)
        return failed(connection, result, error, sqlState);
    result = connection.execParams(
        QStringLiteral("SELECT id::text, mode, lesson_key, lesson_title, started_at, ended_at, asked, right_count, "
                       "score, outcome FROM wordmill.history_runs($1::uuid)"),
        {learnerId});
    if (!result.ok)
        return failed(connection, result, error, sqlState);
    history.runs.reserve(result.rows.size());
    for (size_t row = 0; row < result.rows.size(); ++row)
        history.runs.push_back(runFrom(result, row, 0));
    if (!withAnswers) {
        result = connection.exec(QStringLiteral("COMMIT"));
        return result.ok || failed(connection, result, error, sqlState);
    }
    result = connection.execParams(QStringLiteral("SELECT id::text, run_id::text, lesson_key, spelling, kind, "
                                                  "answered_at FROM wordmill.history_answers($1::uuid)"),
                                   {learnerId});
    if (!result.ok)
        return failed(connection, result, error, sqlState);
    history.answers.reserve(result.rows.size());
    for (size_t row = 0; row < result.rows.size(); ++row)
        history.answers.push_back(answerFrom(result, row, 0));
    result = connection.exec(QStringLiteral("COMMIT"));
    if (!result.ok)
        return failed(connection, result, error, sqlState);
    return true;
}

bool fetchLearners(PgConnection &connection, const std::vector<Wanted> &wanted, bool withAnswers,
                   std::vector<FetchedLearner> &fetched, std::map<QString, ServerCounts> &counts, QString *error)
{
    fetched.clear();
    counts.clear();
    if (wanted.empty())
        return true;
    QStringList ids, since, partIds;
    std::map<QString, size_t> index;
    for (const Wanted &learner : wanted) {
        index.emplace(learner.learnerId, fetched.size());
        fetched.push_back(FetchedLearner{learner.learnerId, {}, !learner.since});
        ids << learner.learnerId;
        since << (learner.since ? QString::number(learner.since->toMSecsSinceEpoch()) : QStringLiteral("NULL"));
        if (learner.since)
            partIds << learner.learnerId;
    }
    const QString idArray = arrayOf(ids);
    const QString sinceArray = arrayOf(since);
    PgConnection::Result result = connection.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    if (!result.ok)
        return failed(connection, result, error, nullptr);
    result = connection.execParams(
        QStringLiteral(
            "SELECT r.learner_id::text, r.id::text, r.mode, r.lesson_key, r.lesson_title, "
            "(extract(epoch FROM r.started_at) * 1000)::bigint, (extract(epoch FROM e.ended_at) * 1000)::bigint, "
            "coalesce(e.asked, 0), coalesce(e.right_count, 0), e.score, coalesce(e.outcome, 0) "
            "FROM unnest($1::uuid[], $2::bigint[]) AS w(learner, since) "
            "JOIN wordmill.runs r ON r.learner_id = w.learner "
            "LEFT JOIN wordmill.run_ends e ON e.run_id = r.id "
            "WHERE w.since IS NULL OR r.started_at >= to_timestamp(w.since / 1000.0)"),
        {idArray, sinceArray});
    if (!result.ok)
        return failed(connection, result, error, nullptr);
    for (size_t row = 0; row < result.rows.size(); ++row) {
        const auto learner = index.find(result.value(row, 0));
        if (learner != index.end())
            fetched[learner->second].history.runs.push_back(runFrom(result, row, 1));
    }
    if (withAnswers) {
        result = connection.execParams(
            QStringLiteral("SELECT a.learner_id::text, a.id::text, a.run_id::text, a.lesson_key, a.spelling, a.kind, "
                           "(extract(epoch FROM a.answered_at) * 1000)::bigint "
                           "FROM unnest($1::uuid[], $2::bigint[]) AS w(learner, since) "
                           "JOIN wordmill.answers a ON a.learner_id = w.learner "
                           "WHERE w.since IS NULL OR a.answered_at >= to_timestamp(w.since / 1000.0)"),
            {idArray, sinceArray});
        if (!result.ok)
            return failed(connection, result, error, nullptr);
        for (size_t row = 0; row < result.rows.size(); ++row) {
            const auto learner = index.find(result.value(row, 0));
            if (learner != index.end())
                fetched[learner->second].history.answers.push_back(answerFrom(result, row, 1));
        }
    }
    if (!partIds.isEmpty()) {
        // What the server holds of each learner read in part, all of it:
        // the caller holds every row when its counts and sums are these.
        // A UUID's weight, its first 32 bits, as RecordStore::uuidWeight.
        result = connection.execParams(
            QStringLiteral("SELECT w.learner::text, r.runs, r.runs_sum, r.ends, r.ends_sum, a.answers, a.answers_sum "
                           "FROM unnest($1::uuid[]) AS w(learner) "
                           "CROSS JOIN LATERAL (SELECT count(*) AS runs, "
                           "coalesce(sum(('x' || left(r.id::text, 8))::bit(32)::bigint), 0) AS runs_sum, "
                           "count(e.run_id) AS ends, "
                           "coalesce(sum(('x' || left(e.run_id::text, 8))::bit(32)::bigint), 0) AS ends_sum "
                           "FROM wordmill.runs r LEFT JOIN wordmill.run_ends e ON e.run_id = r.id "
                           "WHERE r.learner_id = w.learner) AS r "
                           "CROSS JOIN LATERAL (SELECT count(*) AS answers, "
                           "coalesce(sum(('x' || left(a.id::text, 8))::bit(32)::bigint), 0) AS answers_sum "
                           "FROM wordmill.answers a WHERE $2 AND a.learner_id = w.learner) AS a"),
            {arrayOf(partIds), withAnswers ? QStringLiteral("true") : QStringLiteral("false")});
        if (!result.ok)
            return failed(connection, result, error, nullptr);
        for (size_t row = 0; row < result.rows.size(); ++row)
            counts[result.value(row, 0)] =
                ServerCounts{result.value(row, 1).toLongLong(), result.value(row, 3).toLongLong(),
                             result.value(row, 5).toLongLong(), result.value(row, 2).toLongLong(),
                             result.value(row, 4).toLongLong(), result.value(row, 6).toLongLong()};
    }
    result = connection.exec(QStringLiteral("COMMIT"));
    return result.ok || failed(connection, result, error, nullptr);
}

}  // namespace ServerHistory

#include "record/server/History.h"

namespace ServerHistory {

namespace {

using Row = PgConnection::Row;

QDateTime timeFrom(const Row &row, int column)
{
    return row.isNull(column) ? QDateTime() : QDateTime::fromMSecsSinceEpoch(row.number(column), Qt::UTC);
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

// A run from its columns: id, mode, lesson key and title, start, end,
// asked, right, score, outcome, from the column first on.
FetchedRun runFrom(const Row &row, int first)
{
    FetchedRun run;
    run.uuid = row.text(first);
    run.row.mode = static_cast<int>(row.number(first + 1));
    run.row.lessonKey = row.text(first + 2);
    run.row.lessonTitle = row.text(first + 3);
    run.row.startedAt = timeFrom(row, first + 4);
    run.row.endedAt = timeFrom(row, first + 5);
    run.row.asked = static_cast<int>(row.number(first + 6));
    run.row.right = static_cast<int>(row.number(first + 7));
    if (!row.isNull(first + 8))
        run.row.score = static_cast<int>(row.number(first + 8));
    run.row.outcome = static_cast<RunOutcome>(row.number(first + 9));
    return run;
}

// An answer from its columns: id, run, lesson key, spelling, kind, time.
FetchedAnswer answerFrom(const Row &row, int first)
{
    FetchedAnswer answer;
    answer.uuid = row.text(first);
    answer.runUuid = row.text(first + 1);
    answer.row.lessonKey = row.text(first + 2);
    answer.row.spelling = row.text(first + 3);
    answer.row.kind = static_cast<AnswerKind>(row.number(first + 4));
    answer.row.at = timeFrom(row, first + 5);
    return answer;
}

// A PostgreSQL array literal of the values, NULL for a missing one. UUIDs
// and ISO times only: nothing in them needs quoting.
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
    result = connection.execEach(
        QStringLiteral("SELECT id::text, mode, lesson_key, lesson_title, started_at, ended_at, asked, right_count, "
                       "score, outcome FROM wordmill.history_runs($1::uuid)"),
        {learnerId}, [&](const Row &row) { history.runs.push_back(runFrom(row, 0)); });
    if (!result.ok)
        return failed(connection, result, error, sqlState);
    if (withAnswers) {
        result =
            connection.execEach(QStringLiteral("SELECT id::text, run_id::text, lesson_key, spelling, kind, "
                                               "answered_at FROM wordmill.history_answers($1::uuid)"),
                                {learnerId}, [&](const Row &row) { history.answers.push_back(answerFrom(row, 0)); });
        if (!result.ok)
            return failed(connection, result, error, sqlState);
    }
    result = connection.exec(QStringLiteral("COMMIT"));
    return result.ok || failed(connection, result, error, sqlState);
}

bool fetchLearners(PgConnection &connection, const std::vector<Wanted> &wanted, bool withAnswers,
                   const std::function<void(FetchedLearner &&)> &each, std::map<QString, ServerCounts> &counts,
                   QString *error)
{
    counts.clear();
    if (wanted.empty())
        return true;
    QStringList ids, since, partIds, openRuns;
    std::map<QString, size_t> index;
    std::vector<FetchedLearner> held;
    for (const Wanted &learner : wanted) {
        if (!index.emplace(learner.learnerId, held.size()).second)
            continue;  // asked for twice: read once
        held.push_back(FetchedLearner{learner.learnerId, {}, !learner.since});
        ids << learner.learnerId;
        since << (learner.since ? learner.since->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("NULL"));
        if (learner.since) {
            partIds << learner.learnerId;
            openRuns << learner.openRuns;
        }
    }
    const QString idArray = arrayOf(ids);
    const QString sinceArray = arrayOf(since);
    std::vector<bool> handed(held.size(), false);
    const auto handOver = [&](size_t at) {
        FetchedLearner learner = std::move(held[at]);
        // What may still come of them is only a part.
        held[at] = FetchedLearner{learner.learnerId, {}, false};
        handed[at] = true;
        each(std::move(learner));
    };
    // The rows come a learner's after another's, as the server reads them:
    // a learner is handed over when the next one's rows begin.
    size_t current = held.size();
    const auto learnerOf = [&](const Row &row, bool streamed) -> FetchedLearner * {
        const QString id = row.text(0);
        if (current < held.size() && held[current].learnerId == id)
            return &held[current];
        const auto found = index.find(id);
        if (found == index.end())
            return nullptr;
        if (streamed && current < held.size())
            handOver(current);
        current = found->second;
        return &held[current];
    };
    const auto handOverTheRest = [&] {
        if (current < held.size())
            handOver(current);
        current = held.size();
        for (size_t at = 0; at < held.size(); ++at) {
            if (!handed[at])
                handOver(at);
        }
    };
    PgConnection::Result result = connection.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    if (!result.ok)
        return failed(connection, result, error, nullptr);
    // A class's rows are read faster by one process than by workers that
    // first have to be started.
    result = connection.exec(QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 0"));
    if (!result.ok)
        return failed(connection, result, error, nullptr);
    // Each learner's rows are read on their own through the learner's
    // index (OFFSET 0 keeps the planner from joining the whole school's
    // runs to the class instead), a time on from the index itself.
    result = connection.execStreamed(
        QStringLiteral("SELECT w.learner::text, x.* FROM unnest($1::uuid[], $2::timestamptz[]) AS w(learner, since) "
                       "CROSS JOIN LATERAL (SELECT r.id::text, r.mode, r.lesson_key, r.lesson_title, "
                       "(extract(epoch FROM r.started_at) * 1000)::bigint, "
                       "(extract(epoch FROM e.ended_at) * 1000)::bigint, coalesce(e.asked, 0), "
                       "coalesce(e.right_count, 0), e.score, coalesce(e.outcome, 0) "
                       "FROM wordmill.runs r LEFT JOIN wordmill.run_ends e ON e.run_id = r.id "
                       "WHERE r.learner_id = w.learner "
                       "AND (w.since IS NULL OR r.started_at >= w.since OR r.id = ANY($3::uuid[])) OFFSET 0) AS x"),
        {idArray, sinceArray, arrayOf(openRuns)}, [&](const Row &row) {
            // With answers to come, the runs are kept until they have.
            if (FetchedLearner *learner = learnerOf(row, !withAnswers))
                learner->history.runs.push_back(runFrom(row, 1));
        });
    if (!result.ok)
        return failed(connection, result, error, nullptr);
    if (withAnswers) {
        current = held.size();
        result = connection.execStreamed(
            QStringLiteral(
                "SELECT w.learner::text, x.* FROM unnest($1::uuid[], $2::timestamptz[]) AS w(learner, since) "
                "CROSS JOIN LATERAL (SELECT a.id::text, a.run_id::text, a.lesson_key, a.spelling, a.kind, "
                "(extract(epoch FROM a.answered_at) * 1000)::bigint FROM wordmill.answers a "
                "WHERE a.learner_id = w.learner AND (w.since IS NULL OR a.answered_at >= w.since) "
                "OFFSET 0) AS x"),
            {idArray, sinceArray}, [&](const Row &row) {
                if (FetchedLearner *learner = learnerOf(row, true))
                    learner->history.answers.push_back(answerFrom(row, 1));
            });
        if (!result.ok)
            return failed(connection, result, error, nullptr);
    }
    handOverTheRest();
    if (!partIds.isEmpty()) {
        // What the server holds of each learner read in part, all of it:
        // the caller holds every row when its counts and sums are these.
        // A run's end needs no count of its own: an end comes to a run
        // fetched without one, which is asked for again until it has it.
        result = connection.execEach(
            QStringLiteral("SELECT w.learner::text, r.runs, r.starts, a.answers, a.answer_times "
                           "FROM unnest($1::uuid[]) AS w(learner) "
                           "CROSS JOIN LATERAL (SELECT count(*) AS runs, "
                           "coalesce(sum((extract(epoch FROM r.started_at) * 1000)::bigint), 0) AS starts "
                           "FROM wordmill.runs r WHERE r.learner_id = w.learner) AS r "
                           "CROSS JOIN LATERAL (SELECT count(*) AS answers, "
                           "coalesce(sum((extract(epoch FROM a.answered_at) * 1000)::bigint), 0) AS answer_times "
                           "FROM wordmill.answers a WHERE $2 AND a.learner_id = w.learner) AS a"),
            {arrayOf(partIds), withAnswers ? QStringLiteral("true") : QStringLiteral("false")}, [&](const Row &row) {
                counts[row.text(0)] = ServerCounts{row.number(1), row.number(2), row.number(3), row.number(4)};
            });
        if (!result.ok)
            return failed(connection, result, error, nullptr);
    }
    result = connection.exec(QStringLiteral("COMMIT"));
    return result.ok || failed(connection, result, error, nullptr);
}

}  // namespace ServerHistory

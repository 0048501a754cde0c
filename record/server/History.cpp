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
    for (size_t row = 0; row < result.rows.size(); ++row) {
        FetchedRun run;
        run.uuid = result.value(row, 0);
        run.row.mode = result.value(row, 1).toInt();
        run.row.lessonKey = result.value(row, 2);
        run.row.lessonTitle = result.value(row, 3);
        run.row.startedAt = timeFrom(result, row, 4);
        run.row.endedAt = timeFrom(result, row, 5);
        run.row.asked = result.value(row, 6).toInt();
        run.row.right = result.value(row, 7).toInt();
        if (!result.isNull(row, 8))
            run.row.score = result.value(row, 8).toInt();
        run.row.outcome = static_cast<RunOutcome>(result.value(row, 9).toInt());
        history.runs.push_back(std::move(run));
    }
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
    for (size_t row = 0; row < result.rows.size(); ++row) {
        FetchedAnswer answer;
        answer.uuid = result.value(row, 0);
        answer.runUuid = result.value(row, 1);
        answer.row.lessonKey = result.value(row, 2);
        answer.row.spelling = result.value(row, 3);
        answer.row.kind = static_cast<AnswerKind>(result.value(row, 4).toInt());
        answer.row.at = timeFrom(result, row, 5);
        history.answers.push_back(std::move(answer));
    }
    result = connection.exec(QStringLiteral("COMMIT"));
    if (!result.ok)
        return failed(connection, result, error, sqlState);
    return true;
}

}  // namespace ServerHistory

/*
 * Moves rows from the local record to the server. step opens the record and the server connection
 * when they are not open, takes a batch from the outbox, sends it as one JSON parameter to the
 * server's submit function and marks each row with the server's result for it. A failure that may
 * pass returns a growing pause from backoff_; a batch refused with a permanent SQLSTATE is sent
 * again one row at a time until the row at fault is marked refused. run loops over step and
 * retries fetches of a history or the roster on a pause of their own.
 */
#include "record/server/Sender.h"

#include "record/RecordLog.h"
#include "record/RecordStore.h"
#include "record/server/History.h"
#include "record/server/PgConnection.h"
#include "record/server/RecordConnection.h"
#include "record/server/ServerRoster.h"
#include "record/server/ServerSchema.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <QThread>

Sender::Sender(Options options, Report report)
    : options_(std::move(options)),
      report_(std::move(report)),
      connectionName_(QStringLiteral("sender")),
      backoff_(options_.firstPauseMs, options_.capPauseMs)
{}

Sender::~Sender()
{
    // The server connection goes first; the SQLite connection is closed and removed by name,
    // leaving the name free again.
    server_.reset();
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

bool Sender::permanent(const QString &sqlState)
{
    // Class 22 is a data exception and 23 an integrity constraint violation, so the same rows
    // would be refused again; an empty state is neither.
    const QString kind = sqlStateClass(sqlState);
    return kind == QStringLiteral("22") || kind == QStringLiteral("23");
}

void Sender::problem(const QString &text)
{
    if (text == problem_)
        return;
    problem_ = text;
    // Each reason once, however often it comes again in a row.
    if (!text.isEmpty())
        qCWarning(lcRecord).noquote() << "the sender:" << text;
    // An empty text clears the problem and is reported as the bare "problem" line.
    report_(text.isEmpty() ? QStringLiteral("problem") : QStringLiteral("problem ") + text);
}

void Sender::tell(int waiting)
{
    // lastWaiting_ starts at -1, so the first count, even 0, is always reported.
    if (waiting == lastWaiting_)
        return;
    lastWaiting_ = waiting;
    report_(QStringLiteral("waiting %1").arg(waiting));
}

bool Sender::openRecord()
{
    if (recordOpen_)
        return true;
    QString error;
    if (!RecordConnection::open(options_.recordPath, connectionName_, &error)) {
        problem(error);
        return false;
    }
    recordOpen_ = true;
    return true;
}

bool Sender::connectServer()
{
    // A dropped connection is replaced; a new one is kept only if the server's schema function
    // answers with this program's version.
    if (server_ && server_->isOpen())
        return true;
    server_ = std::make_unique<PgConnection>();
    if (!server_->open(options_.conninfo)) {
        problem(QStringLiteral("the server cannot be reached: %1").arg(server_->lastError()));
        server_.reset();
        return false;
    }
    const PgConnection::Result version = server_->exec(QStringLiteral("SELECT wordmill.schema_version()"));
    if (!version.ok) {
        problem(QStringLiteral("the server is not set up for wordmill: %1").arg(version.message));
        server_.reset();
        return false;
    }
    if (version.value(0, 0).toInt() != ServerSchema::kVersion) {
        problem(QStringLiteral("the server's schema is version %1, this program's %2")
                    .arg(version.value(0, 0))
                    .arg(ServerSchema::kVersion));
        server_.reset();
        return false;
    }
    return true;
}

int Sender::failedTransiently(const QString &why)
{
    problem(why);
    return backoff_.next();
}

int Sender::step()
{
    if (!openRecord())
        return backoff_.next();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QString error;
    const int waiting = Outbox::waiting(db, &error);
    if (waiting < 0)
        return failedTransiently(QStringLiteral("the record cannot be read: %1").arg(error));
    tell(waiting);
    // With nothing waiting, a problem reading the record is over, but a problem with the server
    // stands until a batch goes.
    if (waiting == 0) {
        if (problem_.startsWith(QStringLiteral("the record")))
            problem(QString());
        return options_.idleMs;
    }
    if (!connectServer())
        return backoff_.next();

    // Row by row: one row alone, starts before ends before answers.
    const Outbox::Limits limits = rowByRow_ ? Outbox::Limits{1, 0, 0} : options_.limits;
    Outbox::Batch batch;
    if (!Outbox::next(db, limits, options_.account, batch, &error))
        return failedTransiently(QStringLiteral("the record cannot be read: %1").arg(error));
    if (batch.empty() && rowByRow_) {
        for (const Outbox::Limits one : {Outbox::Limits{0, 1, 0}, Outbox::Limits{0, 0, 1}}) {
            if (!Outbox::next(db, one, options_.account, batch, &error))
                return failedTransiently(QStringLiteral("the record cannot be read: %1").arg(error));
            if (!batch.empty())
                break;
        }
    }
    // An empty batch ends row-by-row sending.
    if (batch.empty()) {
        rowByRow_ = false;
        return options_.idleMs;
    }

    const PgConnection::Result result =
        server_->execParams(QStringLiteral("SELECT sent_part, sent_id, result FROM wordmill.submit($1::jsonb)"),
                            {QString::fromUtf8(QJsonDocument(batch.json).toJson(QJsonDocument::Compact))});
    if (!result.ok) {
        // A single refused row is marked Refused and sending goes on at once; a larger refused
        // batch switches to row by row and is retried at once, so no backoff is spent finding the
        // row at fault.
        if (permanent(result.sqlState)) {
            if (batch.rowKeys.size() == 1) {
                qCWarning(lcRecord).noquote() << "the server refused" << batch.rowKeys.first() << ":" << result.message;
                if (!Outbox::markAll(db, batch, Outbox::Refused, &error))
                    return failedTransiently(QStringLiteral("the record cannot be marked: %1").arg(error));
                rowByRow_ = false;
                return 0;
            }
            rowByRow_ = true;
            return 0;
        }
        // A dropped connection is made again at the next try.
        if (!server_->isOpen())
            server_.reset();
        return failedTransiently(QStringLiteral("the server did not take the runs: %1").arg(result.message));
    }
    // Results are keyed as part, colon, id, so a row with part "a" and id "7" becomes "a:7" for
    // Outbox::mark.
    QMap<QString, QString> results;
    int refused = 0;
    for (const QStringList &row : result.rows) {
        results.insert(row.value(0) + QLatin1Char(':') + row.value(1), row.value(2));
        if (row.value(2).startsWith(QStringLiteral("refused")))
            ++refused;
    }
    if (refused > 0)
        qCWarning(lcRecord) << "the server refused" << refused << "of" << batch.rowKeys.size()
                            << "rows it can no longer store (a removed learner's, or rows it cannot read)";
    if (!Outbox::mark(db, batch, results, &error))
        return failedTransiently(QStringLiteral("the record cannot be marked: %1").arg(error));
    // Only a batch the server took and the record marked resets the pause and clears the problem;
    // 0 sends the next batch at once.
    backoff_.reset();
    problem(QString());
    return 0;
}

bool Sender::fetch(const QString &asked)
{
    if (!openRecord() || !connectServer())
        return false;
    QString learnerId = asked;
    if (learnerId.isEmpty()) {
        // The account's own learner, who has no roster id to ask by.
        QSqlQuery query(QSqlDatabase::database(connectionName_, false));
        if (!query.exec(QStringLiteral("SELECT id FROM learners WHERE is_default = 1")) || !query.next()) {
            problem(QStringLiteral("the account's learner is not in the record: %1").arg(query.lastError().text()));
            return false;
        }
        learnerId = query.value(0).toString();
    }
    FetchedHistory history;
    QString error;
    if (!ServerHistory::fetch(*server_, learnerId, history, &error)) {
        // A lost connection is dropped so that the next call reconnects.
        if (!server_->isOpen())
            server_.reset();
        problem(QStringLiteral("the history of %1 could not be fetched: %2").arg(learnerId, error));
        return false;
    }
    if (!RecordStore::replaceFetched(QSqlDatabase::database(connectionName_, false), learnerId, history, &error)) {
        problem(QStringLiteral("the history of %1 could not be kept in the record: %2").arg(learnerId, error));
        return false;
    }
    problem(QString());
    report_(QStringLiteral("fetched %1 %2 %3").arg(learnerId).arg(history.runs.size()).arg(history.answers.size()));
    return true;
}

bool Sender::fetchRoster()
{
    if (!openRecord() || !connectServer())
        return false;
    std::vector<Learner> roster;
    QString error;
    if (!ServerRoster::fetch(*server_, roster, &error)) {
        if (!server_->isOpen())
            server_.reset();
        problem(QStringLiteral("the roster could not be fetched: %1").arg(error));
        return false;
    }
    if (!RecordStore::keepRoster(QSqlDatabase::database(connectionName_, false), roster, &error)) {
        problem(QStringLiteral("the roster could not be kept in the record: %1").arg(error));
        return false;
    }
    problem(QString());
    report_(QStringLiteral("roster %1").arg(roster.size()));
    return true;
}

int Sender::run(bool once, const Commands &commands)
{
    // What was asked and could not be done (the server away) is tried again
    // after pauses of its own: the last learner asked for, the roster.
    std::optional<QString> fetchDue;
    bool rosterDue = false;
    // A backoff of its own, so that retries of due work do not lengthen the sending pauses.
    Backoff dueBackoff(options_.firstPauseMs, options_.capPauseMs);
    QElapsedTimer clock;
    clock.start();
    qint64 dueAt = 0;
    const auto doDue = [&] {
        // The roster goes first, and a due learner is fetched only once it has been kept; while
        // either stays due the next try is set a growing pause ahead, and once both are done the
        // pause starts from the first again.
        if (rosterDue)
            rosterDue = !fetchRoster();
        if (fetchDue && !rosterDue && fetch(*fetchDue))
            fetchDue.reset();
        if (rosterDue || fetchDue)
            dueAt = clock.elapsed() + dueBackoff.next();
        else
            dueBackoff.reset();
    };
    for (;;) {
        const int pause = step();
        // With once, the run ends after a step that finds nothing waiting and no problem standing.
        if (once && lastWaiting_ == 0 && problem_.isEmpty())
            return 0;
        if ((rosterDue || fetchDue) && clock.elapsed() >= dueAt)
            doDue();
        if (!commands) {
            if (pause > 0)
                QThread::msleep(static_cast<unsigned long>(pause));
            continue;
        }
        // commands waits up to the step's pause for the program's lines, in place of the sleep.
        for (const QString &command : commands(pause)) {
            if (command == QStringLiteral("fetch") || command.startsWith(QStringLiteral("fetch "))) {
                // "fetch" alone leaves an empty id, the account's own learner; "fetch 12" gives
                // "12". A new fetch replaces any learner still due, and doDue runs at once
                // whatever dueAt says.
                fetchDue = command.mid(5).trimmed();
                doDue();
            } else if (command == QStringLiteral("roster")) {
                rosterDue = true;
                doDue();
            } else if (!command.isEmpty()) {
                qCWarning(lcRecord).noquote() << "the sender was given a command it does not know:" << command;
            }
        }
    }
}

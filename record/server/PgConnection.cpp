/*
 * Wraps one libpq connection. Each way of running a statement ends in collect, or in a loop over
 * PQgetResult, which turns libpq's results into a Result or hands each Row to a callback. A
 * failure becomes a Result with ok false, the SQLSTATE and a one-line message, taken from the
 * result when there is one and from the connection otherwise. Every PGresult is cleared before the
 * call returns, so a Row is valid only inside the callback it was given to.
 */
#include "record/server/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {

// libpq's messages may span lines and end in a newline; simplified collapses them into one line of
// single spaces.
QString oneLine(const char *text)
{
    return QString::fromUtf8(text).simplified();
}

}  // namespace

PgConnection::PgConnection() = default;

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::open(const QString &conninfo, const QByteArray &password, const QString &user)
{
    // Opening again drops any connection held before, and needsPassword_ is cleared so that it
    // speaks only of this attempt.
    close();
    needsPassword_ = false;
    // The string is expanded as libpq expands a dbname (keywords or a URI);
    // the login and the password come after it, so they win, and are never
    // written into it.
    const QByteArray info = conninfo.toUtf8();
    const QByteArray login = user.toUtf8();
    // Four slots hold the dbname, up to two of user and password, and the null keyword that ends
    // the list; with a login and no password they are dbname, user, null, null.
    const char *keywords[4] = {"dbname", nullptr, nullptr, nullptr};
    const char *values[4] = {info.constData(), nullptr, nullptr, nullptr};
    int next = 1;
    if (!login.isEmpty()) {
        keywords[next] = "user";
        values[next++] = login.constData();
    }
    if (!password.isEmpty()) {
        keywords[next] = "password";
        values[next++] = password.constData();
    }
    // The final 1 makes libpq expand the dbname value as a connection string or URI.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_) {
        lastError_ = QStringLiteral("out of memory");
        return false;
    }
    // A failed connection still returns an object holding the message; it is read before close
    // frees it, with whether the server wanted a password that was not given.
    if (PQstatus(conn_) != CONNECTION_OK) {
        lastError_ = oneLine(PQerrorMessage(conn_));
        needsPassword_ = PQconnectionNeedsPassword(conn_) == 1;
        close();
        return false;
    }
    // Names and rosters are any Unicode.
    if (PQsetClientEncoding(conn_, "UTF8") != 0) {
        lastError_ = oneLine(PQerrorMessage(conn_));
        close();
        return false;
    }
    lastError_.clear();
    return true;
}

bool PgConnection::isOpen() const
{
    // Also false once an opened connection has been lost, which the sender checks to make a new
    // one.
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgConnection::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

bool PgConnection::Row::isNull(int column) const
{
    return PQgetisnull(result_, row_, column) == 1;
}

QString PgConnection::Row::text(int column) const
{
    return QString::fromUtf8(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
}

qint64 PgConnection::Row::number(int column) const
{
    // Integers come as decimal text; a NULL as "".
    return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
}

PgConnection::Result PgConnection::collect(PGresult *result, const std::function<void(const Row &)> &each)
{
    // A null result means libpq could not send the statement or hold its result; the connection's
    // message tells why, or "not connected" when there is none.
    Result out;
    if (!result) {
        out.message = conn_ ? oneLine(PQerrorMessage(conn_)) : QStringLiteral("not connected");
        return out;
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        out = failure(result);
    else
        out.ok = true;
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    // With a callback the rows go straight to it and out keeps none; the result is cleared only
    // after the last row, since each Row points into it.
    if (each) {
        for (int row = 0; row < rows; ++row)
            each(Row(result, row));
        PQclear(result);
        return out;
    }
    out.rows.reserve(static_cast<size_t>(rows));
    out.nulls.reserve(static_cast<size_t>(rows));
    // Without one, every value is copied, a NULL as a null QString with true in nulls, so that an
    // empty text and a NULL stay apart.
    for (int row = 0; row < rows; ++row) {
        QStringList values;
        values.reserve(columns);
        std::vector<bool> nulls(static_cast<size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            const bool null = PQgetisnull(result, row, column) == 1;
            nulls[static_cast<size_t>(column)] = null;
            values << (null ? QString() : QString::fromUtf8(PQgetvalue(result, row, column)));
        }
        out.rows.push_back(std::move(values));
        out.nulls.push_back(std::move(nulls));
    }
    PQclear(result);
    return out;
}

PgConnection::Result PgConnection::exec(const QString &sql)
{
    if (!conn_)
        return collect(nullptr);
    // PQexec returns the last statement's result; an error stops the rest.
    return collect(PQexec(conn_, sql.toUtf8().constData()));
}

PgConnection::Result PgConnection::failure(const PGresult *result) const
{
    Result out;
    out.sqlState = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    out.message = oneLine(PQresultErrorMessage(result));
    if (out.message.isEmpty())
        out.message = oneLine(PQerrorMessage(conn_));
    return out;
}

namespace {

// Parameters as libpq takes them: UTF-8 text, a null pointer for NULL.
struct Params {
    // bytes is reserved to the full count first so it never grows while values points into its
    // elements; a nullopt still takes a place in bytes and puts a null pointer in values. For
    // {"a", nullopt}, values is {pointer to "a", nullptr} and count() is 2.
    explicit Params(const std::vector<std::optional<QString>> &params)
    {
        bytes.reserve(params.size());
        for (const std::optional<QString> &param : params) {
            bytes.push_back(param ? param->toUtf8() : QByteArray());
            values.push_back(param ? bytes.back().constData() : nullptr);
        }
    }
    int count() const { return static_cast<int>(values.size()); }
    std::vector<QByteArray> bytes;
    std::vector<const char *> values;
};

}  // namespace

PGresult *PgConnection::send(const QString &sql, const std::vector<std::optional<QString>> &params)
{
    const Params bound(params);
    // Null types let the server infer each parameter's type from the statement (hence casts such
    // as $1::jsonb); null lengths and formats send text, and the final 0 asks for text results,
    // which Row reads.
    return PQexecParams(conn_, sql.toUtf8().constData(), bound.count(), nullptr, bound.values.data(), nullptr, nullptr,
                        0);
}

PgConnection::Result PgConnection::execParams(const QString &sql, const std::vector<std::optional<QString>> &params)
{
    return conn_ ? collect(send(sql, params)) : collect(nullptr);
}

PgConnection::Result PgConnection::execEach(const QString &sql, const std::vector<std::optional<QString>> &params,
                                            const std::function<void(const Row &)> &each)
{
    return conn_ ? collect(send(sql, params), each) : collect(nullptr);
}

PgConnection::Result PgConnection::execStreamed(const QString &sql, const std::vector<std::optional<QString>> &params,
                                                const std::function<void(const Row &)> &each)
{
    if (!conn_)
        return collect(nullptr);
    const Params bound(params);
    // PQsendQueryParams only sends; a false return leaves the reason in the connection's message,
    // which collect(nullptr) picks up.
    if (!PQsendQueryParams(conn_, sql.toUtf8().constData(), bound.count(), nullptr, bound.values.data(), nullptr,
                           nullptr, 0))
        return collect(nullptr);
    // A row at a time, as each arrives. Should the mode not be taken, the
    // rows come at the end, all at once.
    PQsetSingleRowMode(conn_);
    // out stays ok until the first failing result; later rows are read and dropped, and only the
    // first failure is reported.
    Result out;
    out.ok = true;
    // Every result is read, so that the connection is ready for the next
    // statement whatever happened.
    while (PGresult *result = PQgetResult(conn_)) {
        const ExecStatusType status = PQresultStatus(result);
        // In single-row mode each row comes as its own SINGLE_TUPLE result and a TUPLES_OK with no
        // rows ends the set; without the mode that TUPLES_OK holds all the rows.
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            if (out.ok) {
                for (int row = 0, rows = PQntuples(result); row < rows; ++row)
                    each(Row(result, row));
            }
        } else if (out.ok) {
            out = failure(result);
        }
        PQclear(result);
    }
    return out;
}

// Each of these gives 0, an empty string or false when no connection is open.
int PgConnection::serverVersion() const
{
    return conn_ ? PQserverVersion(conn_) : 0;
}

QString PgConnection::database() const
{
    return conn_ ? QString::fromUtf8(PQdb(conn_)) : QString();
}

QString PgConnection::user() const
{
    return conn_ ? QString::fromUtf8(PQuser(conn_)) : QString();
}

bool PgConnection::tlsInUse() const
{
    return conn_ && PQsslInUse(conn_) == 1;
}

#pragma once
// One connection to the school's server through libpq, used on one thread.
// Every statement with values goes out with its parameters apart from its
// text (PQexecParams), so names and rosters never become SQL. This room is
// linked only into the class tool and the sender, never into the program:
// libpq is not mapped on the program's way to its first window.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;

class PgConnection {
public:
    // What a statement gave back.
    struct Result {
        bool ok = false;
        QString sqlState;  // five characters; empty when the server was not reached
        QString message;   // the server's or libpq's own words, on one line
        std::vector<QStringList> rows;
        std::vector<std::vector<bool>> nulls;

        QString value(size_t row, int column) const { return row < rows.size() ? rows[row].value(column) : QString(); }
        bool isNull(size_t row, int column) const
        {
            return row >= nulls.size() || column < 0 || static_cast<size_t>(column) >= nulls[row].size()
                   || nulls[row][static_cast<size_t>(column)];
        }
    };

    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects with a libpq connection string ("service=wordmill
    // connect_timeout=10", "host=… dbname=…"). False with the reason in
    // lastError(); needsPassword() tells a missing password from the rest.
    // A password and a login, when given, are added to the settings the
    // string names, in place of theirs (the teacher's own login over the
    // classroom's service).
    bool open(const QString &conninfo, const QByteArray &password = {}, const QString &user = {});
    bool isOpen() const;
    void close();
    bool needsPassword() const { return needsPassword_; }
    QString lastError() const { return lastError_; }

    // One row of a result as libpq holds it, read where it lies: a large
    // result is turned into the caller's own rows without a copy of every
    // value first.
    class Row {
    public:
        bool isNull(int column) const;
        QString text(int column) const;   // empty when NULL
        qint64 number(int column) const;  // 0 when NULL or no number

    private:
        friend class PgConnection;
        Row(const struct pg_result *result, int row) : result_(result), row_(row) {}
        const struct pg_result *result_;
        int row_;
    };

    // A statement without parameters; several may be given at once.
    Result exec(const QString &sql);
    // One statement with $1, $2, … bound to params (UTF-8 text; nullopt is NULL).
    Result execParams(const QString &sql, const std::vector<std::optional<QString>> &params);
    // As execParams, each row handed to each in turn and not kept: the
    // Result says how it went and holds no rows.
    Result execEach(const QString &sql, const std::vector<std::optional<QString>> &params,
                    const std::function<void(const Row &)> &each);
    // The same, each row handed over as it arrives (libpq's single-row
    // mode), so that the server goes on reading while the caller keeps
    // what came. Each row costs more than in one result: for many rows
    // whose keeping takes as long as their reading. Rows handed over
    // before an error are not taken back.
    Result execStreamed(const QString &sql, const std::vector<std::optional<QString>> &params,
                        const std::function<void(const Row &)> &each);

    // What the connection is, for the check: the server's version, the
    // database, the login, and whether TLS is in use.
    int serverVersion() const;
    QString database() const;
    QString user() const;
    bool tlsInUse() const;

private:
    // What came back, its rows kept unless each takes them.
    Result collect(struct pg_result *result, const std::function<void(const Row &)> &each = {});
    struct pg_result *send(const QString &sql, const std::vector<std::optional<QString>> &params);
    Result failure(const struct pg_result *result) const;

    pg_conn *conn_ = nullptr;
    QString lastError_;
    bool needsPassword_ = false;
};

// An SQLSTATE's class, the first two characters ("23" for a constraint).
inline QString sqlStateClass(const QString &state)
{
    return state.left(2);
}

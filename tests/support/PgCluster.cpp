/*
 * Builds, runs and removes a throwaway PostgreSQL cluster in a QTemporaryDir by running initdb,
 * pg_ctl, createdb and openssl as child processes, and uses libpq for SQL and new roles. start
 * runs initialise once: certificates when TLS is asked, a chown to postgres when root, initdb,
 * then its own pg_hba.conf and extra settings. It then starts the server on a free loopback port
 * and leaves a shell watchdog behind. Each failing step puts its reason in error_ and returns
 * false. The pid in data/postmaster.pid drives running(), serverPids() and signalAll().
 */
#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Wraps a value in single quotes, escaping backslashes before quotes so the backslash added for a
// quote is not doubled: O'Brien becomes 'O\'Brien'. The result serves both in libpq connection
// strings and in postgresql.auto.conf.
QString quoted(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A port on 127.0.0.1 nobody listens on now: the one the system gives a
// socket bound to port 0.
int freePort()
{
    // Returns 0 when no socket or port can be had. The socket is closed before returning, so the
    // port is only free at that moment, which is why start tries up to three ports.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

struct RunResult {
    bool ok = false;
    QString output;
};

// Output and errors are merged into one text. A program that cannot start also lands in the first
// branch, because waitForFinished returns false at once. The message then carries Qt's error
// string.
RunResult run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    RunResult result;
    // After a timeout the child is killed and waited for, so no process outlives the call; ok
    // stays false.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return result;
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    // Success needs a normal exit with code 0; a crash or any other code is a failure.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// Runs one of the server's programs as postgres: through runuser when this
// process is root (initdb and the server refuse root), else as this user.
RunResult asPostgres(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    if (::geteuid() != 0)
        return run(program, arguments, timeoutMs);
    return run(QStringLiteral("runuser"),
               QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + arguments,
               timeoutMs);
}

}  // namespace

// A non-empty WORDMILL_PG_BIN overrides the fixed folder.
QString PgCluster::binDir()
{
    const QByteArray given = qgetenv("WORDMILL_PG_BIN");
    return given.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : QString::fromLocal8Bit(given);
}

// Reports the first problem found. The account and runuser checks apply only when running as root,
// since otherwise every program runs as the current user.
QString PgCluster::unavailable()
{
    for (const char *tool : {"initdb", "pg_ctl", "postgres"}) {
        if (!QFileInfo(binDir() + QLatin1Char('/') + QLatin1String(tool)).isExecutable())
            return QStringLiteral("%1/%2 is not installed (tools/install-deps.sh installs postgresql-15)")
                .arg(binDir(), QLatin1String(tool));
    }
    if (::geteuid() == 0 && !getpwnam("postgres"))
        return QStringLiteral("there is no postgres account (the postgresql-15 package makes it)");
    if (::geteuid() == 0 && !QFileInfo(QStringLiteral("/usr/sbin/runuser")).isExecutable()
        && !QFileInfo(QStringLiteral("/sbin/runuser")).isExecutable())
        return QStringLiteral("runuser is missing");
    return {};
}

// QTemporaryDir makes the folder now, with the X's replaced by random characters. A folder that
// cannot be made is reported later by initialise.
PgCluster::PgCluster(Options options) : options_(options), dir_(QDir::tempPath() + QStringLiteral("/wmpg-XXXXXX")) {}

// The stop runs in the destructor body, before the dir_ member is destroyed and its folder
// removed. Immediate mode skips the clean shutdown.
PgCluster::~PgCluster()
{
    if (running())
        pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
}

// -w waits for the action to finish and -t 60 bounds that wait. The 90 s process timeout is
// longer, so pg_ctl reports its own timeout first.
bool PgCluster::pgCtl(const QStringList &arguments)
{
    const RunResult result = asPostgres(binDir() + QStringLiteral("/pg_ctl"),
                                        QStringList{QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                                                    QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60")}
                                            + arguments,
                                        90000);
    if (!result.ok)
        error_ = QStringLiteral("pg_ctl %1: %2").arg(arguments.join(u' '), result.output.trimmed());
    return result.ok;
}

// Three openssl steps in order: a self-signed authority valid two days, a fresh server key with a
// request for localhost, then the request signed by the authority with the names from san.ext.
bool PgCluster::makeCertificates()
{
    // A certificate authority, and the server's key and certificate for
    // localhost and 127.0.0.1 signed by it.
    const QString d = dir_.path() + QLatin1Char('/');
    const QString ext = d + QStringLiteral("san.ext");
    {
        QFile file(ext);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    }
    const QList<QStringList> steps{
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-keyout"), d + QStringLiteral("ca.key"), QStringLiteral("-out"),
         d + QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=Wordmill test authority")},
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), d + QStringLiteral("server.key"), QStringLiteral("-out"),
         d + QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("server.csr"),
         QStringLiteral("-CA"), d + QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), d + QStringLiteral("ca.key"),
         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), d + QStringLiteral("server.crt"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), ext},
    };
    // Stops at the first failing step, naming its openssl command in error_.
    for (const QStringList &step : steps) {
        const RunResult result = run(QStringLiteral("openssl"), step);
        if (!result.ok) {
            error_ = QStringLiteral("openssl %1: %2").arg(step.first(), result.output.trimmed());
            return false;
        }
    }
    // The server refuses a key others may read.
    QFile key(d + QStringLiteral("server.key"));
    // 0600.
    if (!key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error_ = QStringLiteral("server.key: %1").arg(key.errorString());
        return false;
    }
    return true;
}

bool PgCluster::initialise()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder: %1").arg(dir_.errorString());
        return false;
    }
    // The certificates are made before the chown below, so they also pass to postgres.
    if (options_.tls && !makeCertificates())
        return false;
    // As root, the folder and everything in it belong to postgres; the
    // socket lies there.
    const bool root = ::geteuid() == 0;
    if (root) {
        // "postgres:" gives the folder to postgres and to that account's login group.
        const RunResult chown =
            run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:"), dir_.path()});
        if (!chown.ok) {
            error_ = QStringLiteral("chown: %1").arg(chown.output.trimmed());
            return false;
        }
    }
    // initdb trusts every connection; pg_hba.conf is replaced below before the server first
    // starts.
    const RunResult init = asPostgres(
        binDir() + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-U"), QStringLiteral("postgres"),
         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--auth=trust"),
         QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
        120000);
    if (!init.ok) {
        error_ = QStringLiteral("initdb: %1").arg(init.output.trimmed());
        return false;
    }
    // The superuser alone comes in without a password, over the socket; every
    // other login gives its password, TCP only from this machine.
    {
        QFile hba(dir_.filePath(QStringLiteral("data/pg_hba.conf")));
        // Truncate drops the rules initdb wrote, leaving only these three.
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error_ = QStringLiteral("pg_hba.conf: %1").arg(hba.errorString());
            return false;
        }
        hba.write("local all postgres trust\n"
                  "local all all scram-sha-256\n"
                  "host all all 127.0.0.1/32 scram-sha-256\n");
    }
    // The socket goes in the temporary folder. fsync, synchronous_commit and full_page_writes are
    // off for speed, since the data is thrown away.
    QString settings = QStringLiteral("unix_socket_directories = %1\n"
                                      "listen_addresses = '127.0.0.1'\n"
                                      "fsync = off\n"
                                      "synchronous_commit = off\n"
                                      "full_page_writes = off\n"
                                      "max_connections = 60\n"
                                      "shared_buffers = 16MB\n")
                           .arg(quoted(dir_.path()));
    if (options_.tls)
        settings += QStringLiteral("ssl = on\nssl_cert_file = %1\nssl_key_file = %2\n")
                        .arg(quoted(dir_.filePath(QStringLiteral("server.crt"))),
                             quoted(dir_.filePath(QStringLiteral("server.key"))));
    QFile conf(dir_.filePath(QStringLiteral("data/postgresql.auto.conf")));
    // Appending keeps what initdb already put in the file. Settings there win over
    // postgresql.conf.
    if (!conf.open(QIODevice::Append)) {
        error_ = QStringLiteral("postgresql.auto.conf: %1").arg(conf.errorString());
        return false;
    }
    conf.write(settings.toUtf8());
    conf.close();
    // Set only after every step succeeded, so a failed start calls initialise again on the next
    // try.
    initialised_ = true;
    return true;
}

bool PgCluster::start()
{
    if (!initialised_ && !initialise())
        return false;
    // A port taken between the look and the start is tried again with another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The first attempt keeps a port already chosen; each retry takes a new one.
        if (port_ == 0 || attempt > 0)
            port_ = freePort();
        // -o hands "-p <port>" to the server itself.
        if (pgCtl({QStringLiteral("-l"), logFile(), QStringLiteral("-o"), QStringLiteral("-p %1").arg(port_),
                   QStringLiteral("start")})) {
            // Should this process die without stopping it, the cluster stops.
            QProcess::startDetached(
                QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                                      "%2 %3/pg_ctl -D %4 stop -m immediate >/dev/null 2>&1")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(::geteuid() == 0 ? QStringLiteral("runuser -u postgres --") : QString(),
                                                binDir(), dir_.filePath(QStringLiteral("data")))});
            return true;
        }
    }
    // After three failed ports, the last 2000 bytes of the server log are appended to the last
    // pg_ctl error.
    QFile log(logFile());
    if (log.open(QIODevice::ReadOnly))
        error_ += QStringLiteral("\n") + QString::fromUtf8(log.readAll().right(2000));
    return false;
}

bool PgCluster::stop()
{
    // Fast mode disconnects clients and shuts down cleanly.
    return pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")});
}

bool PgCluster::restart()
{
    // Reuses the data, log and port_ of the last start without a new watchdog. The first watchdog
    // still covers it, since it stops by data folder.
    return pgCtl({QStringLiteral("-l"), logFile(), QStringLiteral("-o"), QStringLiteral("-p %1").arg(port_),
                  QStringLiteral("start")});
}

bool PgCluster::running() const
{
    // Signal 0 only checks that the process exists. A missing pid file reads as 0 and gives false.
    return postmasterPid() > 0 && ::kill(static_cast<pid_t>(postmasterPid()), 0) == 0;
}

QString PgCluster::conninfo(const QString &database, const QString &user, const QString &password) const
{
    // A host that is a directory path makes libpq connect over the Unix socket there; the port
    // still picks the socket file's name.
    QString info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10")
                       .arg(quoted(socketDir()))
                       .arg(port_)
                       .arg(quoted(database), quoted(user));
    // An empty password is left out, as the socket rule for postgres needs none.
    if (!password.isEmpty())
        info += QStringLiteral(" password=%1").arg(quoted(password));
    return info;
}

QString PgCluster::tcpConninfo(const QString &host, const QString &database, const QString &user,
                               const QString &password) const
{
    // The same string with the host given, so TCP rules and TLS settings apply.
    QString info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10")
                       .arg(quoted(host))
                       .arg(port_)
                       .arg(quoted(database), quoted(user));
    if (!password.isEmpty())
        info += QStringLiteral(" password=%1").arg(quoted(password));
    return info;
}

bool PgCluster::superuser(const QString &sql, const QString &database)
{
    // Each call opens and closes its own connection as postgres over the socket, which pg_hba.conf
    // trusts. The connection object is finished even when it failed.
    PGconn *conn = PQconnectdb(conninfo(database, QStringLiteral("postgres")).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        error_ = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return false;
    }
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // Both a command and a query that returns rows count as success.
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        error_ = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    PQfinish(conn);
    return ok;
}

bool PgCluster::addLogin(const QString &name, const QString &password, const QStringList &memberOf,
                         const QString &attributes)
{
    // Quoted by the server (format's %I and %L), as the names are data.
    PGconn *conn = PQconnectdb(conninfo(QStringLiteral("postgres"), QStringLiteral("postgres")).toUtf8().constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    const QByteArray n = name.toUtf8();
    const QByteArray p = password.toUtf8();
    const QByteArray a = attributes.toUtf8();
    const QByteArray groups = memberOf.join(u',').toUtf8();
    // Kept in the order of $1 to $4 in the query.
    const char *values[] = {n.constData(), p.constData(), a.constData(), groups.constData()};
    if (ok) {
        PGresult *made = PQexecParams(conn,
                                      "SELECT format('CREATE ROLE %I LOGIN PASSWORD %L ' || $3, $1::text, $2::text)"
                                      " || coalesce((SELECT ' IN ROLE ' || string_agg(format('%I', g), ', ')"
                                      "   FROM unnest(string_to_array(nullif($4::text, ''), ',')) AS g), '')",
                                      4, nullptr, values, nullptr, nullptr, 0);
        ok = PQresultStatus(made) == PGRES_TUPLES_OK;
        if (ok) {
            // The built statement is the single text value of the first query's one row.
            PGresult *done = PQexec(conn, PQgetvalue(made, 0, 0));
            ok = PQresultStatus(done) == PGRES_COMMAND_OK;
            if (!ok)
                error_ = QString::fromUtf8(PQresultErrorMessage(done)).trimmed();
            PQclear(done);
        } else {
            error_ = QString::fromUtf8(PQresultErrorMessage(made)).trimmed();
        }
        PQclear(made);
    } else {
        error_ = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    }
    PQfinish(conn);
    return ok;
}

bool PgCluster::addDatabase(const QString &name, const QString &owner)
{
    // Runs as this process's user, not through asPostgres; it logs in as postgres over the socket,
    // which is trusted. "--" keeps a name that begins with '-' from being read as an option.
    const RunResult result =
        run(binDir() + QStringLiteral("/createdb"),
            {QStringLiteral("-h"), socketDir(), QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"),
             QStringLiteral("postgres"), QStringLiteral("-O"), owner, QStringLiteral("--"), name});
    if (!result.ok)
        error_ = QStringLiteral("createdb: %1").arg(result.output.trimmed());
    return result.ok;
}

qint64 PgCluster::postmasterPid() const
{
    // The first line of postmaster.pid holds the server's pid. No file gives 0, as does a line
    // that is not a number.
    QFile pidFile(dir_.filePath(QStringLiteral("data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readLine().trimmed().toLongLong();
}

// Lists the postmaster first, then every process in /proc whose parent is the postmaster; only its
// direct children are found.
QList<qint64> PgCluster::serverPids() const
{
    QList<qint64> pids;
    const qint64 postmaster = postmasterPid();
    if (postmaster <= 0)
        return pids;
    pids << postmaster;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid …; comm may hold blanks, so read after its ')'.
        const QByteArray line = stat.readAll();
        // For "812 (postgres: ab) S 800 …", skipping past the last ')' and its blank leaves "S 800
        // …", so fields[1] is the parent pid 800.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == postmaster)
            pids << pid;
    }
    return pids;
}

void PgCluster::signalAll(int signal) const
{
    // Signals go out in list order, postmaster first; failures such as a process that has already
    // gone are ignored.
    for (const qint64 pid : serverPids())
        ::kill(static_cast<pid_t>(pid), signal);
}

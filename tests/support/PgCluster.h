#pragma once
// A private PostgreSQL cluster for one test: made with initdb in a temporary
// folder owned by the postgres account (initdb refuses root), its socket in
// that folder, listening on 127.0.0.1 on a free port, optionally with TLS
// from a certificate authority made at test time. Stopped when the object
// goes, and by a watchdog should the test process die without that.

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class PgCluster {
public:
    struct Options {
        bool tls = false;  // ssl = on, a server certificate for localhost and 127.0.0.1
    };

    // Why no cluster can be made here (the postgres binaries or the account
    // missing); empty when one can.
    static QString unavailable();
    static QString binDir();

    explicit PgCluster(Options options);
    PgCluster() : PgCluster(Options{}) {}
    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // initdb and start; false with the reason in error().
    bool start();
    bool stop();     // pg_ctl stop -m fast
    bool restart();  // started again on the same port
    bool running() const;
    QString error() const { return error_; }

    QString folder() const { return dir_.path(); }
    QString socketDir() const { return dir_.path(); }
    int port() const { return port_; }
    // The certificate authority that signed the server's certificate (TLS).
    QString caFile() const { return dir_.filePath(QStringLiteral("ca.crt")); }
    QString logFile() const { return dir_.filePath(QStringLiteral("server.log")); }

    // A connection string over the socket; password left out when empty.
    QString conninfo(const QString &database, const QString &user, const QString &password = {}) const;
    // The same over TCP on 127.0.0.1 (where TLS applies).
    QString tcpConninfo(const QString &host, const QString &database, const QString &user,
                        const QString &password = {}) const;

    // Runs SQL as the superuser postgres; false with the reason in error().
    bool superuser(const QString &sql, const QString &database = QStringLiteral("postgres"));
    // Makes a role that logs in with a password, members of the given roles.
    bool addLogin(const QString &name, const QString &password, const QStringList &memberOf = {},
                  const QString &attributes = {});
    bool addDatabase(const QString &name, const QString &owner);

    // The postmaster and every backend, for SIGSTOP and SIGCONT.
    qint64 postmasterPid() const;
    QList<qint64> serverPids() const;
    void signalAll(int signal) const;

private:
    bool initialise();
    bool makeCertificates();
    bool pgCtl(const QStringList &arguments);

    Options options_;
    QTemporaryDir dir_;
    int port_ = 0;
    bool initialised_ = false;
    QString error_;
};

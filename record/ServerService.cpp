/*
 * Mirrors libpq's lookup of a connection service without loading libpq. It works out the user's
 * and the system's service file paths from the environment, reads them in that order, and keeps
 * the first result that defines the service or holds an error. parse() accepts only the keywords
 * libpq takes in the service's group. conninfo() then names the service for the driver.
 */
#include "record/ServerService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace ServerService {

namespace {

// Debian's libpq is built with this system configuration folder.
const char kSystemFolder[] = "/etc/postgresql-common";

// The keywords libpq 15 takes in a service file; any other is its syntax error.
const char *const kKeywords[] = {
    "host",
    "hostaddr",
    "port",
    "dbname",
    "user",
    "password",
    "passfile",
    "channel_binding",
    "connect_timeout",
    "client_encoding",
    "options",
    "application_name",
    "fallback_application_name",
    "keepalives",
    "keepalives_idle",
    "keepalives_interval",
    "keepalives_count",
    "tcp_user_timeout",
    "replication",
    "gssencmode",
    "sslmode",
    "sslcompression",
    "sslcert",
    "sslkey",
    "sslpassword",
    "sslrootcert",
    "sslcrl",
    "sslcrldir",
    "sslsni",
    "requirepeer",
    "ssl_min_protocol_version",
    "ssl_max_protocol_version",
    "krbsrvname",
    "gsslib",
    "target_session_attrs",
};

QString homeFolder()
{
    // HOME wins; without it the password entry of the effective user is used, and an empty string
    // when there is none.
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return QFile::decodeName(home);
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QFile::decodeName(entry->pw_dir) : QString();
}

}  // namespace

QStringList keywords()
{
    QStringList all;
    for (const char *keyword : kKeywords)
        all << QString::fromLatin1(keyword);
    return all;
}

Files filesFromEnvironment()
{
    Files files;
    const QByteArray given = qgetenv("PGSERVICEFILE");
    // PGSERVICEFILE, when set, replaces ~/.pg_service.conf, and userNamed makes find() require it
    // to exist.
    files.user = !given.isEmpty() ? QFile::decodeName(given) : homeFolder() + QStringLiteral("/.pg_service.conf");
    files.userNamed = !given.isEmpty();
    const QByteArray sysconf = qgetenv("PGSYSCONFDIR");
    files.system = (!sysconf.isEmpty() ? QFile::decodeName(sysconf) : QString::fromLatin1(kSystemFolder))
                   + QStringLiteral("/pg_service.conf");
    return files;
}

Found parse(const QByteArray &text, const QString &service, const QString &file)
{
    Found found;
    found.file = file;
    const QByteArray wanted = service.toUtf8();
    bool inGroup = false;
    int number = 0;
    // Lines are counted from 1 with blank and comment lines included, so an error's line number
    // matches the file.
    for (QByteArray line : text.split('\n')) {
        ++number;
        // libpq drops the blanks at both ends of a line.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The first group of the name is the service; the next group ends it.
            if (found.defined)
                break;
            // Example: for "wordmill", "[wordmill]" matches because byte 9 is ']', while
            // "[wordmill2]" does not; text after the ']' is not looked at.
            inGroup =
                line.mid(1).startsWith(wanted) && line.size() > wanted.size() + 1 && line.at(wanted.size() + 1) == ']';
            found.defined = inGroup;
            continue;
        }
        // Settings before the first group or in other groups are not checked at all.
        if (!inGroup)
            continue;
        // The value is everything after the first '=', so "options=-c a=b" keeps "-c a=b"; the key
        // is the bytes before it as they stand.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            found.error = QStringLiteral("%1: line %2: a setting without \"=\"").arg(file).arg(number);
            // The first bad line ends the parse; the settings gathered so far stay in the result.
            return found;
        }
        const QString key = QString::fromUtf8(line.left(equals));
        if (key == QStringLiteral("service")) {
            found.error = QStringLiteral("%1: line %2: a service inside a service").arg(file).arg(number);
            return found;
        }
        if (!keywords().contains(key)) {
            found.error =
                QStringLiteral("%1: line %2: \"%3\" is not a connection setting").arg(file).arg(number).arg(key);
            return found;
        }
        // As in libpq, a setting given twice keeps its first value.
        if (!found.settings.contains(key))
            found.settings.insert(key, QString::fromUtf8(line.mid(equals + 1)));
    }
    return found;
}

Found find(const Files &files, const QString &service)
{
    for (const QString &path : {files.user, files.system}) {
        // A file PGSERVICEFILE names must be there; the others may be missing.
        if (path == files.user && files.userNamed && !QFileInfo::exists(path)) {
            Found missing;
            missing.file = path;
            missing.error = QStringLiteral("%1: the service file PGSERVICEFILE names does not exist").arg(path);
            return missing;
        }
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Found unreadable;
            unreadable.file = path;
            unreadable.error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
            return unreadable;
        }
        Found found = parse(file.readAll(), service, path);
        // A file without the service passes the search on to the next file; an error stops it
        // there.
        if (found.defined || !found.error.isEmpty())
            return found;
    }
    // Neither file defines it: defined is false and error empty, which SchoolServer::start takes
    // as no server.
    return {};
}

QString conninfo(int connectTimeoutSeconds)
{
    // With the default timeout, "service=wordmill connect_timeout=10".
    return QStringLiteral("service=%1 connect_timeout=%2").arg(name()).arg(connectTimeoutSeconds);
}

}  // namespace ServerService

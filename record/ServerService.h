#pragma once
// Finds the school's server the way PostgreSQL clients are configured: a
// libpq connection service named "wordmill". The service files are read
// here, as libpq reads them (the user's file first, then the system's), so
// the database driver never has to be loaded to learn that there is none.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ServerService {

// The service the program looks for.
inline QString name()
{
    return QStringLiteral("wordmill");
}

// The settings a service file may hold.
QStringList keywords();

// Where libpq looks: the user's file (PGSERVICEFILE, else
// ~/.pg_service.conf) and the system's (PGSYSCONFDIR/pg_service.conf, else
// Debian's /etc/postgresql-common/pg_service.conf).
struct Files {
    QString user;
    QString system;
    bool userNamed = false;  // the user's file is PGSERVICEFILE's, which must exist
};
Files filesFromEnvironment();

struct Found {
    bool defined = false;
    QString file;                     // the file it was found in
    QMap<QString, QString> settings;  // its keywords and values, as written
    QString error;                    // a file that cannot be read or does not parse; empty otherwise
};

// The service in one file's text (file names it in the result). A line
// libpq would refuse inside the service's group is an error.
Found parse(const QByteArray &text, const QString &service, const QString &file = {});
// The service in the files, the user's first: libpq uses the first file
// that defines it. A file that does not exist is passed over, except the
// one PGSERVICEFILE names.
Found find(const Files &files, const QString &service = name());

// How the program connects: by the service's name, with a time limit on
// each attempt, so that every other setting stays in the service file.
QString conninfo(int connectTimeoutSeconds = 10);

}  // namespace ServerService

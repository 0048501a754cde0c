// A school's server for the acceptance road: a private cluster set up as
// wordmill-class server setup makes it, with a classroom login and a
// teacher's login, and the service "wordmill" written for the classroom.
//   pg_cluster SERVICE_FILE
// It prints "ready" once the service file is written (or "unavailable
// REASON" and ends with 77), and stops the cluster when its standard input
// closes. Logins: school_room / room-pw (classroom), school_sensei /
// sensei-pw (teacher).

#include "record/server/PgConnection.h"
#include "record/server/ServerSchema.h"
#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: pg_cluster SERVICE_FILE\n", stderr);
        return 2;
    }
    if (const QString missing = PgCluster::unavailable(); !missing.isEmpty()) {
        std::printf("unavailable %s\n", qPrintable(missing));
        return 77;
    }
    const QString database = QStringLiteral("school");
    PgCluster cluster;
    PgConnection admin;
    ServerSchema::Setup setup;
    const bool made = cluster.start() && cluster.addDatabase(database, QStringLiteral("postgres"))
                      && admin.open(cluster.conninfo(database, QStringLiteral("postgres")))
                      && (setup = ServerSchema::setup(admin)).ok
                      && cluster.addLogin(QStringLiteral("school_room"), QStringLiteral("room-pw"),
                                          {ServerSchema::classroomRole(database)})
                      && cluster.addLogin(QStringLiteral("school_sensei"), QStringLiteral("sensei-pw"),
                                          {ServerSchema::teacherRole(database)});
    if (!made) {
        std::fprintf(stderr, "pg_cluster: %s %s %s\n", qPrintable(cluster.error()), qPrintable(admin.lastError()),
                     qPrintable(setup.message));
        return 1;
    }
    admin.close();
    QFile service(QString::fromLocal8Bit(argv[1]));
    if (!service.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "pg_cluster: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    service.write(QStringLiteral("[wordmill]\nhost=%1\nport=%2\ndbname=%3\nuser=school_room\npassword=room-pw\n")
                      .arg(cluster.socketDir())
                      .arg(cluster.port())
                      .arg(database)
                      .toUtf8());
    service.close();
    std::puts("ready");
    std::fflush(stdout);
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

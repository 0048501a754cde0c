// Finding the school's server: the service "wordmill" read from the user's
// and the system's service files as libpq reads them. Every case is also
// given to libpq itself, which must find the same settings, or fail where
// the reading fails.

#include "record/ServerService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>

namespace {

// What libpq makes of "service=wordmill" with these files: the settings it
// took, or its error.
struct LibpqView {
    // Set only when the start reports CONNECTION_BAD and the message mentions "service"; a bad
    // status for any other reason leaves it false, so only a failed reading of the service counts.
    bool failed = false;
    QString error;
    // Every keyword libpq reports with a non-null value, keyed by the keyword's name.
    QMap<QString, QString> values;
};

LibpqView askLibpq()
{
    LibpqView view;
    // Parsing the service happens before any connecting; the host is a
    // folder without a server, so nothing is reached.
    PGconn *conn = PQconnectStart("service=wordmill");
    if (PQstatus(conn) == CONNECTION_BAD) {
        view.error = QString::fromUtf8(PQerrorMessage(conn));
        view.failed = view.error.contains(QStringLiteral("service"));
    }
    // PQconninfo lists the options in effect even after a failed start; when it returns null,
    // values stays empty.
    if (PQconninfoOption *options = PQconninfo(conn)) {
        // The array ends at the entry whose keyword is null.
        for (PQconninfoOption *option = options; option->keyword; ++option) {
            if (option->val)
                view.values.insert(QString::fromLatin1(option->keyword), QString::fromUtf8(option->val));
        }
        // The list belongs to libpq and is released with PQconninfoFree; PQfinish below releases
        // the connection, which is needed even when the start failed.
        PQconninfoFree(options);
    }
    PQfinish(conn);
    return view;
}

// True only when the file opens and every byte is written; WriteOnly empties an existing file, and
// an empty text still makes a file, as the system file of "neither defines it" needs.
bool write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

class TestServerService : public QObject {
    Q_OBJECT

private:
    // Taken when the object is made, before any slot changes HOME, so that cleanup can put it
    // back.
    QByteArray home_ = qgetenv("HOME");

private slots:
    // Runs after each test function and after each data row, so one row's PGSERVICEFILE cannot
    // reach the next row or the default paths expected by filesComeFromTheEnvironment.
    void cleanup()
    {
        qunsetenv("PGSERVICEFILE");
        qunsetenv("PGSYSCONFDIR");
        qputenv("HOME", home_);
    }

    // named: the user's file is PGSERVICEFILE's, else ~/.pg_service.conf;
    // user, system: the files' text ("-": no such file); where: "user",
    // "system", "" (not defined) or "error"; host: the host found.
    void findsTheServiceAsLibpqDoes_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("host");
        QTest::newRow("PGSERVICEFILE") << true << QByteArray("[wordmill]\nhost=/srv/u\ndbname=school\n")
                                       << QByteArray("-") << "user"
                                       << "/srv/u";
        QTest::newRow("the system's file")
            << false << QByteArray("-") << QByteArray("[wordmill]\nhost=/srv/s\n") << "system"
            << "/srv/s";
        QTest::newRow("the user's file first")
            << true << QByteArray("[wordmill]\nhost=/srv/u\n") << QByteArray("[wordmill]\nhost=/srv/s\n") << "user"
            << "/srv/u";
        // The user's file exists but lacks the group, so the search goes on to the system's file.
        QTest::newRow("another service in the user's file")
            << true << QByteArray("[other]\nhost=/srv/o\n") << QByteArray("[wordmill]\nhost=/srv/s\n") << "system"
            << "/srv/s";
        QTest::newRow("no file") << false << QByteArray("-") << QByteArray("-") << ""
                                 << "";
        QTest::newRow("neither defines it") << true << QByteArray("[other]\nhost=/srv/o\n") << QByteArray("") << ""
                                            << "";
        // A group's name must match in full: [wordmill2] does not count.
        QTest::newRow("a longer name is another service")
            << true << QByteArray("[wordmill2]\nhost=/srv/2\n") << QByteArray("-") << ""
            << "";
        QTest::newRow("text after the bracket")
            << true << QByteArray("[wordmill] school\nhost=/srv/u\n") << QByteArray("-") << "user"
            << "/srv/u";
        QTest::newRow("comments, blanks, CR LF")
            << true << QByteArray("# the school\r\n\r\n  [wordmill]  \r\n\t# server\r\n  host=/srv/u  \r\n")
            << QByteArray("-") << "user"
            << "/srv/u";
        QTest::newRow("a setting twice keeps the first")
            << true << QByteArray("[wordmill]\nhost=/srv/a\nhost=/srv/b\n") << QByteArray("-") << "user"
            << "/srv/a";
        // The second [wordmill] group is never read, so host stays /srv/a.
        QTest::newRow("the next group ends it") << true
                                                << QByteArray("[wordmill]\nhost=/srv/a\n[x]\nport=1\n[wordmill]\n"
                                                              "host=/srv/b\n")
                                                << QByteArray("-") << "user"
                                                << "/srv/a";
        // A line is split at its first '=', so the value keeps "-c search_path=x" whole.
        QTest::newRow("an equals sign in the value")
            << true << QByteArray("[wordmill]\nhost=/srv/u\noptions=-c search_path=x\n") << QByteArray("-") << "user"
            << "/srv/u";
        // Lines of other groups are not checked, so the faulty one does no harm.
        QTest::newRow("a faulty line of another group")
            << true << QByteArray("[other]\nnonsense\n[wordmill]\nhost=/srv/u\n") << QByteArray("-") << "user"
            << "/srv/u";
        QTest::newRow("a line without =")
            << true << QByteArray("[wordmill]\nhost /srv/u\n") << QByteArray("-") << "error"
            << "";
        // Expected to fail, so blanks are not taken out around the '=' even though line ends are
        // trimmed.
        QTest::newRow("blanks around =") << true << QByteArray("[wordmill]\nhost = /srv/u\n") << QByteArray("-")
                                         << "error"
                                         << "";
        QTest::newRow("an unknown setting")
            << true << QByteArray("[wordmill]\nserver=/srv/u\n") << QByteArray("-") << "error"
            << "";
        // A service may not name another; keywordsAreLibpqs leaves "service" out of the keywords
        // as well.
        QTest::newRow("a service inside")
            << true << QByteArray("[wordmill]\nservice=other\n") << QByteArray("-") << "error"
            << "";
        // Once the user's file fails, the system's file is not read, although it defines the
        // service.
        QTest::newRow("an error in the user's file hides the system's")
            << true << QByteArray("[wordmill]\nbogus=1\n") << QByteArray("[wordmill]\nhost=/srv/s\n") << "error"
            << "";
    }
    void findsTheServiceAsLibpqDoes()
    {
        QFETCH(bool, named);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QFETCH(QString, where);
        QFETCH(QString, host);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // When named, the file is reachable only through PGSERVICEFILE; otherwise it is
        // ~/.pg_service.conf under the HOME set below.
        const QString userFile = dir.filePath(named ? QStringLiteral("user.conf") : QStringLiteral(".pg_service.conf"));
        const QString systemFolder = dir.filePath(QStringLiteral("etc"));
        // HOME and PGSYSCONFDIR point into the temporary folder, so neither this code nor libpq
        // reads the machine's own service files.
        qputenv("HOME", QFile::encodeName(dir.path()));
        if (named)
            qputenv("PGSERVICEFILE", QFile::encodeName(userFile));
        qputenv("PGSYSCONFDIR", QFile::encodeName(systemFolder));
        // The folder is made even when "-" leaves the system's file out.
        QVERIFY(QDir().mkpath(systemFolder));
        if (user != "-")
            QVERIFY(write(userFile, user));
        if (system != "-")
            QVERIFY(write(systemFolder + QStringLiteral("/pg_service.conf"), system));

        // Read after the environment is set, as libpq reads it when the connection starts.
        const ServerService::Files files = ServerService::filesFromEnvironment();
        QCOMPARE(files.user, userFile);
        const ServerService::Found found = ServerService::find(files);
        // Error rows check only that there is a message; defined and file are not compared.
        if (where == QStringLiteral("error")) {
            QVERIFY(!found.error.isEmpty());
        } else {
            QVERIFY2(found.error.isEmpty(), qPrintable(found.error));
            QCOMPARE(found.defined, !where.isEmpty());
            if (found.defined) {
                QCOMPARE(found.file, where == QStringLiteral("user")
                                         ? userFile
                                         : systemFolder + QStringLiteral("/pg_service.conf"));
                // For example, "a setting twice keeps the first" expects /srv/a, not /srv/b.
                QCOMPARE(found.settings.value(QStringLiteral("host")), host);
            }
        }

        // libpq itself, given the same files.
        const LibpqView libpq = askLibpq();
        // libpq must fail exactly when this reading fails or finds no service; in "no file",
        // defined is false and libpq's error names the service, so both sides agree.
        QCOMPARE(libpq.failed, !found.defined || !found.error.isEmpty());
        // The comparison runs one way: every setting found must match libpq, while the defaults
        // libpq adds are not checked.
        if (found.defined && found.error.isEmpty()) {
            for (auto it = found.settings.cbegin(); it != found.settings.cend(); ++it)
                QCOMPARE(libpq.values.value(it.key()), it.value());
        }
    }

    // The files come from the environment as libpq takes them.
    void filesComeFromTheEnvironment()
    {
        // PGSERVICEFILE and PGSYSCONFDIR were unset by cleanup, so these are the default paths.
        qputenv("HOME", "/home/pupil");
        ServerService::Files files = ServerService::filesFromEnvironment();
        QCOMPARE(files.user, QStringLiteral("/home/pupil/.pg_service.conf"));
        QCOMPARE(files.system, QStringLiteral("/etc/postgresql-common/pg_service.conf"));
        QVERIFY(!files.userNamed);
        // userNamed turns true once PGSERVICEFILE supplies the file, and PGSYSCONFDIR gets
        // "/pg_service.conf" appended.
        qputenv("PGSERVICEFILE", "/srv/wordmill.conf");
        qputenv("PGSYSCONFDIR", "/opt/pg");
        files = ServerService::filesFromEnvironment();
        QCOMPARE(files.user, QStringLiteral("/srv/wordmill.conf"));
        QCOMPARE(files.system, QStringLiteral("/opt/pg/pg_service.conf"));
        QVERIFY(files.userNamed);
    }

    // The settings a service may hold are libpq's own connection keywords.
    void keywordsAreLibpqs()
    {
        QStringList libpq;
        // PQconndefaults lists every keyword libpq knows and returns null when it cannot.
        PQconninfoOption *defaults = PQconndefaults();
        QVERIFY(defaults);
        for (PQconninfoOption *option = defaults; option->keyword; ++option) {
            // "service" is left out, since a service file may not hold it.
            if (QByteArray(option->keyword) != "service")
                libpq << QString::fromLatin1(option->keyword);
        }
        PQconninfoFree(defaults);
        QStringList ours = ServerService::keywords();
        // Sorting both lists makes the order irrelevant, but a keyword listed twice still makes
        // them differ.
        libpq.sort();
        ours.sort();
        QCOMPARE(ours, libpq);
    }

    void connectsByTheServicesName()
    {
        // The connection names only the service and adds the timeout it is given, here 7 seconds.
        QCOMPARE(ServerService::conninfo(7), QStringLiteral("service=wordmill connect_timeout=7"));
    }
};

// Runs with a QCoreApplication, since these tests open no windows.
QTEST_GUILESS_MAIN(TestServerService)
#include "test_serverservice.moc"

// wordmill-class: the teacher's class work from a terminal, in English.
//   wordmill-class roster FILE [--yes]        reads a roster, shows what it changes, applies it with --yes
//   wordmill-class learners                   one tab-separated line per learner kept
//   wordmill-class export DIR [--answers]     the class spreadsheet (and every answer) as CSV
//   wordmill-class teacher-password [--system] sets the teacher's password
//   wordmill-class server setup CONNINFO      makes or upgrades the school server's schema and roles
//   wordmill-class server check [CONNINFO]    whether the service "wordmill" (or CONNINFO) can be used
// Every command but server asks for the teacher's password first (without
// echo on the terminal, or from --password-file), except setting the first
// one; on a computer that uses the school's server (the service "wordmill"),
// roster, learners and export sign in to it with the teacher's own login
// (--server-login, its password asked for in the same way) instead, bring
// the class from it first and write a roster to it. server asks for the
// server's password when the server wants one. The
// command line is read by QCommandLineParser: an unknown option, or none of
// these forms, ends with the usage on stderr and exit status 2.

#include "record/ClassRecord.h"
#include "record/RecordStore.h"
#include "record/Roster.h"
#include "record/RosterMatch.h"
#include "record/ServerService.h"
#include "record/TeacherPassword.h"
#include "record/server/PgConnection.h"
#include "record/server/ServerSchema.h"
#include "record/server/TeacherSession.h"
#include "core/AppName.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

void say(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// The program's folder (modules/ holds the zip module a workbook or a CSV
// set is read with): the tool's own in the build tree, the program's
// installed place seen from bin/ otherwise.
QString programFolder()
{
    const QString here = QCoreApplication::applicationDirPath();
    if (QFileInfo(here + QStringLiteral("/modules")).isDir())
        return here;
    return QDir::cleanPath(here + QStringLiteral("/" WORDMILL_APP_DIR_FROM_BIN));
}

const QString kUsage = QStringLiteral("usage: wordmill-class roster FILE [--yes]\n"
                                      "       wordmill-class learners\n"
                                      "       wordmill-class export DIR [--answers]\n"
                                      "       wordmill-class teacher-password [--system]\n"
                                      "       wordmill-class server setup CONNINFO\n"
                                      "       wordmill-class server check [CONNINFO]\n"
                                      "       (each may take --password-file FILE; with a school's server,\n"
                                      "        roster, learners and export take --server-login LOGIN)\n"
                                      "       wordmill-class --help | --version");

int usage()
{
    say(stderr, kUsage);
    return 2;
}

// A password from the terminal, not echoed; nullopt when there is no
// terminal. The terminal's settings are put back before it returns.
std::optional<QByteArray> askOnTerminal(const QString &prompt)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    const QByteArray shown = prompt.toUtf8();
    [[maybe_unused]] ssize_t written = ::write(tty, shown.constData(), static_cast<size_t>(shown.size()));
    termios before{};
    const bool quiet = ::tcgetattr(tty, &before) == 0;
    if (quiet) {
        termios silent = before;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        silent.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &silent);
    }
    QByteArray line;
    char c = 0;
    while (::read(tty, &c, 1) == 1 && c != '\n')
        line += c;
    if (quiet)
        ::tcsetattr(tty, TCSAFLUSH, &before);
    ::close(tty);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The first line of a password file, without its line break.
std::optional<QByteArray> readPasswordFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(stderr, QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

struct Options {
    QString passwordFile;     // the teacher's password, instead of the terminal
    QString serverLogin;      // the teacher's own login on the school's server
    QString newPasswordFile;  // teacher-password: the new one, instead of the terminal
    bool yes = false;
    bool answers = false;
    bool system = false;
};

// Asks for the teacher's password until it is right. From a file it is
// tried once; on the terminal five wrong tries make the next wait, and the
// tool gives up after ten.
bool teacherLetIn(TeacherPassword &password, const Options &options)
{
    constexpr int kMostTries = 2 * TeacherPassword::kTries;
    for (int tries = 0; tries < kMostTries; ++tries) {
        std::optional<QByteArray> given;
        if (!options.passwordFile.isEmpty()) {
            given = readPasswordFile(options.passwordFile);
            if (!given)
                return false;
        } else {
            given = askOnTerminal(QStringLiteral("Teacher's password: "));
            if (!given) {
                say(stderr, QStringLiteral("no terminal to ask the teacher's password on; give --password-file FILE"));
                return false;
            }
        }
        switch (password.check(*given)) {
        case TeacherPassword::Check::Right:
            return true;
        case TeacherPassword::Check::NotSet:
            say(stderr,
                QStringLiteral("no teacher's password is set yet; set one with: wordmill-class teacher-password"));
            return false;
        case TeacherPassword::Check::Unreadable:
            say(stderr, QStringLiteral("the teacher's password file cannot be read or holds no password"));
            return false;
        case TeacherPassword::Check::Unavailable: {
            QString problem;
            TeacherPassword::available(&problem);
            say(stderr, QStringLiteral("the teacher's password cannot be checked: %1").arg(problem));
            return false;
        }
        case TeacherPassword::Check::Waiting:
            break;
        case TeacherPassword::Check::Wrong:
            say(stderr, QStringLiteral("wrong password"));
            if (!options.passwordFile.isEmpty())
                return false;
            break;
        }
        if (const qint64 wait = password.waitLeftMs(); wait > 0) {
            say(stderr, QStringLiteral("%1 wrong tries in a row: wait %2 seconds")
                            .arg(TeacherPassword::kTries)
                            .arg((wait + 999) / 1000));
            QThread::msleep(static_cast<unsigned long>(wait));
        }
    }
    say(stderr, QStringLiteral("too many wrong tries"));
    return false;
}

// The record as the program keeps it, opened for this tool. A record of an
// earlier schema is left for the program to bring up to date: only it knows
// the own lists the update needs.
std::optional<QString> openRecord(RecordStore &store)
{
    if (QFileInfo::exists(defaultRecordPath())) {
        RecordStore peek(defaultRecordPath(), QStringLiteral("class-peek"), StoreOptions{{}, 5000, true});
        if (peek.open() == RecordStore::Opened::Ready) {
            QSqlQuery query(peek.database());
            if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next()
                && query.value(0).toInt() < RecordSchema::kVersion)
                return QStringLiteral("%1: written by an earlier version; start wordmill once to bring it up to "
                                      "date, then run this again")
                    .arg(defaultRecordPath());
        }
    }
    switch (store.open()) {
    case RecordStore::Opened::Ready:
        return std::nullopt;
    case RecordStore::Opened::Renewed:
        say(stderr,
            QStringLiteral("the record was damaged; it was moved to %1 and a fresh one started").arg(store.movedTo()));
        return std::nullopt;
    case RecordStore::Opened::Newer:
        return QStringLiteral("%1: written by a newer version of wordmill; left alone").arg(defaultRecordPath());
    case RecordStore::Opened::Unwritable:
        break;
    }
    return QStringLiteral("%1: cannot be opened: %2").arg(defaultRecordPath(), store.lastError());
}

QString describe(const RosterLearner &learner)
{
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(learner.className, learner.number > 0 ? QString::number(learner.number) : QString(), learner.name,
             learner.kana);
}

QString describe(const Learner &learner)
{
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(learner.className, learner.number > 0 ? QString::number(learner.number) : QString(), learner.name,
             learner.kana);
}

void printPreview(const RosterPreview &preview)
{
    say(stdout, QStringLiteral("matched (%1):").arg(preview.matched.size()));
    for (const RosterPreview::Match &match : preview.matched) {
        QString line = QStringLiteral("  ") + describe(match.read);
        line += match.byRosterId ? QStringLiteral("\tby roster id") : QStringLiteral("\tby name and kana");
        if (match.changes())
            line += QStringLiteral("\twas: ") + describe(match.kept).replace(u'\t', u' ').trimmed()
                    + (match.kept.hidden ? QStringLiteral(" (hidden)") : QString());
        say(stdout, line);
    }
    say(stdout, QStringLiteral("new (%1):").arg(preview.added.size()));
    for (const RosterLearner &learner : preview.added)
        say(stdout, QStringLiteral("  ") + describe(learner));
    say(stdout, QStringLiteral("missing, to be hidden with their record kept (%1):").arg(preview.missing.size()));
    for (const Learner &learner : preview.missing)
        say(stdout, QStringLiteral("  ") + describe(learner));
}

// With the school's server, the teacher's own login on it stands for this
// computer's password: asked for (the password on the terminal, or from
// --password-file), used, never kept. Nothing when it cannot sign in.
std::unique_ptr<TeacherSession> serverTeacher(const Options &options)
{
    QString login = options.serverLogin;
    if (login.isEmpty())
        login = qEnvironmentVariable("PGUSER");
    if (login.isEmpty()) {
        say(stderr, QStringLiteral("this computer uses the school's server: give --server-login LOGIN, the "
                                   "teacher's own login on it"));
        return nullptr;
    }
    std::optional<QByteArray> password =
        options.passwordFile.isEmpty()
            ? askOnTerminal(QStringLiteral("Password of %1 on the school's server: ").arg(login))
            : readPasswordFile(options.passwordFile);
    if (!password) {
        if (options.passwordFile.isEmpty())
            say(stderr, QStringLiteral("no terminal to ask the password on; give --password-file FILE"));
        return nullptr;
    }
    auto session = std::make_unique<TeacherSession>(defaultRecordPath(), ServerService::conninfo());
    QString error;
    const bool signedIn = session->signIn(login, *password, &error);
    password->fill('\0');
    if (!signedIn) {
        say(stderr, QStringLiteral("cannot sign in to the school's server as %1: %2").arg(login, error));
        return nullptr;
    }
    return session;
}

// Brings the class from the server into the record (its runs, and with
// answers their answers), so that what follows shows every computer's.
bool bringClass(TeacherSession *server, bool withAnswers)
{
    if (!server)
        return true;
    TeacherSession::Synced synced;
    QString error;
    if (!server->sync(synced, &error, withAnswers)) {
        say(stderr, QStringLiteral("the class could not be brought from the school's server: %1").arg(error));
        return false;
    }
    say(stderr, QStringLiteral("from the school's server: %1 learners, %2 runs, %3 answers")
                    .arg(synced.learners)
                    .arg(synced.runs)
                    .arg(synced.answers));
    return true;
}

int roster(const QString &path, const Options &options, TeacherSession *server)
{
    const Roster read = readRoster(path, programFolder());
    if (!read.accepted()) {
        say(stderr, rosterRefusalEnglish(read));
        return 1;
    }
    RecordStore store(defaultRecordPath(), QStringLiteral("class"));
    if (const auto problem = openRecord(store)) {
        say(stderr, *problem);
        return 1;
    }
    const RosterPreview preview = previewRoster(read.learners, store.learners());
    printPreview(preview);
    if (!options.yes) {
        say(stdout, QStringLiteral("nothing changed; run again with --yes to apply"));
        return 0;
    }
    if (!store.applyRoster(preview)) {
        say(stderr, QStringLiteral("the roster could not be kept, nothing changed: %1").arg(store.lastError()));
        return 1;
    }
    say(stdout, QStringLiteral("applied: %1 matched, %2 new, %3 hidden")
                    .arg(preview.matched.size())
                    .arg(preview.added.size())
                    .arg(preview.missing.size()));
    if (server) {
        int written = 0;
        QString error;
        if (!server->writeRoster(QFileInfo(path).fileName(), written, &error)) {
            say(stderr, QStringLiteral("kept on this computer, but not written to the school's server: %1").arg(error));
            return 1;
        }
        say(stdout, QStringLiteral("written to the school's server: %1 learners").arg(written));
    }
    return 0;
}

int learners(TeacherSession *server)
{
    RecordStore store(defaultRecordPath(), QStringLiteral("class"));
    if (const auto problem = openRecord(store)) {
        say(stderr, *problem);
        return 1;
    }
    if (!bringClass(server, false))
        return 1;
    for (const Learner &learner : store.learners()) {
        const std::vector<RunRow> runs = store.runs(learner.id);
        QDateTime last;
        for (const RunRow &run : runs)
            if (!last.isValid() || run.startedAt > last)
                last = run.startedAt;
        say(stdout, describe(learner)
                        + QStringLiteral("\t%1\t%2%3")
                              .arg(runs.size())
                              .arg(last.isValid() ? recordDate(last) : QString())
                              .arg(learner.hidden ? QStringLiteral("\thidden") : QString()));
    }
    return 0;
}

int exportClass(const QString &folder, const Options &options, TeacherSession *server)
{
    RecordStore store(defaultRecordPath(), QStringLiteral("class"));
    if (const auto problem = openRecord(store)) {
        say(stderr, *problem);
        return 1;
    }
    if (!bringClass(server, true))
        return 1;
    if (!QDir().mkpath(folder)) {
        say(stderr, QStringLiteral("%1: cannot be created").arg(folder));
        return 1;
    }
    const ClassCsvResult result =
        writeClassCsv(store, store.learners(), QDir(folder).filePath(QStringLiteral("class.csv")),
                      options.answers ? QDir(folder).filePath(QStringLiteral("answers.csv")) : QString());
    for (const QString &path : result.written)
        say(stdout, QStringLiteral("written: %1").arg(path));
    if (!result.ok)
        say(stderr, result.error);
    return result.ok ? 0 : 1;
}

int teacherPassword(TeacherPassword &password, const Options &options)
{
    const bool wasSet = password.isSet();
    if (wasSet && !teacherLetIn(password, options))
        return 1;
    // The new password: from its file, from --password-file while none is
    // set (there is nothing to check yet), else twice on the terminal.
    QString newFile = options.newPasswordFile;
    if (newFile.isEmpty() && !wasSet)
        newFile = options.passwordFile;
    QByteArray chosen;
    if (!newFile.isEmpty()) {
        const auto read = readPasswordFile(newFile);
        if (!read)
            return 1;
        chosen = *read;
    } else {
        const auto first = askOnTerminal(QStringLiteral("New teacher's password: "));
        if (!first) {
            say(stderr, QStringLiteral("no terminal to ask the new password on; give --new-password-file FILE"));
            return 1;
        }
        const auto again = askOnTerminal(QStringLiteral("The same again: "));
        if (!again || *again != *first) {
            say(stderr, QStringLiteral("the two passwords differ; nothing changed"));
            return 1;
        }
        chosen = *first;
    }
    QString error;
    if (!password.set(chosen, options.system, &error)) {
        say(stderr, QStringLiteral("the password was not set: %1").arg(error));
        return 1;
    }
    say(stdout, options.system ? QStringLiteral("the system's teacher's password is set")
                               : QStringLiteral("the teacher's password is set for this account"));
    return 0;
}

// Connects to the server, asking for the password on the terminal when the
// server wants one and none was given.
bool connectToServer(PgConnection &connection, const QString &conninfo)
{
    if (connection.open(conninfo))
        return true;
    if (connection.needsPassword()) {
        const auto password = askOnTerminal(QStringLiteral("Password for the server: "));
        if (password && connection.open(conninfo, *password))
            return true;
    }
    say(stderr, QStringLiteral("cannot connect to the server: %1").arg(connection.lastError()));
    return false;
}

int serverSetup(const QString &conninfo)
{
    PgConnection connection;
    if (!connectToServer(connection, conninfo))
        return 1;
    const ServerSchema::Setup done = ServerSchema::setup(connection);
    if (!done.ok) {
        say(stderr, QStringLiteral("setup failed: %1").arg(done.message));
        return 1;
    }
    say(stdout, done.message);
    say(stdout,
        QStringLiteral("grant %1 to the classroom computers' logins and %2 to the teachers'")
            .arg(ServerSchema::classroomRole(connection.database()), ServerSchema::teacherRole(connection.database())));
    return 0;
}

int serverCheck(const QString &given)
{
    QString conninfo = given;
    if (conninfo.isEmpty()) {
        const ServerService::Files files = ServerService::filesFromEnvironment();
        const ServerService::Found found = ServerService::find(files);
        if (!found.error.isEmpty()) {
            say(stderr, found.error);
            return 1;
        }
        if (!found.defined) {
            say(stderr, QStringLiteral("no service \"%1\" is defined in %2 or %3: the program keeps its record "
                                       "on this computer only")
                            .arg(ServerService::name(), files.user, files.system));
            return 1;
        }
        QStringList shown;
        for (auto it = found.settings.cbegin(); it != found.settings.cend(); ++it) {
            if (it.key() != QStringLiteral("password"))
                shown << it.key() + QLatin1Char('=') + it.value();
        }
        say(stdout, QStringLiteral("service: %1 in %2 (%3)").arg(ServerService::name(), found.file, shown.join(u' ')));
        conninfo = ServerService::conninfo();
    }
    PgConnection connection;
    if (!connectToServer(connection, conninfo))
        return 1;
    const ServerSchema::Check checked = ServerSchema::check(connection);
    for (const QString &line : checked.lines)
        say(stdout, line);
    if (!checked.ok) {
        say(stderr, checked.problem);
        return 1;
    }
    say(stdout, QStringLiteral("ok"));
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    nameApplication();
    QCoreApplication::setApplicationVersion(QStringLiteral(WORDMILL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads class rosters into the Wordmill record, lists the "
                                                    "learners, exports the class's results and sets the "
                                                    "teacher's password, and sets up or checks the school's server."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and the commands."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("roster: apply what the preview shows."));
    const QCommandLineOption answers(QStringLiteral("answers"),
                                     QStringLiteral("export: also write every answer (answers.csv)."));
    const QCommandLineOption system(QStringLiteral("system"),
                                    QStringLiteral("teacher-password: write the system's password file (as root)."));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("Read the teacher's password from the first line of FILE."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption newPasswordFile(
        QStringLiteral("new-password-file"),
        QStringLiteral("teacher-password: read the new password from the first line of FILE."), QStringLiteral("FILE"));
    // For tests only: the system's password file somewhere a test may write.
    QCommandLineOption systemPasswordPath(QStringLiteral("system-password-path"),
                                          QStringLiteral("For tests: the system's password file."),
                                          QStringLiteral("FILE"));
    systemPasswordPath.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption serverLogin(
        QStringLiteral("server-login"),
        QStringLiteral("roster, learners, export at a school with a server: the teacher's own login on it "
                       "(default: PGUSER); its password is asked for, or read from --password-file."),
        QStringLiteral("LOGIN"));
    parser.addOptions(
        {help, version, yes, answers, system, passwordFile, newPasswordFile, systemPasswordPath, serverLogin});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("roster, learners, export, teacher-password or server."));
    if (!parser.parse(QCoreApplication::arguments())) {
        say(stderr, QStringLiteral("wordmill-class: %1").arg(parser.errorText()));
        return usage();
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        say(stdout, QStringLiteral("\nCommands:\n") + kUsage);
        return 0;
    }
    if (parser.isSet(version)) {
        say(stdout, QStringLiteral("wordmill-class %1").arg(QCoreApplication::applicationVersion()));
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    Options options;
    options.passwordFile = parser.value(passwordFile);
    options.serverLogin = parser.value(serverLogin);
    options.newPasswordFile = parser.value(newPasswordFile);
    options.yes = parser.isSet(yes);
    options.answers = parser.isSet(answers);
    options.system = parser.isSet(system);
    // Each option belongs to one command.
    const bool fits =
        (command == QStringLiteral("roster") && args.size() == 2)
        || (command == QStringLiteral("learners") && args.size() == 1)
        || (command == QStringLiteral("export") && args.size() == 2)
        || (command == QStringLiteral("teacher-password") && args.size() == 1)
        || (command == QStringLiteral("server") && args.value(1) == QStringLiteral("setup") && args.size() == 3)
        || (command == QStringLiteral("server") && args.value(1) == QStringLiteral("check") && args.size() <= 3);
    if (!fits || (options.yes && command != QStringLiteral("roster"))
        || (options.answers && command != QStringLiteral("export"))
        || ((options.system || !options.newPasswordFile.isEmpty()) && command != QStringLiteral("teacher-password")))
        return usage();

    // The server has logins of its own; nothing of this account's is used.
    if (command == QStringLiteral("server")) {
        if (!options.passwordFile.isEmpty() || !options.serverLogin.isEmpty())
            return usage();
        return args[1] == QStringLiteral("setup") ? serverSetup(args[2]) : serverCheck(args.value(2));
    }

    // The record and the account's password live in the account's data
    // folder: under sudo they would be root's, not the classroom account's.
    if (::geteuid() == 0 && qEnvironmentVariableIsSet("SUDO_USER") && !options.system) {
        say(stderr, QStringLiteral("run wordmill-class as the classroom account, not with sudo: the record is "
                                   "that account's (only teacher-password --system needs root)"));
        return 1;
    }

    TeacherPassword::Paths paths = TeacherPassword::Paths::standard();
    if (parser.isSet(systemPasswordPath))
        paths.system = parser.value(systemPasswordPath);
    TeacherPassword password(paths);
    if (command == QStringLiteral("teacher-password"))
        return teacherPassword(password, options);
    // At a school with a server, the teacher's own login on it; this
    // computer's password is for computers without one.
    std::unique_ptr<TeacherSession> server;
    const ServerService::Found service = ServerService::find(ServerService::filesFromEnvironment());
    if (!service.error.isEmpty()) {
        say(stderr, QStringLiteral("the service file cannot be used: %1").arg(service.error));
        return 1;
    }
    if (service.defined) {
        server = serverTeacher(options);
        if (!server)
            return 1;
    } else if (!options.serverLogin.isEmpty()) {
        say(stderr, QStringLiteral("--server-login: no school's server is defined (the service \"wordmill\")"));
        return 2;
    } else if (!teacherLetIn(password, options)) {
        return 1;
    }
    if (command == QStringLiteral("roster"))
        return roster(args[1], options, server.get());
    if (command == QStringLiteral("learners"))
        return learners(server.get());
    return exportClass(args[1], options, server.get());
}

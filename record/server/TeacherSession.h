#pragma once
// The teacher at a computer of a school with a server, signed in with their
// own login (a member of <database>_teacher), never kept: the class is
// brought from the server into the record (the roster and every roster
// learner's history from all computers, kept apart as fetched, and so the
// other computers' default learners of a school without a roster), so that the
// teacher's window shows it as it shows this computer's; a learner the
// teacher removes goes from the server too, and a roster the teacher reads
// goes to the server for every computer.

#include "record/server/PgConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

class TeacherSession {
public:
    // recordPath: the record on this computer; conninfo: the service, to
    // which the teacher's own login is added.
    TeacherSession(QString recordPath, QString conninfo);
    ~TeacherSession();
    TeacherSession(const TeacherSession &) = delete;
    TeacherSession &operator=(const TeacherSession &) = delete;

    // Connects as the login with the password (which is not kept), and
    // checks that the server's schema is this program's and the login a
    // teacher's. False with the reason in error.
    bool signIn(const QString &user, const QByteArray &password, QString *error);

    struct Synced {
        int learners = 0;
        int runs = 0;
        int answers = 0;
    };
    // The roster and the other computers' default learners alone into the
    // record (the learners and their classes, what the teacher's window
    // opens on).
    bool bringRoster(int &learners, QString *error);
    // The roster and each of its learners' runs, into the record beside
    // what was fetched before (quick: what the overview shows); then,
    // withAnswers, the same learners' runs and answers (what the weak words
    // and the CSV of answers need), the roster kept as it is. With a class,
    // only its learners' histories, the roster kept as it is (an empty
    // name: those without a 組, other computers' default learners among
    // them). A learner the
    // record already holds rows of is read from a day before the newest
    // of them, and read whole again when the record's rows and the
    // server's then differ (their rows counted and their times summed); so a visit costs
    // what is new. False with the reason in error.
    bool sync(Synced &synced, QString *error, bool withAnswers = true,
              const std::optional<QString> &className = std::nullopt);
    // Removes the learners from the server (their runs and answers with
    // them); removed: how many the server still had.
    bool remove(const QStringList &learnerIds, int &removed, QString *error);
    // Writes the roster the record keeps (every learner of a 組 but the
    // account's) to the server, one 組 at a time; source names the file it
    // was read from. written: how many learners.
    bool writeRoster(const QString &source, int &written, QString *error);

private:
    bool openRecord(QString *error);
    // Some of the learners' rows into the record: each learner's new rows
    // when the record already holds theirs, else the whole of them.
    bool bringPart(QSqlDatabase db, const QStringList &ids, bool withAnswers, Synced &synced, QString *error);

    QString recordPath_;
    QString conninfo_;
    QString connectionName_;
    bool recordOpen_ = false;
    PgConnection server_;
};

#pragma once
// The school's server side: the schema "wordmill" in the school's database,
// its two group roles and what each may do. setup() makes it or brings it
// up to date in one transaction, run again after every upgrade of the
// program; check() tells an administrator whether a login can use it.
//
// <database>_classroom, granted to the logins the classroom computers use,
// holds no privilege on any table: it may only call submit, roster,
// history_runs, history_answers and schema_version, functions that run with
// their owner's rights, a fixed search_path and schema-qualified names.
// <database>_teacher reads every table, adds and changes learners and
// rosters, and removes learners through remove_learner.

#include "record/server/PgConnection.h"

#include <QString>
#include <QStringList>

namespace ServerSchema {

// The schema version this program makes and understands.
constexpr int kVersion = 1;

struct Setup {
    bool ok = false;
    int from = 0;  // the version found (0: none)
    QString message;
};

// Makes or upgrades the schema, the roles and the grants as the connection's
// login (a role with CREATEROLE, or the roles made by the administrator
// first; the database's owner for the CONNECT grants). Nothing changes when
// it fails, or when the server's schema is newer than kVersion.
Setup setup(PgConnection &connection);

// The two group roles' names for a database.
QString classroomRole(const QString &database);
QString teacherRole(const QString &database);

struct Check {
    bool ok = false;
    QStringList lines;  // what was found, one fact a line
    QString problem;    // why it cannot be used; empty when ok
};

// Whether this connection's login can record runs (or read the class): the
// schema is there and of this version, the login is in one of the roles.
Check check(PgConnection &connection);

}  // namespace ServerSchema

#pragma once
// The class roster on the school's server. A classroom computer reads it
// through the roster function (its role may do nothing else with
// learners); the teacher, signed in with their own login, writes the
// learners of a roster read on their computer, under the UUIDs the record
// gave them, so that every computer knows each pupil by the same id.

#include "record/Learner.h"
#include "record/server/PgConnection.h"

#include <QString>
#include <vector>

namespace ServerRoster {

// The learners the rosters hold now, in class and number order. False with
// the reason in error when they could not be read.
bool fetch(PgConnection &connection, std::vector<Learner> &learners, QString *error);

// The default learners of the computers of a school without a roster, one
// per account ("user@computer"), as the teacher (<database>_teacher) reads
// them: id, and account as both name and account. False with the reason
// in error.
bool fetchAccounts(PgConnection &connection, std::vector<Learner> &learners, QString *error);

// Writes a roster as the teacher (<database>_teacher) in one transaction:
// the roster is noted with its source, each learner is added or takes what
// the roster says of them (a learner kept hidden stays hidden, a learner
// the teacher removed is not brought back), every value a bound parameter.
// No default learner, this computer's or another's, is ever written. False, nothing changed,
// with the server's reason in error and its SQLSTATE in sqlState.
bool write(PgConnection &connection, const std::vector<Learner> &learners, const QString &className,
           const QString &source, QString *error, QString *sqlState = nullptr);

}  // namespace ServerRoster

#pragma once
// What of the record waits to go to the school's server, read and marked on
// the sender's own connection to the record file. A batch holds run starts,
// run ends and answers, with the learners they name; a run's end and its
// answers go only with or after its start. The account's default learner
// goes to the server as the account's own learner, "user@computer".

#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace Outbox {

// How a row stands with the server, as the record keeps it.
enum Mark { Waiting = 0, Sent = 1, Refused = 2 };

struct Limits {
    int starts = 100;
    int ends = 100;
    int answers = 400;
};

struct Batch {
    QJsonObject json;     // what the server's submit function takes
    QStringList rowKeys;  // "run:<uuid>", "end:<uuid>", "answer:<uuid>", as submit answers them
    bool empty() const { return rowKeys.isEmpty(); }
};

// The next batch; false with the reason in error when the record cannot be
// read. account: the name the default learner has on the server.
bool next(QSqlDatabase db, const Limits &limits, const QString &account, Batch &batch, QString *error);

// Marks the rows of a batch by what the server answered ("stored" and
// "known": sent; "refused: …": refused), in one transaction. A row the
// answer leaves out is marked refused, so that it cannot hold up the rest.
bool mark(QSqlDatabase db, const Batch &batch, const QMap<QString, QString> &results, QString *error);
// Marks every row of a batch alike (a batch the server refused as a whole).
bool markAll(QSqlDatabase db, const Batch &batch, Mark mark, QString *error);

// How many starts, ends and answers still wait; -1 when it cannot be read.
int waiting(QSqlDatabase db, QString *error = nullptr);

// The account's learner's name on the server: "user@computer".
QString accountName();

}  // namespace Outbox

#pragma once
// The sender: passes what the record keeps to the school's server, batch by
// batch, through the submit function, and marks what went. It runs in a
// process of its own (wordmill-sender), which the program ends when it ends
// without waiting for it, since a hung server can hold a query for as long
// as it hangs.
//
// A failure that may pass (no server, a dropped connection, a server that
// is busy, not set up yet or of a newer schema) is tried again after a
// growing pause; a refusal that cannot pass (SQLSTATE class 22 or 23 for a
// batch, a row the server says it cannot store) is never sent again: a
// batch refused as a whole is sent again row by row, so that the one row at
// fault is marked refused and the rest go.

#include "record/Backoff.h"
#include "record/Outbox.h"

#include <QString>
#include <functional>
#include <memory>

class PgConnection;

class Sender {
public:
    struct Options {
        QString recordPath;
        QString conninfo;  // "service=wordmill connect_timeout=10" in the program
        QString account;   // the account's learner on the server ("user@computer")
        int firstPauseMs = Backoff::kFirstMs;
        int capPauseMs = Backoff::kCapMs;
        int idleMs = 500;  // how often the record is looked at while nothing waits
        Outbox::Limits limits;
    };
    // What the program is told, one line each time it changes: "waiting N"
    // and "problem TEXT" ("problem" alone once it is gone); and "fetched ID
    // RUNS ANSWERS" once a learner's history is in the record, "roster N"
    // once the server's roster of N learners is.
    using Report = std::function<void(const QString &line)>;
    // Waits up to ms for the program's commands and gives those that came
    // ("fetch ID": the learner's history from the server, in the record;
    // "roster": the server's roster, kept in the record).
    using Commands = std::function<QStringList(int ms)>;

    // Whether a failure with this SQLSTATE is the batch's own fault, which
    // sending again cannot mend.
    static bool permanent(const QString &sqlState);

    Sender(Options options, Report report);
    ~Sender();

    // One step: opens what is not open, sends one batch if one waits.
    // Returns the pause before the next step in milliseconds.
    int step();
    // Fetches a learner's history from the server into the record, in
    // place of the one fetched before (empty: the account's own learner's). False when it could not (the reason
    // on the problem line).
    bool fetch(const QString &learnerId);
    // Fetches the roster from the server and keeps it in the record for
    // the starts while the server is away. False when it could not (the
    // reason on the problem line).
    bool fetchRoster();
    // Steps until nothing waits (once) or for ever, between steps doing the
    // commands that come (without commands, it sleeps).
    int run(bool once, const Commands &commands = {});

private:
    bool openRecord();
    bool connectServer();
    void problem(const QString &text);
    void tell(int waiting);
    int failedTransiently(const QString &why);

    Options options_;
    Report report_;
    QString connectionName_;
    bool recordOpen_ = false;
    std::unique_ptr<PgConnection> server_;
    Backoff backoff_;
    bool rowByRow_ = false;
    QString problem_;
    int lastWaiting_ = -1;
};

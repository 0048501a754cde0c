#pragma once
// A learner's history from the school's server: every run and answer any
// computer sent for them, read through the history functions the classroom
// role may call, in one snapshot.

#include "record/RecordStore.h"
#include "record/server/PgConnection.h"

#include <QString>

namespace ServerHistory {

// False with the reason in error (the server's words; sqlState when it
// answered) when it could not be read.
// Without answers, the runs alone (what an overview of scores needs).
bool fetch(PgConnection &connection, const QString &learnerId, FetchedHistory &history, QString *error,
           QString *sqlState = nullptr, bool withAnswers = true);

}  // namespace ServerHistory

#pragma once
// A learner's history from the school's server: every run and answer any
// computer sent for them, read through the history functions the classroom
// role may call, in one snapshot.

#include "record/RecordStore.h"
#include "record/server/PgConnection.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ServerHistory {

// False with the reason in error (the server's words; sqlState when it
// answered) when it could not be read.
// Without answers, the runs alone (what an overview of scores needs).
bool fetch(PgConnection &connection, const QString &learnerId, FetchedHistory &history, QString *error,
           QString *sqlState = nullptr, bool withAnswers = true);

// Several learners' runs, with answers when asked, read straight from the
// tables as a teacher's login may, in one snapshot and one statement per
// kind of row. A learner with a since is read from that time on (runs by
// their start, answers by their time), with the runs in openRuns again
// (their ends may have come since), and with the server's counts of all
// their runs and answers and their times' sums, so that the caller can
// tell whether what it holds is whole; a learner without one is read
// whole.
struct Wanted {
    QString learnerId;
    std::optional<QDateTime> since;
    QStringList openRuns;
};
// As RecordStore::OnServer counts and sums them.
struct ServerCounts {
    qint64 runs = 0;
    qint64 starts = 0;
    qint64 answers = 0;
    qint64 answerTimes = 0;
};
// Each learner is handed to each as soon as their rows have come (with
// answers: their runs, then their answers once those have), while the
// server reads on; should a learner's rows come again after another's,
// those are handed over as a part. A learner without rows comes at the
// end. False with the reason in error when the server could not be read:
// what was handed over is then not the whole.
bool fetchLearners(PgConnection &connection, const std::vector<Wanted> &wanted, bool withAnswers,
                   const std::function<void(FetchedLearner &&)> &each, std::map<QString, ServerCounts> &counts,
                   QString *error);

}  // namespace ServerHistory

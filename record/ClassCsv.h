#pragma once
// The class as a spreadsheet: one row per learner × lesson × mode with the
// number of runs, the best and the last score and the last date; a learner
// who never practised gets one row with their name alone, so that the
// teacher sees them too. Pure; Csv::document makes the file.

#include "record/Learner.h"
#include "record/Summary.h"

#include <QStringList>
#include <vector>

struct LearnerRuns {
    Learner learner;
    std::vector<RunRow> runs;
};

// The headings, then the rows, learners in the order given.
std::vector<QStringList> classSummaryRows(const std::vector<LearnerRuns> &learners);

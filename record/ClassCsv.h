#pragma once
// The class as a spreadsheet: one row per learner × lesson × mode with the
// number of runs, the best and the last score and the last date; a learner
// who never practised gets one row with their name alone, so that the
// teacher sees them too. Beside it, if wanted, one row per answer. Pure;
// Csv::document makes the files, writeClassCsv (ClassRecord.h) writes them.

#include "record/Learner.h"
#include "record/RecordStore.h"
#include "record/Summary.h"

#include <QStringList>
#include <vector>

struct LearnerRuns {
    Learner learner;
    std::vector<RunRow> runs;
    // Every answer of theirs, when the answers are written out too.
    std::vector<AnswerRow> answers;
};

// The headings, then the rows, learners in the order given.
std::vector<QStringList> classSummaryRows(const std::vector<LearnerRuns> &learners);

// The headings, then one row per answer: who, the lesson and mode of its
// run, the word, how it was judged and when; learners in the order given,
// each one's answers in the order kept.
std::vector<QStringList> classAnswerRows(const std::vector<LearnerRuns> &learners);

// How an answer was judged, in Japanese.
QString answerKindName(AnswerKind kind);

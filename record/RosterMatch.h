#pragma once
// Reading a roster again (classes and numbers change every April): which of
// the learners kept each roster learner is, who is new, and who of the
// roster's classes is no longer in it. Pure; the record applies the result
// (RecordStore::applyRoster) only after it has been shown.

#include "record/Learner.h"
#include "record/Roster.h"

#include <vector>

struct RosterPreview {
    struct Match {
        RosterLearner read;  // as the roster gives them now
        Learner kept;        // as the record keeps them
        bool byRosterId = false;
        // Whether anything the record keeps of them changes.
        bool changes() const;
    };
    std::vector<Match> matched;
    std::vector<RosterLearner> added;
    // Learners of the roster's classes it no longer holds: kept with their
    // record, hidden from the chooser.
    std::vector<Learner> missing;
};

// A roster learner is a kept learner when the roster's own id is theirs;
// else when the two have the same 氏名 and ふりがな (blanks aside) and no
// other kept learner, nor another learner of the roster, has them. A kept
// learner is matched once at most; the default learner never. Learners of
// classes the roster does not hold are left out of the preview.
RosterPreview previewRoster(const std::vector<RosterLearner> &roster, const std::vector<Learner> &kept);

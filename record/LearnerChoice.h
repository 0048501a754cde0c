#pragma once
// What the learner chooses from when a class shares the computer: the
// learners of the roster (neither the default learner nor hidden ones)
// grouped into their classes, the classes in order, each class's learners
// by 出席番号 (by ふりがな where there are none), and the search that finds
// a learner by the digits of their number as they are typed.

#include "record/Learner.h"

#include <QString>
#include <vector>

// A class as it is offered: its 学年 and 組 as the roster gave them, the
// text the learner reads, and its learners in the order they are offered.
struct ClassToChoose {
    QString grade;
    QString className;
    QString label;
    std::vector<Learner> learners;
};

// The text a class is shown by: a 組 of digits alone reads "3組", with the
// 学年 before it where there is one ("2年 3組"); other names as written.
QString classLabel(const QString &grade, const QString &className);

// Whether a comes before b within a class: numbered learners first, by
// number; then by ふりがな (learners without it last), then by name.
bool offeredBefore(const Learner &a, const Learner &b);

// The learners to choose from, grouped and ordered. Empty when there is no
// roster: only the default learner, or every roster learner hidden.
std::vector<ClassToChoose> classesToChoose(const std::vector<Learner> &learners);

// The learner with this id among those offered; nullptr when they are not
// (removed, hidden, or the default learner).
const Learner *offeredLearner(const std::vector<ClassToChoose> &classes, const QString &id);

// A learner's row as read aloud and by tests: "12番　山田 花子", the name
// alone for a learner without a number.
QString learnerRowText(const Learner &learner);

// The digits of a number typed so far and the learner they select.
struct NumberSearch {
    QString typed;   // half-width digits
    int index = -1;  // into the class's learners; -1 for none
};

// Takes one more key into the number being typed. A digit (half- or
// full-width) is added to the digits before it, or begins them afresh after
// a pause, or when the digits with it select nobody. The learner selected
// has exactly that number, else is the first whose number begins with the
// digits. Any other key leaves the search as it was.
NumberSearch searchNumber(const std::vector<Learner> &learners, const QString &before, QChar key, bool afterPause);

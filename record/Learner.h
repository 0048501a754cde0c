#pragma once
// A learner as the record keeps them: one of a class roster, or the account's
// default learner (名簿外), whose record is the account's own when there is
// no roster.

#include <QString>

struct Learner {
    QString id;              // a UUID
    QString rosterId;        // the roster's own id; empty when it gave none
    QString className;       // 組
    QString grade;           // 学年
    int number = 0;          // 出席番号; 0 when none
    QString name;            // 氏名, as written
    QString kana;            // ふりがな
    bool hidden = false;     // no longer in the roster of their class: kept, not offered to choose
    bool isDefault = false;  // the account's default learner
    // Another computer's default learner ("user@computer"), brought from the
    // school's server for the teacher: shown with the class, never offered
    // to choose, not part of any roster.
    QString account{};

    bool isOtherAccount() const { return !account.isEmpty(); }
};

// The default learner's name.
inline QString defaultLearnerName()
{
    return QStringLiteral("名簿外");
}

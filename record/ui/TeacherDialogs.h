#pragma once
// The teacher's window's own dialogs, opened with open(): the roster read
// (a refusal with its rows, or the preview with 読み込む) and the choice of
// the classes whose learners graduate.

#include "record/Learner.h"
#include "record/RosterMatch.h"

#include <QDialog>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class RosterDialog final : public QDialog {
public:
    // A refused roster: the Japanese refusal with its rows; nothing can be read in.
    RosterDialog(const QString &refusal, QWidget *parent);
    // A roster that can be read in: every learner matched (and what changes
    // of them), every new learner, every learner of the roster's classes it
    // no longer holds. 読み込む accepts.
    RosterDialog(RosterPreview preview, const QString &fileName, QWidget *parent);

    QLabel *summary = nullptr;
    QPlainTextEdit *problems = nullptr;  // a refusal
    QTableWidget *table = nullptr;       // a preview
    QPushButton *readButton = nullptr;   // a preview: 読み込む
    QPushButton *cancelButton = nullptr;

    bool refused() const { return problems != nullptr; }
    const RosterPreview &preview() const { return preview_; }

private:
    RosterPreview preview_;
};

class GraduatesDialog final : public QDialog {
public:
    // The classes of the learners kept, and those no longer in the roster,
    // each with how many learners it has, to be checked.
    GraduatesDialog(const std::vector<Learner> &learners, QWidget *parent);

    QListWidget *classList = nullptr;
    QPushButton *nextButton = nullptr;  // enabled once a class is checked
    QPushButton *cancelButton = nullptr;

    // Checks the class shown under the label given; false when there is none.
    bool check(const QString &label);
    // The learners of the classes checked.
    std::vector<Learner> chosenLearners() const;
    // The classes checked, as the list names them.
    QStringList chosenClasses() const;

private:
    std::vector<Learner> learners_;
};

#pragma once
// The window in which a learner of a class chooses themselves: first their
// 組 (left out when the roster holds one class), then their name, in rows
// large enough to hit, by mouse or by keyboard: arrows, Enter, Esc (back to
// the classes, or closed), and the digits of a 出席番号 typed to go to that
// learner. No password. Closed without a choice, it changes nothing; 名簿外で使う
// chooses the account's default learner. Names are shown as written, cut
// short with "…" where they are too long for a row. It waits in no event
// loop of its own: opened with open(), it tells the choice through a call.

#include "record/LearnerChoice.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class LearnerChooser final : public QDialog {
public:
    // Called with the learner chosen, just before the chooser closes.
    using Chosen = std::function<void(const Learner &)>;

    LearnerChooser(Chosen chosen, QWidget *parent);

    // The learners kept (as the record gives them, the default learner and
    // hidden ones too); currentId: the learner chosen now, empty for the
    // default, whose class and row are offered first. Called again when the
    // learners change: the class shown stays while it is still there.
    void setLearners(const std::vector<Learner> &learners, const QString &currentId = {});

    enum class Step { Class, Name };
    Step step() const { return step_; }
    // The class whose names are shown; -1 on the class step.
    int shownClass() const { return shownClass_; }
    const std::vector<ClassToChoose> &classes() const { return classes_; }

    QLabel *heading = nullptr;  // what to do now (and the class, on the name step)
    QLabel *hint = nullptr;     // how, by keyboard
    QListWidget *classList = nullptr;
    QListWidget *nameList = nullptr;
    QPushButton *backButton = nullptr;     // 組を選び直す, on the name step of several classes
    QPushButton *outsideButton = nullptr;  // 名簿外で使う
    QPushButton *closeButton = nullptr;    // 閉じる: no choice

    // Handlers, public so tests can press them.
    void showNames(int classIndex);
    void showClasses();
    void chooseRow(int row);
    void chooseDefault();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(const Learner &learner);
    void showHeading();

    Chosen chosen_;
    std::vector<ClassToChoose> classes_;
    Learner defaultLearner_;
    QString currentId_;
    Step step_ = Step::Class;
    int shownClass_ = -1;
    QElapsedTimer namesShownAt_;
};

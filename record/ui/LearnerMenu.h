#pragma once
// The learner at the computer when a class shares it. With a roster in the
// record, the chooser opens over the menu once the record is open at the
// start, and 学習者(&U) on the menu bar shows who is chosen and offers
// 学習者を変える. The learner chosen is the keeper's (their runs, tooltips,
// record, weak words) and their name follows every window's caption. When
// the learners kept change, the menu and the chooser follow; a learner no
// longer offered gives way to the default learner. Without a roster nothing
// of this shows and the record is the account's default learner's.
// Learners are read on the record's writer thread, never on the interface's.

#include "record/LearnerChoice.h"
#include "frame/MenuAddition.h"

#include <QObject>
#include <QPointer>
#include <vector>

class LearnerChooser;
class QAction;
class QMenu;
class QMenuBar;
class RunKeeper;

class LearnerMenu final : public QObject, public MenuAddition {
public:
    // The keeper outlives the menu.
    explicit LearnerMenu(RunKeeper &keeper);
    ~LearnerMenu() override;

    // MenuAddition
    void addMenu(QMenuBar &bar, MenuHost &host) override;
    void endNow() override;

    // Offers the chooser once the learners are read again, unless it has
    // been open already: for a roster that came after the start.
    void offerOnce();

    // The learners offered now, by class; empty without a roster.
    const std::vector<ClassToChoose> &classes() const { return classes_; }
    // The name of the learner chosen; empty for the default learner.
    QString chosenName() const { return chosenName_; }
    // 学習者(&U) on the menu shown now; nullptr while there is none.
    QAction *menuAction() const;
    // 学習者を変える in it.
    QAction *changeAction() const;
    // The chooser while it is open.
    LearnerChooser *chooser() const;

    // Opens the chooser over the menu (or raises it); false without a
    // roster or a menu on screen.
    bool openChooser();
    // Takes the learner chosen (the default learner: no name) into the
    // keeper, the captions and the menu.
    void choose(const Learner &learner);

private:
    void readLearners();
    void learnersRead(const std::vector<Learner> &learners);
    void showOnMenu();

    RunKeeper &keeper_;
    std::vector<Learner> learners_;
    std::vector<ClassToChoose> classes_;
    QString chosenName_;
    // The chooser is offered once, when the learners are first read at the
    // start; pending while the menu is not on screen.
    bool offered_ = false;
    bool offerPending_ = false;
    bool ending_ = false;
    bool chooserOpened_ = false;
    bool offerAfterRead_ = false;
    QPointer<QWidget> menuWindow_;
    QPointer<QMenuBar> bar_;
    QPointer<QMenu> menu_;
    QPointer<LearnerChooser> chooser_;
};

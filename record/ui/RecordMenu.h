#pragma once
// The learner's record on the menu: "記録(&R)" on the menu bar opens the
// record window, the lesson buttons' tooltips tell each lesson's scores,
// the lesson of weak words is opened from here, and what the keeper of runs
// reports to the learner (a damaged file renewed, a newer program's file, a
// record that cannot be written) is told on the menu, never in the middle
// of an exercise.

#include "record/WeakWords.h"
#include "frame/MenuAddition.h"

#include <QObject>
#include <QPointer>

class Alerts;
class RecordWindow;
class RunKeeper;
class SchoolServer;

class RecordMenu final : public QObject, public MenuAddition {
public:
    // programDir holds the modules/ folder with the chart. The keeper and
    // the alerts outlive the menu.
    RecordMenu(RunKeeper &keeper, Alerts &alerts, QString programDir);
    // An open record window goes with the menu, before the keeper it reads.
    ~RecordMenu() override;

    // MenuAddition
    void addMenu(QMenuBar &bar, MenuHost &host) override;
    QString lessonToolTip(const QString &lessonKey, int modeCode) const override;

    // Opens the record window over the menu, or tells why it cannot.
    void showWindow(MenuHost &host);
    // The record window over the host's menu window, not yet shown; the
    // caller owns it.
    RecordWindow *makeWindow(MenuHost &host);
    // One learner's record window over parent (the teacher's look at a
    // pupil), not yet shown; the caller owns it.
    RecordWindow *makeLearnerWindow(const QString &learnerId, QWidget *parent);
    // Whether the record is open, for reading or, with forWriting, for the
    // writer's steps too; else the reason is told, without waiting.
    bool recordOpenOrSay(bool forWriting);
    // The school's server whose sender the record window tells of; it
    // outlives the menu.
    void setSchoolServer(SchoolServer *server) { server_ = server; }
    // The window showWindow opened, while it is open.
    RecordWindow *window() const;
    // Opens the lesson of weak words in the mode given (a ModeCode), the
    // one chosen on the menu unless the record window chose another; false,
    // with the learner told why, when nothing was opened.
    bool practiseWeakWords(MenuHost &host, const std::vector<WeakWords::Ranked> &ranked, int mode);

private:
    void notify(const QString &text);
    void showPendingNotice();

    RunKeeper &keeper_;
    Alerts &alerts_;
    QString programDir_;
    QString pendingNotice_;
    QPointer<QWidget> menuWindow_;
    QPointer<RecordWindow> window_;
    SchoolServer *server_ = nullptr;
};

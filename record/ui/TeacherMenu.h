#pragma once
// 先生(&T) on the menu bar, always there (the teacher needs it to read the
// first roster): the teacher's password box, then the teacher's window.
// It owns the teacher's password (its count of wrong tries lasts as long as
// the program) and the writing of the class's report, which goes on when
// the window closes and is told when it ends.

#include "record/TeacherLink.h"
#include "record/TeacherPassword.h"
#include "record/ui/ClassReportPdf.h"
#include "frame/MenuAddition.h"

#include <QObject>
#include <QPointer>
#include <memory>

class Alerts;
class RecordMenu;
class RunKeeper;
class SchoolServer;
class ServerSignInBox;
class TeacherPasswordBox;
class TeacherWindow;

class TeacherMenu final : public QObject, public MenuAddition {
public:
    // The keeper, the record menu and the alerts outlive the teacher's
    // menu; programDir holds the modules/ folder rosters are read with.
    // Tests give weaker hashing and a clock of their own.
    TeacherMenu(RunKeeper &keeper, RecordMenu &recordMenu, Alerts &alerts, QString programDir,
                TeacherPassword::Paths paths = TeacherPassword::Paths::standard(),
                TeacherPassword::Limits limits = TeacherPassword::Limits::interactive(),
                TeacherPassword::Clock clock = {});
    // The report being written stops; the box and the window go.
    ~TeacherMenu() override;

    // MenuAddition
    void addMenu(QMenuBar &bar, MenuHost &host) override;
    void endNow() override;

    // At a school with a server, the teacher signs in to it instead of
    // giving this computer's password. It outlives the menu.
    void setSchoolServer(SchoolServer *server) { server_ = server; }

    // Opens the password box (or, with a server, the sign-in box) over the
    // window given, or raises the box or the teacher's window already open.
    void askPassword(QWidget *over);
    // The teacher's window over the window given (the password was right),
    // with the session signed in to the server when there is one.
    void openWindow(QWidget *over, std::unique_ptr<TeacherLink> link = {});

    TeacherPasswordBox *passwordBox() const;
    ServerSignInBox *signInBox() const;
    TeacherWindow *window() const;
    TeacherPassword &password() { return password_; }
    ClassReportJob &reports() { return reports_; }

private:
    RunKeeper &keeper_;
    RecordMenu &recordMenu_;
    Alerts &alerts_;
    QString programDir_;
    TeacherPassword password_;
    ClassReportJob reports_;
    QPointer<TeacherPasswordBox> box_;
    QPointer<ServerSignInBox> signIn_;
    SchoolServer *server_ = nullptr;
    QPointer<TeacherWindow> window_;
};

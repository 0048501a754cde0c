#pragma once
// 聞き取り(&K) on the menu bar: a checkable item that turns the word test
// into the test by ear. The choice belongs to the learner (the account's
// one learner) and is remembered from one start of the program to the next;
// the screens see it only as the lesson state's Listening.

#include "core/LessonState.h"
#include "frame/MenuAddition.h"

#include <QObject>
#include <QString>

class QAction;

class ListenChoice final : public QObject, public MenuAddition {
public:
    // Reads the remembered choice from the settings file into the lesson
    // state; a file that cannot be read counts as not chosen.
    ListenChoice(LessonState &lesson, QString settingsFile);

    // The settings file in the user's configuration folder.
    static QString defaultSettingsFile();

    // MenuAddition
    void addMenu(QMenuBar &bar, MenuHost &host) override;

    bool chosen() const { return lesson_.Listening; }
    // Takes the choice into the lesson state and remembers it.
    void choose(bool on);

private:
    LessonState &lesson_;
    QString settingsFile_;
    bool reported_ = false;  // a settings file that cannot be written, logged once
};

// Draws a checkable action on a menu bar sunk in while it is checked: the
// bar by itself draws its items alike, checked or not.
void showCheckedState(QMenuBar &bar, QAction *action);

#pragma once
// The menu: first the exercise mode, then the lesson. Start loads the lesson
// into the shared word table and hands over to the chosen exercise.

#include "frame/FormWindow.h"
#include "frame/MenuAddition.h"

#include <QVector>
#include <optional>
#include <vector>

class QButtonGroup;
class QFrame;
class QPushButton;
struct Services;

// What the menu remembers across its visits: the mode last clicked in this
// run. The menu screen itself is made afresh at every visit.
struct MenuMemory {
    std::optional<int> SelectedMode;  // unset compares equal to 0
};

class FileDlg1 final : public FormWindow, public MenuHost {
public:
    // Each addition puts its menu on the bar after "終了(&E)", in this order.
    FileDlg1(Services &services, MenuMemory &memory, std::vector<MenuAddition *> additions = {});

    // Handlers, public so tests can drive the screen as a learner would.
    void Form_Load();
    void Option2_Click(int index);
    void Command4_Click();
    void Option1_Click(int index);
    void Command5_Click();
    void Command1_Click();
    void End_Click();

    QFrame *Frame5 = nullptr;
    QFrame *Frame6 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command1 = nullptr;
    QVector<QPushButton *> Option1;  // 0..21 lessons
    QVector<QPushButton *> Option2;  // 0..4 modes

    // MenuHost
    QWidget *menuWindow() override { return this; }
    int chosenMode() const override { return modeToOpen(); }
    QString lessonToolTip(const QString &key) const override;
    bool startLesson(const QString &key, const QString &title, std::vector<WordEntry> words,
                     const QStringList &ownSoundDirs = {}, std::optional<int> mode = std::nullopt) override;

    // What the lesson button 0..21 shows as its tooltip now: the additions'
    // lines for the chosen mode; empty for no tooltip.
    QString lessonToolTip(int index) const;

protected:
    void onEndRequested() override { End_Click(); }

private:
    void FTload();
    void handOver(int mode);
    int modeToOpen() const;
    // False, with the learner told why, when no screen exists for the mode.
    bool modeIsBuilt(int mode);

    Services &services_;
    MenuMemory &memory_;
    std::vector<MenuAddition *> additions_;
    bool lessonChosenSinceLoad_ = false;
};

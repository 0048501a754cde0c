#pragma once
// The start panel of the timed screens (flash cards, quiz, game): a light
// cyan frame with a yellow instruction, three speed options of which one is
// chosen at start, and a Start button. Each screen gives its own positions,
// captions and fonts; the panel is made and wired the same way everywhere.

#include <QFont>
#include <QRect>
#include <QString>
#include <QVector>
#include <array>
#include <functional>
#include <initializer_list>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
struct Services;

struct StartPanelLook {
    struct Option {
        QString caption;
        QRect rect;  // pixels, relative to the panel
        QFont font;
    };
    QRect panel;        // pixels, relative to the screen's surface
    QRect instruction;  // pixels, relative to the panel; the label sizes itself to its text
    QFont instructionFont;
    std::array<Option, 3> options;
    int chosen = 1;  // option chosen when the screen opens
    QString startCaption;
    QRect start;  // pixels, relative to the panel
    QFont startFont;
};

struct StartPanel {
    QFrame *frame = nullptr;
    QLabel *instruction = nullptr;
    QVector<QRadioButton *> options;  // 0..2
    QPushButton *start = nullptr;
};

// The instruction every start panel shows.
QString startPanelInstruction();

// Makes the panel on `parent`, raised above what is already there. A click on
// option i calls onOption(i); a click on Start calls onStart().
StartPanel makeStartPanel(QWidget *parent, const StartPanelLook &look, std::function<void(int)> onOption,
                          std::function<void()> onStart);

// A control of the screen raised above the panel (the way back to the menu)
// that lies over part of Start gives way to Start while the panel shows: the
// part over Start is cut out of it, so Start takes a click anywhere on its
// face while the rest of the control still shows and works. Once the panel
// hides, the control is whole again.
void giveWayToStart(QWidget *control, const StartPanel &panel);

// Where a timed screen's run stands.
enum class TimedStage {
    Setup,     // the start panel is up, nothing shown or asked yet
    Running,   // a card, a question or a word is up, and the timer runs
    Finished,  // the run is over and the menu has been asked for
};

// Start was clicked: a run begins once, from the panel. In Setup the stage
// becomes Running, the run is reported as started in the mode on the lesson
// now loaded, the panel hides and `runControls` show, in that order, and the
// answer is true; in any other stage nothing happens and it is false.
bool startTimedRun(TimedStage &stage, const StartPanel &panel, Services &services, int modeCode,
                   std::initializer_list<QWidget *> runControls);

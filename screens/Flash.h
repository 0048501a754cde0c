#pragma once
// The flash cards: every word of the lesson once, in the shuffled order, one
// card per timer interval. A card shows the meaning (blue, top left) and the
// word (red, very large, across the middle) and speaks the word. The learner
// only picks a speed and presses Start; the tick after the last card brings
// the menu back.

#include "frame/FormWindow.h"
#include "screens/StartPanel.h"

#include <QFont>
#include <QString>
#include <QVector>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
struct Services;

class Flash final : public FormWindow {
public:
    explicit Flash(Services &services);

    // Handlers, public so tests can drive the screen click by click and
    // tick by tick.
    void Form_Load();
    void Option1_Click(int index);
    void Command1_Click();
    void Timer1_Timer();
    void Command2_Click();
    void end_Click();

    // Start panel and what it holds.
    QFrame *Frame1 = nullptr;
    QLabel *Label2 = nullptr;         // the instruction
    QVector<QRadioButton *> Option1;  // 0..2: fast, medium, slow
    QPushButton *Command1 = nullptr;  // Start

    QPushButton *Command2 = nullptr;  // back to the menu
    QLabel *Label3 = nullptr;         // the meaning
    QLabel *Label1 = nullptr;         // the word
    QTimer *Timer1 = nullptr;

    int cardIndex() const { return CardIndex; }

protected:
    void onEndRequested() override { end_Click(); }

private:
    void ShowCard();
    void setMeaningText(const QString &text);
    void setWordText(const QString &text);

    Services &services_;
    QFont meaningFont_;  // the meaning's size for the current card
    QFont wordFont_;     // the word's size for the current card
    StartPanel startPanel_;
    TimedStage stage_ = TimedStage::Setup;

    int CardIndex = 0;
};

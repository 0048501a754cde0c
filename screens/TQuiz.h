#pragma once
// The missing-letters quiz: every word of the lesson once, in the shuffled
// order, with one character shown as "□". The learner clicks (or types) the
// missing letter before a countdown of 2, 3 or 5 seconds runs out; a judged
// press is followed by a pause of three ticks. After the last word the
// verdict reports the score and the menu comes back.

#include "frame/FormWindow.h"
#include "screens/StartPanel.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
struct Services;

class TQuiz final : public FormWindow {
public:
    explicit TQuiz(Services &services);

    // Handlers, public so tests can drive the screen click by click and
    // tick by tick.
    void Form_Load();
    void Option1_Click(int index);
    void Command3_Click();
    void Command1_Click(int index);
    void Timer1_Timer();
    void Command2_Click();
    void end_Click();

    // Start panel and what it holds.
    QFrame *Frame1 = nullptr;
    QLabel *Label5 = nullptr;
    QVector<QRadioButton *> Option1;  // 0..2: 2, 3, 5 seconds
    QLabel *Label7 = nullptr;
    QPushButton *Command3 = nullptr;  // Start

    QVector<QPushButton *> Command1;  // 0..25: A..Z
    QPushButton *Command2 = nullptr;  // back to the menu
    QLabel *Label1 = nullptr;         // masked word, then "GOOD !!" or the word
    QLabel *Label2 = nullptr;         // meaning
    QLabel *Label3 = nullptr;         // countdown
    QLabel *Label4 = nullptr;         // "残り"
    QLabel *Label6 = nullptr;         // "秒"
    QLabel *Label8 = nullptr;         // instruction along the bottom
    QTimer *Timer1 = nullptr;

    int questionIndex() const { return QuestionIndex; }
    int correctCount() const { return CorrectCount; }
    int secondsPerQuestion() const { return SecondsPerQuestion; }
    int secondsLeft() const { return SecondsLeft; }
    bool answered() const { return Answered != 0; }
    const QString &hiddenLetter() const { return HiddenLetter; }
    const QString &pressedLetter() const { return PressedLetter; }
    const QStringList &letters() const { return Letters; }

protected:
    void onEndRequested() override { end_Click(); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    void NextQuestion();
    void JudgeLetter();
    void setWordText(const QString &text);
    static void setFittedText(QLabel *label, const QString &text);

    Services &services_;
    QFont wordFont_;  // the word label's size for the current question
    StartPanel startPanel_;
    TimedStage stage_ = TimedStage::Setup;  // Running: a question or the pause after its press

    int QuestionIndex = 0;
    int CorrectCount = 0;
    int SecondsPerQuestion = 3;
    int SecondsLeft = 0;
    qint16 Answered = 0;
    QString PressedLetter;
    QString HiddenLetter;
    QStringList Letters;
};

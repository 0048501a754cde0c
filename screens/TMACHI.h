#pragma once
// The find-the-mistake game: every word of the lesson that fits the fifteen
// letter labels, in the shuffled order, spoken and laid out one character
// per label with one letter replaced by a wrong lower-case one. The learner
// clicks the wrong letter before a countdown of 3, 5 or 8 seconds runs out;
// the correct spelling then stays up for 4 ticks after a right click, 3
// after a wrong one, and 4 after the time ran out. After the last word the
// verdict reports the score over the words asked and the menu comes back.

#include "screens/GameRules.h"
#include "frame/FormWindow.h"
#include "screens/StartPanel.h"

#include <QHash>

#include <QString>
#include <QStringList>
#include <QVector>

class QEvent;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
struct Services;

class TMACHI final : public FormWindow {
public:
    explicit TMACHI(Services &services);

    // Handlers, public so tests can drive the screen click by click and
    // tick by tick.
    void Form_Load();
    void Option1_Click(int index);
    void Command2_Click();
    void Label1_Click(int index);
    void Timer1_Timer();
    void Command1_Click();
    void end_Click();

    // Start panel and what it holds.
    QFrame *Frame1 = nullptr;
    QLabel *Label8 = nullptr;         // the yellow instruction
    QVector<QRadioButton *> Option1;  // 0..2: 3, 5, 8 seconds
    QPushButton *Command2 = nullptr;  // Start

    QVector<QLabel *> Label1;         // 0..14: one character of the word each
    QLabel *Label2 = nullptr;         // meaning
    QLabel *Label3 = nullptr;         // seconds left
    QVector<QLabel *> Label5;         // 0: "残り", 1: "秒"
    QLabel *Label6 = nullptr;         // the correct spelling
    QLabel *Label7 = nullptr;         // instruction beside the countdown
    QLabel *JudgeMark = nullptr;      // 〇 or × beside the answer while it is up
    QPushButton *Command1 = nullptr;  // back to the menu
    QTimer *Timer1 = nullptr;

    int questionIndex() const { return QuestionIndex; }
    int correctCount() const { return CorrectCount; }
    int secondsLeft() const { return SecondsLeft; }
    int secondsPerQuestion() const { return SecondsPerQuestion; }
    int wordsAsked() const { return WordsAsked; }
    int mistakePos() const { return MistakePos; }
    int clickedIndex() const { return ClickedIndex; }
    bool answered() const { return Answered != 0; }
    bool revealed() const { return Revealed != 0; }
    const QStringList &letters() const { return Letters; }

protected:
    void onEndRequested() override { end_Click(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NextWord();
    void ShowWord();
    void JudgeClick();
    void RevealWord();

    // Lays the first `length` letter labels out as the word's run.
    void placeLetters(int length);
    // The ink of a character in the letters' face, measured once.
    GameRules::Ink inkOf(const QString &character);
    void hideLetters();
    // Shows the correct spelling, and beside it 〇 when the learner found
    // the planted letter, × otherwise.
    void showAnswer(const QString &spelling, bool right);
    void hideAnswer();
    // The letter label under a point of the screen's surface, or -1.
    int letterLabelAt(QPoint surfacePoint) const;

    Services &services_;
    StartPanel startPanel_;
    TimedStage stage_ = TimedStage::Setup;  // Running: a word, its answer or its reveal is up
    int pressedLabel_ = -1;                 // label a mouse press went to, until its release
    QHash<QString, GameRules::Ink> inks_;

    QStringList Letters;
    int QuestionIndex = 0;
    int CorrectCount = 0;
    int SecondsLeft = 0;
    qint16 Answered = 0;
    int ClickedIndex = 0;
    int SecondsPerQuestion = 5;
    qint16 Revealed = 0;
    int MistakePos = 0;
    qint16 WordsAsked = 0;
};

#pragma once
// The word test: every word of the lesson once, in the shuffled order. The
// meaning is shown, the learner types the English word and answers with
// Enter or "ＯＫ(Enter)"; each answer is judged at once, sounded and entered
// in a two-column result list with the correct spelling. After the last word
// a box gives the score, the answering controls go and "もう一度練習する"
// offers a fresh run in a new order.

#include "frame/FormWindow.h"

#include <QVector>

class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
struct Services;

class TTest final : public FormWindow {
public:
    explicit TTest(Services &services);

    // Handlers, public so tests can drive the screen click by click.
    void Form_Load();
    // Runs before a typed character reaches the answer box; setting the code
    // to 0 discards the key.
    void Text1_KeyPress(int &KeyAscii);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void end_Click();

    QLabel *Label2 = nullptr;         // lesson title
    QLabel *Label3 = nullptr;         // question number
    QLabel *Label4 = nullptr;         // meaning
    QLabel *Label5 = nullptr;         // "答"
    QLabel *Label7 = nullptr;         // how the apostrophe is typed
    QVector<QLabel *> Label6;         // 0..57: the result list
    QLineEdit *Text1 = nullptr;       // the answer
    QPushButton *Command1 = nullptr;  // "ＯＫ(Enter)"
    QPushButton *Command2 = nullptr;  // "キャンセル"
    QPushButton *Command3 = nullptr;  // back to the menu
    QPushButton *Command4 = nullptr;  // pronunciation
    QPushButton *Command5 = nullptr;  // "もう一度練習する"

    int wordIndex() const { return WordIndex; }
    int correctCount() const { return CorrectCount; }
    int score() const { return Score; }

protected:
    void onEndRequested() override { end_Click(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowQuestion();
    void ShowTestScore();
    void ClearInput();
    void hideResults();

    Services &services_;

    int WordIndex = 1;
    qint16 CorrectCount = 0;
    qint16 Score = 0;
};

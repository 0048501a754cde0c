#pragma once
// The word test: every word of the lesson once, in the shuffled order. The
// meaning is shown, the learner types the English word and answers with
// Enter or "ＯＫ(Enter)"; each answer is judged at once, sounded and entered
// in a two-column result list with the correct spelling. After the last word
// a box gives the score, the answering controls go and "もう一度練習する"
// offers a fresh run in a new order.
//
// Taken by ear (聞き取り chosen on the menu bar), the meaning stays hidden:
// each word is spoken as it comes up, once the previous answer's cue has
// ended, and may be heard three times more with the speaker button or F5.
// After an answer its meaning and spelling show in the meaning's place and
// as its result slot's tooltip. Without sound, or with a shipped word's
// recording missing, the learner is told why and the word test runs as ever.

#include "frame/FormWindow.h"

#include <QFont>
#include <QVector>

class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
struct Services;

class TTest final : public FormWindow {
public:
    // byEar: the test by ear was chosen; it runs so when it can.
    explicit TTest(Services &services, bool byEar = false);
    ~TTest() override;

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
    QLabel *ReplayHint = nullptr;     // F5 and the replays left; only when taken by ear

    int wordIndex() const { return WordIndex; }
    // Whether this run is taken by ear.
    bool byEar() const { return byEar_; }
    // The words this run asks: the lesson's, less those left out for want of
    // a recording when taken by ear.
    int questionCount() const;
    // How often the word asked now was played.
    int timesHeard() const { return heard_; }
    int correctCount() const { return CorrectCount; }
    int score() const { return Score; }

protected:
    void onEndRequested() override { end_Click(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowQuestion();
    void ShowTestScore();
    void ClearInput();
    void hideResults();
    // Whether the run can be taken by ear; tells the learner when it cannot,
    // or when words are left out.
    bool takeByEar();
    // Tells the learner once the screen is on show, without waiting.
    void tellOnShow(const QString &text);
    // Puts the words to be heard first, after a shuffle.
    void orderForEar();
    void hearWord();
    void onSoundEnded();
    void showReplaysLeft();
    // Shrinks the meaning's place's font until its text fits its width.
    void fitMeaningPlace();

    Services &services_;
    const bool byEarChosen_;
    bool byEar_ = false;
    int heardWords_ = 0;     // the words with a recording, asked first
    int leftOut_ = 0;        // the words without one
    int heard_ = 0;          // playings of the word asked now
    bool cuePlays_ = false;  // the word waits for the answer cue's end
    QFont meaningFont_;

    int WordIndex = 1;
    qint16 CorrectCount = 0;
    qint16 Score = 0;
};

#pragma once
// Word practice: the words of the lesson one at a time, in the shuffled
// order. The screen shows the meaning and the spelling; the learner copies
// the spelling into the box, hears "OK.mp3" for a right copy and "no.mp3"
// for an entry that runs two characters past the word. The triangles step
// back and forward, the list on the right keeps every word visited, and
// "文字を消す" hides the spelling (in the list too, until it shows again). Past the last word the missing-letters quiz
// follows on the same lesson.

#include "frame/FormWindow.h"

#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Services;
struct WordEntry;

class TStudy final : public FormWindow {
public:
    explicit TStudy(Services &services);

    // Handlers, public so tests can drive the screen click by click.
    void Form_Load();
    void Text1_Change();
    void Picture1_Click();
    void Picture2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void end_Click();

    QLabel *Label2 = nullptr;         // lesson title
    QLabel *Label3 = nullptr;         // word number, " 12)"
    QLabel *Label6 = nullptr;         // meaning
    QLabel *Label4 = nullptr;         // spelling, empty while hidden
    QLabel *Label5 = nullptr;         // "練習"
    QLabel *Label8 = nullptr;         // the Shift-7 hint
    QVector<QLabel *> Label7;         // 0..57: visited words
    QPushButton *Command4 = nullptr;  // "文字を消す"
    QToolButton *Picture1 = nullptr;  // previous word
    QToolButton *Picture2 = nullptr;  // next word
    QPushButton *Command5 = nullptr;  // pronunciation
    QLineEdit *Text1 = nullptr;       // the learner's copy
    QPushButton *Command3 = nullptr;  // back to the menu

    int wordIndex() const { return WordIndex; }

protected:
    void onEndRequested() override { end_Click(); }

private:
    void ShowPracticeWord();
    void CheckOverlong();
    void ClearInput();
    // Fills the list slot that "文字を消す" blanked with its word again.
    void restoreHiddenSlot();
    // The word at WordIndex; an empty one when the lesson has no word there.
    WordEntry currentWord() const;

    Services &services_;
    int WordIndex = 1;
    int hiddenSlot_ = -1;  // the list slot blanked with the spelling, or -1
};

#pragma once
// What the exercise screens tell about a run as it goes: that it started,
// each judged answer, and how it ended. The program keeps these in the
// learner's record; a screen only reports and never waits for the report to
// be kept. The default does nothing, for screens made without a record.

#include <optional>

#include <QString>

struct LessonState;

class RunLog {
public:
    enum class Answer {
        Wrong,   // a wrong answer, a time-out, a copy typed too long
        Right,   // right, or a copy typed with the spelling hidden (recalled)
        Copied,  // a copy typed with the spelling on show: counts neither way
        Seen,    // a flash card shown
    };
    enum class Leave {
        Return,    // the return button
        End,       // the "終了" menu item
        CloseBox,  // the title bar's close box
        Signal,    // the program was told to end from outside
    };

    virtual ~RunLog() = default;
    // A run of the mode begins on the lesson now in the state (its key and
    // title). A run still open is left first, as by the return button.
    virtual void runStarted(int modeCode, const LessonState &lesson) = 0;
    // The word with this spelling was judged in the open run.
    virtual void answered(const QString &spelling, Answer answer) = 0;
    // The open run reached its end; the score the learner saw, if the mode
    // shows one.
    virtual void runFinished(std::optional<int> score) = 0;
    // The open run was left before its end; nothing when none is open.
    virtual void runLeft(Leave how) = 0;

    // A log that keeps nothing.
    static RunLog &none();
};

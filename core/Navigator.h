#pragma once
// How a screen asks to leave: back to the menu, on to an exercise, or out of
// the program. The hand-over happens after the asking handler has returned,
// so a screen never runs on after it is gone.

namespace ModeCode {
constexpr int Practice = 0;  // TStudy
constexpr int Test = 1;      // TTest
constexpr int Flash = 2;     // Flash
constexpr int Quiz = 3;      // TQuiz
constexpr int Game = 4;      // TMACHI
constexpr int Listen = 5;    // TTest taken by ear: the word is heard, not read
}  // namespace ModeCode

class Navigator {
public:
    virtual ~Navigator() = default;
    virtual void showMenu() = 0;
    // False when no screen for that mode is built into the program yet.
    virtual bool hasMode(int modeCode) const = 0;
    virtual void showMode(int modeCode) = 0;
    virtual void quit() = 0;
};

#pragma once
// Message boxes and the beep. Screens talk to this interface so tests can
// record what a learner would see and hear instead of blocking on a box.

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class Alerts {
public:
    virtual ~Alerts() = default;
    // A modal box with a single OK button; returns once it is dismissed.
    // Lines are separated by single CR characters.
    virtual void message(const QString &text) = 0;
    // A modal box asking a yes/no question, "いいえ" the default button;
    // true only when the learner answers yes.
    virtual bool question(const QString &text) = 0;
    virtual void beep() = 0;

    // The same boxes without waiting for them: the call returns at once and
    // then (or answer) runs once the box is dismissed. Here, through the
    // waiting forms above (the tests' boxes answer at once).
    virtual void tell(const QString &text, std::function<void()> then = {})
    {
        message(text);
        if (then)
            then();
    }
    virtual void ask(const QString &text, std::function<void(bool)> answer)
    {
        const bool yes = question(text);
        if (answer)
            answer(yes);
    }
};

class QMessageBox;

// Boxes titled with the program's name.
class QtAlerts final : public Alerts {
public:
    void message(const QString &text) override;
    bool question(const QString &text) override;
    void beep() override;
    // Boxes of their own on the heap, opened with open(), gone when dismissed.
    void tell(const QString &text, std::function<void()> then = {}) override;
    void ask(const QString &text, std::function<void(bool)> answer) override;

    // How many boxes are open, each with its own event loop on the stack.
    int openBoxes() const { return static_cast<int>(open_.size()); }
    // The program is ending: close every open box (a box that asked answers
    // no), and show none from now on (message returns at once, question
    // answers no, tell and ask do not wait).
    void closeAll();

private:
    // Shows the box modally, unless the program is ending; the button
    // that closed it, or No when it was not shown or was closed by closeAll.
    int run(QMessageBox &box);
    // Opens a box made on the heap; done gets the button that closed it, or
    // No when the box was closed by closeAll or never shown.
    void show(QMessageBox *box, std::function<void(int)> done);

    std::vector<QMessageBox *> open_;
    std::vector<QPointer<QMessageBox>> shown_;  // opened by show()
    bool closed_ = false;
};

// The box shows CR-separated lines as lines.
QString messageForDisplay(const QString &text);

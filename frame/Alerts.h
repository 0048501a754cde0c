#pragma once
// Message boxes and the beep. Screens talk to this interface so tests can
// record what a learner would see and hear instead of blocking on a box.

#include <QString>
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
};

class QMessageBox;

// Boxes titled with the program's name.
class QtAlerts final : public Alerts {
public:
    void message(const QString &text) override;
    bool question(const QString &text) override;
    void beep() override;

    // How many boxes are open, each with its own event loop on the stack.
    int openBoxes() const { return static_cast<int>(open_.size()); }
    // The program is ending: close every open box, and show none from now on
    // (message returns at once, question answers no).
    void closeAll();

private:
    // Shows the box modally, unless the program is ending; the button
    // that closed it, or No when it was not shown or was closed by closeAll.
    int run(QMessageBox &box);

    std::vector<QMessageBox *> open_;
    bool closed_ = false;
};

// The box shows CR-separated lines as lines.
QString messageForDisplay(const QString &text);

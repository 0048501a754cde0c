#pragma once
// Message boxes and the beep. Screens talk to this interface so tests can
// record what a learner would see and hear instead of blocking on a box.

#include <QString>

class Alerts {
public:
    virtual ~Alerts() = default;
    // A modal box with a single OK button; returns once it is dismissed.
    // Lines are separated by single CR characters.
    virtual void message(const QString &text) = 0;
    virtual void beep() = 0;
};

class QtAlerts final : public Alerts {
public:
    void message(const QString &text) override;
    void beep() override;
};

// The box shows CR-separated lines as lines.
QString messageForDisplay(const QString &text);

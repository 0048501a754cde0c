#pragma once
// Keeps exactly one screen. A request to switch closes the current screen at
// once (hidden, its timers stopped), and the next event-loop turn destroys it
// and only then makes and shows the next one. So the handler that asked
// returns into a screen that still exists but does nothing more, no event
// loop is ever nested for a switch, and nothing touches a screen after it is
// gone.

#include "core/Navigator.h"

#include <QObject>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ScreenSwitcher final : public QObject, public Navigator {
public:
    // Makes a screen; the assembly binds whatever the screen is given.
    using Factory = std::function<std::unique_ptr<QWidget>()>;

    // endProgram runs once the last screen is gone after quit().
    explicit ScreenSwitcher(std::function<void()> endProgram);
    ~ScreenSwitcher() override;

    void setMenuFactory(Factory factory) { menuFactory_ = std::move(factory); }
    void setModeFactory(int modeCode, Factory factory) { modeFactories_[modeCode] = std::move(factory); }
    // The factory registered for a mode; empty when there is none.
    Factory modeFactory(int modeCode) const
    {
        const auto it = modeFactories_.find(modeCode);
        return it == modeFactories_.end() ? Factory() : it->second;
    }

    void showMenu() override;
    bool hasMode(int modeCode) const override;
    void showMode(int modeCode) override;
    void quit() override;

    QWidget *current() const { return current_.get(); }
    bool hasPendingSwitch() const { return pending_.has_value(); }
    // Carries out a pending switch now instead of on the next event-loop
    // turn; tests use it to step through hand-overs.
    void settle();

private:
    enum class Target { Menu, Mode, Quit };
    struct Request {
        Target target;
        int modeCode = 0;
    };
    void request(Request request);

    std::function<void()> endProgram_;
    Factory menuFactory_;
    std::map<int, Factory> modeFactories_;
    std::unique_ptr<QWidget> current_;
    std::optional<Request> pending_;
    bool ended_ = false;
};

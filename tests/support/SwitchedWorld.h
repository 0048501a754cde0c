#pragma once
// The menu and every screen built into the program, over the fakes, switched
// by the real switcher: a test steps through hand-overs with settle(). Made
// with Keep::Reports, what the screens report lands in world.runLog and every
// request they make of the switcher in nav.requests; by default neither is
// kept, so a long run (the soak) holds no more memory with every screen.

#include "app/Registry.h"
#include "frame/ScreenSwitcher.h"
#include "screens/FileDlg1.h"
#include "support/Fakes.h"

#include <functional>

// Passes every request on to the switcher and keeps it as a line, as
// RecordingNavigator writes them ("menu", "mode 3", "quit").
class RelayNavigator final : public Navigator {
public:
    explicit RelayNavigator(Navigator &to) : to_(to) {}
    void showMenu() override
    {
        asked(QStringLiteral("menu"));
        to_.showMenu();
    }
    bool hasMode(int modeCode) const override { return to_.hasMode(modeCode); }
    void showMode(int modeCode) override
    {
        asked(QStringLiteral("mode %1").arg(modeCode));
        to_.showMode(modeCode);
    }
    void quit() override
    {
        asked(QStringLiteral("quit"));
        to_.quit();
    }

    QStringList requests;
    // Called with each request as it is made, before it is passed on.
    std::function<void(const QString &request)> onRequest;

private:
    void asked(const QString &request)
    {
        requests << request;
        if (onRequest)
            onRequest(request);
    }

    Navigator &to_;
};

struct SwitchedWorld {
    FakeWorld world;
    MenuMemory memory;
    int programEnds = 0;
    ScreenSwitcher switcher{[this] { ++programEnds; }};
    RelayNavigator nav{switcher};
    Services services;

    enum class Keep { Nothing, Reports };

    // appDir is the folder the menu reads Data/ from.
    explicit SwitchedWorld(const QString &appDir = QStringLiteral("/fake"), Keep keep = Keep::Nothing)
        : services{world.lesson,
                   world.player,
                   world.alerts,
                   world.random,
                   keep == Keep::Reports ? static_cast<Navigator &>(nav) : switcher,
                   appDir,
                   keep == Keep::Reports ? static_cast<RunLog &>(world.runLog) : RunLog::none()}
    {
        registerScreens(switcher, services, memory);
    }
};

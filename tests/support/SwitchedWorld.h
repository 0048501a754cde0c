#pragma once
// The menu and every screen built into the program, over the fakes, switched
// by the real switcher: a test steps through hand-overs with settle().

#include "app/Registry.h"
#include "frame/ScreenSwitcher.h"
#include "screens/FileDlg1.h"
#include "support/Fakes.h"

struct SwitchedWorld {
    FakeWorld world;
    MenuMemory memory;
    int programEnds = 0;
    ScreenSwitcher switcher{[this] { ++programEnds; }};
    Services services;

    // appDir is the folder the menu reads Data/ from.
    explicit SwitchedWorld(const QString &appDir = QStringLiteral("/fake"))
        : services{world.lesson, world.player, world.alerts, world.random, switcher, appDir}
    {
        registerScreens(switcher, services, memory);
    }
};

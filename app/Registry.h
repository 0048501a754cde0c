#pragma once
// The screens built into the program, registered with the switcher by the
// mode code the menu hands over.

#include "frame/MenuAddition.h"

#include <vector>

class ScreenSwitcher;
struct MenuMemory;
struct Services;

// Registers the menu, with the additions it puts on its bar, and every
// exercise screen; each is made with the given services, which outlive the
// switcher's screens.
void registerScreens(ScreenSwitcher &switcher, Services &services, MenuMemory &menuMemory,
                     std::vector<MenuAddition *> additions = {});

// The screens built into the program, by the mode code the menu hands over.

#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "screens/TTest.h"
#include "app/Registry.h"
#include "frame/ScreenSwitcher.h"
#include "screens/FileDlg1.h"
#include "screens/Services.h"

// Each factory captures services and menuMemory by reference, so both must outlive every screen
// the switcher makes. The additions vector is copied into the menu factory, so each menu it builds
// gets the same bar items. Every factory call makes a new widget.
void registerScreens(ScreenSwitcher &switcher, Services &services, MenuMemory &menuMemory,
                     std::vector<MenuAddition *> additions)
{
    switcher.setMenuFactory([&services, &menuMemory, additions]() -> std::unique_ptr<QWidget> {
        return std::make_unique<FileDlg1>(services, menuMemory, additions);
    });
    switcher.setModeFactory(ModeCode::Practice,
                            [&services]() -> std::unique_ptr<QWidget> { return std::make_unique<TStudy>(services); });
    switcher.setModeFactory(ModeCode::Test,
                            [&services]() -> std::unique_ptr<QWidget> { return std::make_unique<TTest>(services); });
    // Listen reuses the test screen; the second argument true sets it to listening mode.
    switcher.setModeFactory(ModeCode::Listen, [&services]() -> std::unique_ptr<QWidget> {
        return std::make_unique<TTest>(services, true);
    });
    switcher.setModeFactory(ModeCode::Flash,
                            [&services]() -> std::unique_ptr<QWidget> { return std::make_unique<Flash>(services); });
    switcher.setModeFactory(ModeCode::Quiz,
                            [&services]() -> std::unique_ptr<QWidget> { return std::make_unique<TQuiz>(services); });
    switcher.setModeFactory(ModeCode::Game,
                            [&services]() -> std::unique_ptr<QWidget> { return std::make_unique<TMACHI>(services); });
}

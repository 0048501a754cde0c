// The screens built into the program, by the mode code the menu hands over.

#include "screens/Flash.h"
#include "screens/TMACHI.h"
#include "screens/TQuiz.h"
#include "screens/TStudy.h"
#include "screens/TTest.h"
#include "shell/App.h"

// Each factory builds a new screen from the Services handed to it. The menu factory captures
// menuMemory by reference, so menuMemory has to live as long as the switcher may call that
// factory. It holds its own copy of the additions vector; the pointers inside are not owned by it.
void registerScreens(ScreenSwitcher &switcher, MenuMemory &menuMemory, std::vector<MenuAddition *> additions)
{
    switcher.setMenuFactory([&menuMemory, additions](Services &services) -> std::unique_ptr<QWidget> {
        return std::make_unique<FileDlg1>(services, menuMemory, additions);
    });
    // Each timed or practice mode code gets one screen class; only the menu factory receives
    // menuMemory and the additions.
    switcher.setModeFactory(ModeCode::Practice, [](Services &services) -> std::unique_ptr<QWidget> {
        return std::make_unique<TStudy>(services);
    });
    switcher.setModeFactory(ModeCode::Test, [](Services &services) -> std::unique_ptr<QWidget> {
        return std::make_unique<TTest>(services);
    });
    switcher.setModeFactory(ModeCode::Flash, [](Services &services) -> std::unique_ptr<QWidget> {
        return std::make_unique<Flash>(services);
    });
    switcher.setModeFactory(ModeCode::Quiz, [](Services &services) -> std::unique_ptr<QWidget> {
        return std::make_unique<TQuiz>(services);
    });
    switcher.setModeFactory(ModeCode::Game, [](Services &services) -> std::unique_ptr<QWidget> {
        return std::make_unique<TMACHI>(services);
    });
}

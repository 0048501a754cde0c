#pragma once
// The top-level window of a kind that is on screen now, for tests that
// drive the whole program and look for the windows it opens.

#include <QApplication>
#include <QWidget>

template <typename Window>
Window *shownWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = dynamic_cast<Window *>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

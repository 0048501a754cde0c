#pragma once
// The application icon's sizes and file names in assets/. The pictures are
// drawn by tools/pictures, compiled into the program for its windows and
// installed into the desktop's icon theme. Plain C++, so that the drawing
// tool can use it without the program's library.

#include <string>

// The size the icon is designed on; the others are the same drawing scaled.
inline constexpr int kAppIconDesignSize = 32;
inline constexpr int kAppIconSizes[] = {32, 48, 64, 128, 256};
// The sizes every window hands the window system, for its title bar, the
// task bar and the window list. Each window sends its icon's pixels as it is
// made: with the two large sizes too, every screen switch and message box
// took about 14 ms longer (measured). Docks and launchers draw the large
// sizes from the desktop's icon theme, where all five are installed.
inline constexpr int kWindowIconSizes[] = {32, 48, 64};

inline std::string appIconFileName(int size)
{
    return size == kAppIconDesignSize ? std::string("app_icon.png") : "app_icon_" + std::to_string(size) + ".png";
}

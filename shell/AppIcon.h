#pragma once
// The application icon's sizes and file names in assets/. The pictures are
// drawn by tools/pictures, compiled into the program for its windows and
// installed into the desktop's icon theme. Plain C++, so that the drawing
// tool can use it without the program's library.

#include <string>

// The size the icon is designed on; the others are the same drawing scaled.
inline constexpr int kAppIconDesignSize = 32;
inline constexpr int kAppIconSizes[] = {32, 48, 64, 128, 256};

inline std::string appIconFileName(int size)
{
    return size == kAppIconDesignSize ? std::string("app_icon.png")
                                      : "app_icon_" + std::to_string(size) + ".png";
}

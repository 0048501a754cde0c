/*
 * Defines the screens' logging category, with messages below warnings disabled by default.
 */
#include "screens/ScreensLog.h"

Q_LOGGING_CATEGORY(lcScreens, "wordmill.screens", QtWarningMsg)

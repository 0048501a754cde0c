/*
 * Defines the "wordmill.core" logging category, showing warnings and above by default.
 */
#include "core/CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "wordmill.core", QtWarningMsg)

/*
 * Defines the logging category for sheet reading, with warnings and above enabled by default.
 */
#include "sheets/SheetsLog.h"

Q_LOGGING_CATEGORY(lcSheets, "wordmill.sheets", QtWarningMsg)

/*
 * Defines the app logging category; by default only warnings and worse are shown.
 */
#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "wordmill.app", QtWarningMsg)

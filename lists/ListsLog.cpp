/*
 * Defines the lists logging category; by default only warnings and above are shown.
 */
#include "lists/ListsLog.h"

Q_LOGGING_CATEGORY(lcLists, "wordmill.lists", QtWarningMsg)

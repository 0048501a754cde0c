#pragma once
// The core room's logging category, "wordmill.core": warnings are on by
// default, info and debug only when QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCore)

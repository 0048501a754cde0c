/*
 * Defines the logging category under which the record store reports its warnings and notices.
 */
#include "record/RecordLog.h"

// Only warnings and worse show by default, so info messages such as the count of closed runs stay
// hidden unless logging rules enable them.
Q_LOGGING_CATEGORY(lcRecord, "wordmill.record", QtWarningMsg)

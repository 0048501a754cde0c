/*
 * Defines the frame's logging category; messages below warning level are off unless logging rules
 * turn them on.
 */
#include "frame/FrameLog.h"

Q_LOGGING_CATEGORY(lcFrame, "wordmill.frame", QtWarningMsg)

/*
 * Defines the audio logging category; by default only warnings and worse are shown.
 */
#include "audio/AudioLog.h"

Q_LOGGING_CATEGORY(lcAudio, "wordmill.audio", QtWarningMsg)

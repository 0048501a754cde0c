#pragma once
// A text that follows every window's caption, for instance the name of the
// learner at the computer when a class shares it. Empty unless set.

#include <QString>

// Sets the suffix and re-titles every screen already open.
void setCaptionSuffix(const QString &suffix);
QString captionSuffix();
// The caption as a window shows it: followed by the suffix, if any.
QString withCaptionSuffix(const QString &caption);

#pragma once
// The menu's two choices as plain tables: the five exercise modes and the
// twenty-two lessons.

#include <QString>
#include <optional>

struct ModeOption {
    QString caption;
    int modeCode;
    int topTwips;  // the panel lists them in the order 0, 1, 4, 2, 3
};

struct LessonOption {
    QString caption;
    QString key;    // lesson file name without ".dat"
    QString title;  // shown by the practice and test screens
    int wordCount;  // as the caption promises
};

constexpr int kModeOptionCount = 5;
constexpr int kLessonOptionCount = 22;

std::optional<ModeOption> modeOption(int index);
std::optional<LessonOption> lessonOption(int index);

// The lesson whose file is key + ".dat"; nothing for an unknown key.
std::optional<LessonOption> lessonByKey(const QString &key);

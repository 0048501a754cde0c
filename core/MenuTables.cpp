/*
 * Holds the menu's mode and lesson tables as function-local static arrays, built on their first
 * use, and hands out copies by index. An index outside the table gives nothing instead of
 * throwing. lessonByKey finds a lesson by walking the lesson table in order.
 */
#include "core/MenuTables.h"

#include "core/Navigator.h"

#include <array>

std::optional<ModeOption> modeOption(int index)
{
    // The array index is the menu position, not the mode code: 0 is Flash (2), 1 Quiz (3), 2
    // Practice (0), 3 Test (1), 4 Game (4), and ModeCode::Listen has no row. The topTwips values
    // rise by 600 in the panel order Flash, Quiz, Game, Practice, Test, from 1440 to 3840.
    static const std::array<ModeOption, kModeOptionCount> modes{{
        {QStringLiteral("フラッシュカード"), ModeCode::Flash, 1440},
        {QStringLiteral("虫　食　い"), ModeCode::Quiz, 2040},
        {QStringLiteral("単語の練習"), ModeCode::Practice, 3240},
        {QStringLiteral("単語のテスト"), ModeCode::Test, 3840},
        {QStringLiteral("間違い探し"), ModeCode::Game, 2640},
    }};
    // Both ends are checked: -1 and 5 each give nothing.
    if (index < 0 || index >= kModeOptionCount)
        return std::nullopt;
    return modes[static_cast<std::size_t>(index)];
}

std::optional<LessonOption> lessonOption(int index)
{
    // The two shared titles: N13 takes the first, and N14 through N22 all take the second; N1 to
    // N12 carry numbered titles with full-width digits.
    static const QString basic1 = QStringLiteral("基　本　単　語 1");
    static const QString basic2 = QStringLiteral("基　本　単　語 2");
    // Row i has key "N" + (i + 1), so index 0 is "N1" and 21 is "N22"; each wordCount repeats the
    // number in its caption, e.g. "N3" with 44. The array length is kLessonOptionCount, so one row
    // too many fails to compile.
    static const std::array<LessonOption, kLessonOptionCount> lessons{{
        {QStringLiteral("曜日、月、季節 (30)"), QStringLiteral("N1"), QStringLiteral("Ｌｅｓｓｏｎ １"), 30},
        {QStringLiteral("方位、時間を表す語 (38)"), QStringLiteral("N2"), QStringLiteral("Ｌｅｓｓｏｎ ２"), 38},
        {QStringLiteral("動物、植物、家 (44)"), QStringLiteral("N3"), QStringLiteral("Ｌｅｓｓｏｎ ３"), 44},
        {QStringLiteral("食べ物、スポーツ (41)"), QStringLiteral("N4"), QStringLiteral("Ｌｅｓｓｏｎ ４"), 41},
        {QStringLiteral("代名詞、疑問詞 (42)"), QStringLiteral("N5"), QStringLiteral("Ｌｅｓｓｏｎ ５"), 42},
        {QStringLiteral("体、家族、職業 (43)"), QStringLiteral("N6"), QStringLiteral("Ｌｅｓｓｏｎ ６"), 43},
        {QStringLiteral("自然、色、国 (46)"), QStringLiteral("N7"), QStringLiteral("Ｌｅｓｓｏｎ ７"), 46},
        {QStringLiteral("物 (43)"), QStringLiteral("N8"), QStringLiteral("Ｌｅｓｓｏｎ ８"), 43},
        {QStringLiteral("その他の名詞 (42)"), QStringLiteral("N9"), QStringLiteral("Ｌｅｓｓｏｎ ９"), 42},
        {QStringLiteral("数字 (42)"), QStringLiteral("N10"), QStringLiteral("Ｌｅｓｓｏｎ １０"), 42},
        {QStringLiteral("形容詞、副詞１ (31)"), QStringLiteral("N11"), QStringLiteral("Ｌｅｓｓｏｎ １１"), 31},
        {QStringLiteral("形容詞、副詞２ (33)"), QStringLiteral("N12"), QStringLiteral("Ｌｅｓｓｏｎ １２"), 33},
        {QStringLiteral("形容詞、副詞３ (29)"), QStringLiteral("N13"), basic1, 29},
        {QStringLiteral("形容詞、副詞４ (38)"), QStringLiteral("N14"), basic2, 38},
        {QStringLiteral("形容詞、副詞、前置詞 (34)"), QStringLiteral("N15"), basic2, 34},
        {QStringLiteral("動　　詞　　１ (32)"), QStringLiteral("N16"), basic2, 32},
        {QStringLiteral("動　　詞　　２ (35)"), QStringLiteral("N17"), basic2, 35},
        {QStringLiteral("動　　詞　　３ (32)"), QStringLiteral("N18"), basic2, 32},
        {QStringLiteral("動　　詞　　４ (33)"), QStringLiteral("N19"), basic2, 33},
        {QStringLiteral("動　　詞　　５ (31)"), QStringLiteral("N20"), basic2, 31},
        // The two sets of key words have lesson files of their own.
        {QStringLiteral("重要単語　１（５３）"), QStringLiteral("N21"), basic2, 53},
        {QStringLiteral("重要単語　２（５４）"), QStringLiteral("N22"), basic2, 54},
    }};
    // The same guard as for modes: -1 and 22 give nothing.
    if (index < 0 || index >= kLessonOptionCount)
        return std::nullopt;
    return lessons[static_cast<std::size_t>(index)];
}

std::optional<LessonOption> lessonByKey(const QString &key)
{
    // A linear search with exact, case-sensitive comparison over indices that always exist, so
    // each dereference has a value; "N3" stops at i = 2, while "n3" matches nothing.
    for (int i = 0; i < kLessonOptionCount; ++i) {
        if (lessonOption(i)->key == key)
            return lessonOption(i);
    }
    // An unknown key ends up here, such as "N23" or a key with ".dat" still on it.
    return std::nullopt;
}

#pragma once
// Reading a class roster: a teacher's sheet (CSV, tab-separated text or an
// .xlsx workbook, read through the sheets room) or the CSV set a school's
// administration system exports (a folder or a zip holding manifest.csv,
// users.csv, roles.csv or enrollments.csv, classes.csv). The checks are pure
// functions over rows; a roster with any problem is refused whole.

#include "sheets/SheetText.h"

#include <QString>
#include <map>
#include <vector>

// No class on one computer is larger than this.
constexpr int kMostLearners = 1000;

// One learner as the roster gives them. Texts are kept exactly as written,
// only blanks around them trimmed.
struct RosterLearner {
    QString rosterId;   // the roster's own id (a CSV set's sourcedId); empty for a sheet
    QString className;  // 組; empty when the roster has none
    QString grade;      // 学年
    int number = 0;     // 出席番号; 0 when the roster has none
    QString name;       // 氏名
    QString kana;       // ふりがな
    int row = 0;        // the row (of users.csv for a CSV set) it was read from
};

// Why a roster is refused: the row (0: the file as a whole), in Japanese for
// the learner's side and in English for the terminal tool.
struct RosterProblem {
    int row = 0;
    QString japanese;
    QString english;
};

struct Roster {
    QString fileName;
    std::vector<RosterLearner> learners;
    std::vector<RosterProblem> problems;
    bool accepted() const { return problems.empty(); }
};

// The columns of a sheet's roster, 0-based; -1 where there is none.
struct RosterColumns {
    int className = -1;
    int grade = -1;
    int number = -1;
    int name = -1;
    int kana = -1;
    int headingRow = -1;  // index into the sheet of the heading row; -1 when there is none
};

// The columns by their headings (組/クラス, 学年, 番号/出席番号, 氏名/名前,
// ふりがな/よみ/フリガナ) in the first rows, and by their cells only for a
// column without a heading.
RosterColumns findRosterColumns(const Sheet &sheet);

// The learners of a sheet, checked: 氏名 in every row, numbers that are
// numbers and not twice in one class, no class Excel turned into a date, at
// least one and at most kMostLearners learners.
Roster rosterFromSheet(const Sheet &sheet, const QString &fileName);

// The parts of a CSV set by file name (manifest.csv, users.csv, …), each
// split into rows.
using RosterSet = std::map<QString, Sheet>;
// The pupils of a CSV set: users whose role (in roles.csv, else in
// enrollments.csv) is student; their homeroom (a class of classType
// homeroom they are enrolled in) and its grades; their 出席番号 and the kana
// of their names from the Japan profile's columns where the set has them.
Roster rosterFromSet(const RosterSet &set, const QString &fileName);

// Whether a 組 cell is what Excel makes of a class such as 2-1 typed in: a
// date as the Japanese Excel writes it (2月1日), an ISO date, or a date
// serial of a workbook cell.
bool looksLikeDate(const QString &cell);

// Reads a roster file (a sheet, a zip of a CSV set) or a folder of a CSV set.
// programDir: the program's folder, whose modules/ holds the zip module.
Roster readRoster(const QString &path, const QString &programDir);

// The refusal as one text: the file, then each problem with its row.
QString rosterRefusalJapanese(const Roster &roster);
QString rosterRefusalEnglish(const Roster &roster);

/*
 * Reads a class roster from a spreadsheet file, from a folder of CSV files or from a zip of them,
 * and turns it into learners and problems. readRoster chooses the path: a folder or .zip goes
 * through readSetFolder or readSetZip into rosterFromSet, which joins users, roles, enrollments
 * and classes by sourcedId. Any other file is read as one sheet, and rosterFromSheet finds its
 * columns by heading or by content through findRosterColumns. Both end in checkLearners, which
 * adds the shared checks and sorts the problems by row. A failed read carries a single row-0
 * problem and no learners, which the two refusal functions turn into a message.
 */
#include "record/Roster.h"

#include "record/RecordLog.h"
#include "sheets/Workbook.h"
#include "sheets/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// Rows a roster sheet may hold besides its learners: a title, a heading.
constexpr int kRosterSheetRows = kMostLearners + 10;
// Rows one file of a CSV set may hold: a whole school's users, teachers too.
constexpr int kMostSetRows = 100000;
// No roster file, nor a part of a CSV set, is larger than this.
constexpr qint64 kLargestRosterFile = 20 * 1024 * 1024;
// The parts of a CSV set that are read.
const std::array<const char *, 5> kSetParts = {"manifest.csv", "users.csv", "roles.csv", "enrollments.csv",
                                               "classes.csv"};

// None marks a cell that is not a known heading; each other value names the roster slot its column
// fills.
enum class Field { None, ClassName, Grade, Number, Name, Kana };

// A heading as compared: width folded, blanks gone, lower case.
QString headingKey(const QString &cell)
{
    // NFKC folds full-width letters to ASCII, so "ＮＯ．" and "No ." both become "no.", which is in
    // the table below.
    QString key = cell.normalized(QString::NormalizationForm_KC).toLower();
    key.remove(QRegularExpression(QStringLiteral("\\s")));
    return key;
}

Field fieldOfHeading(const QString &cell)
{
    static const std::map<QString, Field> headings = {
        {QStringLiteral("組"), Field::ClassName},   {QStringLiteral("クラス"), Field::ClassName},
        {QStringLiteral("学級"), Field::ClassName}, {QStringLiteral("class"), Field::ClassName},
        {QStringLiteral("学年"), Field::Grade},     {QStringLiteral("grade"), Field::Grade},
        {QStringLiteral("番号"), Field::Number},    {QStringLiteral("出席番号"), Field::Number},
        {QStringLiteral("no"), Field::Number},      {QStringLiteral("no."), Field::Number},
        {QStringLiteral("number"), Field::Number},  {QStringLiteral("氏名"), Field::Name},
        {QStringLiteral("名前"), Field::Name},      {QStringLiteral("生徒名"), Field::Name},
        {QStringLiteral("児童名"), Field::Name},    {QStringLiteral("name"), Field::Name},
        {QStringLiteral("ふりがな"), Field::Kana},  {QStringLiteral("フリガナ"), Field::Kana},
        {QStringLiteral("よみ"), Field::Kana},      {QStringLiteral("ヨミ"), Field::Kana},
        {QStringLiteral("よみがな"), Field::Kana},  {QStringLiteral("ヨミガナ"), Field::Kana},
        {QStringLiteral("kana"), Field::Kana},
    };
    // The lookup is exact after folding, so "出席 番号" matches but a heading with extra words such as
    // "氏名(漢字)" does not.
    const auto found = headings.find(headingKey(cell));
    return found == headings.end() ? Field::None : found->second;
}

QString cellAt(const SheetRow &row, int column)
{
    // Columns out of range, including -1 for a slot never found, read as empty text, so callers
    // need no bounds checks of their own.
    return column >= 0 && column < row.cells.size() ? row.cells.at(column).trimmed() : QString();
}

bool isKanaOnly(const QString &text)
{
    // any stays false for an empty or all-blank cell, so such a cell is not kana.
    bool any = false;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c))
            continue;
        const auto script = QChar::script(c);
        // The prolonged sound mark and the katakana middle dot are accepted alongside the two kana
        // scripts, so a reading such as スズキ・ユーコ counts as kana.
        if (script != QChar::Script_Hiragana && script != QChar::Script_Katakana && c != 0x30FC && c != 0x30FB)
            return false;
        any = true;
    }
    return any;
}

// A number as a roster writes it: digits, full-width ones too; a workbook's
// number cell may end in ".0".
std::optional<int> numberOf(const QString &cell)
{
    // Up to six digits, optionally followed by a fraction of zeros only: "12", "１２" and "12.0"
    // give 12, while "12.5", "-3" and "12番" give nothing. "0" parses to 0, which callers reject as
    // not positive.
    static const QRegularExpression digits(QStringLiteral("^(\\d{1,6})(\\.0+)?$"));
    const auto match = digits.match(cell.normalized(QString::NormalizationForm_KC));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

bool looksLikeClass(const QString &cell)
{
    // Accepts forms like 3組, 2年A組 and 2-1 (full-width hyphens fold to "-"). A cell that reads as a
    // date also counts, so a class column that Excel turned into dates is still found, and
    // checkLearners then reports it.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+年)?(\\d+|[A-Za-z])組$|^\\d+[-ー－]\\d+$"));
    return pattern.match(cell.normalized(QString::NormalizationForm_KC)).hasMatch() || looksLikeDate(cell);
}

bool looksLikeGrade(const QString &cell)
{
    // Accepts 3年, 3年生 and 中2年; a bare "3" is not a grade.
    static const QRegularExpression pattern(QStringLiteral("^(小|中|高)?\\d+年生?$"));
    return pattern.match(cell.normalized(QString::NormalizationForm_KC)).hasMatch();
}

RosterProblem problemAt(int row, QString japanese, QString english)
{
    return RosterProblem{row, std::move(japanese), std::move(english)};
}

// The checks every roster passes, whatever it was read from: a name in every
// row, no class Excel made a date, no number twice in one class, at least one
// and at most kMostLearners learners. what names the rows' file for a CSV set.
void checkLearners(Roster &roster, const QString &what)
{
    const QString inJapanese = what.isEmpty() ? QString() : what + QLatin1Char(' ');
    const QString inEnglish = what.isEmpty() ? QString() : what + QLatin1Char(' ');
    // Keyed by class and number, so number 5 may appear once in each class. The value is the first
    // row that used that number.
    std::map<std::pair<QString, int>, int> rowOfNumber;
    for (const RosterLearner &learner : roster.learners) {
        if (learner.name.isEmpty())
            roster.problems.push_back(problemAt(learner.row, inJapanese + QStringLiteral("氏名がありません。"),
                                                inEnglish + QStringLiteral("no name")));
        if (looksLikeDate(learner.className))
            roster.problems.push_back(problemAt(
                learner.row,
                QStringLiteral("組「%1」が日付になっています。Excel が 2-1 のような組を日付に変えたものです。"
                               "組の列を「文字列」にして入力し直して下さい。")
                    .arg(learner.className),
                QStringLiteral("the class \"%1\" is a date: the spreadsheet turned a class such as 2-1 into one; "
                               "format the class column as text and type the classes again")
                    .arg(learner.className)));
        // Only numbers above zero take part, so learners without a parsed number never collide.
        if (learner.number > 0) {
            // emplace keeps the first row, so every later learner with the same class and number
            // is reported against that first row.
            const auto [at, fresh] = rowOfNumber.emplace(std::pair(learner.className, learner.number), learner.row);
            if (!fresh)
                roster.problems.push_back(
                    problemAt(learner.row,
                              QStringLiteral("%1番は%2組に二人います（%3 行目と同じ番号です）。")
                                  .arg(learner.number)
                                  .arg(learner.className.isEmpty() ? QStringLiteral("同じ") : learner.className)
                                  .arg(at->second),
                              QStringLiteral("number %1 is twice in class %2 (as in row %3)")
                                  .arg(learner.number)
                                  .arg(learner.className.isEmpty() ? QStringLiteral("(none)") : learner.className)
                                  .arg(at->second)));
        }
    }
    // Whole-roster problems use row 0, which the refusal text prints without a row prefix.
    if (roster.learners.empty())
        roster.problems.push_back(problemAt(0, QStringLiteral("名簿に学習者が一人もいません。"),
                                            QStringLiteral("no learners in the roster")));
    if (static_cast<int>(roster.learners.size()) > kMostLearners)
        roster.problems.push_back(
            problemAt(0,
                      QStringLiteral("学習者が多すぎます（%1 人います。%2 人まで）。")
                          .arg(roster.learners.size())
                          .arg(kMostLearners),
                      QStringLiteral("%1 learners; at most %2").arg(roster.learners.size()).arg(kMostLearners)));
    // The stable sort puts row-0 problems first and keeps problems on one row in the order found,
    // including those added before this call.
    std::stable_sort(roster.problems.begin(), roster.problems.end(),
                     [](const RosterProblem &a, const RosterProblem &b) { return a.row < b.row; });
}

// A CSV set's table: its rows after the heading, and the columns by heading.
struct SetTable {
    // Set once the file is in the set, even when it has no rows; rosterFromSet relies on this to
    // tell an absent file from an empty one.
    bool present = false;
    // These point into the set's sheet, so the RosterSet must outlive the table.
    std::vector<const SheetRow *> rows;
    // When a heading occurs twice, it maps to its first column, because tableOf uses emplace.
    std::map<QString, int> columns;  // heading → column
    // Trimmed headings, in column order; columnHolding searches these.
    QStringList headings;

    int column(const QString &heading) const
    {
        // An exact, case-sensitive match on the trimmed heading. It returns -1 when the heading is
        // absent, and at() reads -1 as an empty cell.
        const auto found = columns.find(heading);
        return found == columns.end() ? -1 : found->second;
    }
    // The first column whose heading, in lower case, holds every part.
    int columnHolding(const QStringList &parts) const
    {
        // Only the headings are lowered, so parts must already be lower case: {"kana", "given"}
        // matches metadata.jp.kanaGivenName.
        for (int i = 0; i < headings.size(); ++i) {
            const QString lower = headings.at(i).toLower();
            if (std::all_of(parts.cbegin(), parts.cend(), [&](const QString &p) { return lower.contains(p); }))
                return i;
        }
        return -1;
    }
    QString at(const SheetRow &row, int column) const { return cellAt(row, column); }
    // Rows the system marked for deletion are no longer part of the set.
    bool active(const SheetRow &row) const
    {
        // In a table without a status column, every status reads as empty, so every row is active.
        return cellAt(row, column(QStringLiteral("status"))).compare(u"tobedeleted", Qt::CaseInsensitive) != 0;
    }
};

SetTable tableOf(const RosterSet &set, const char *name)
{
    SetTable table;
    // A missing file leaves present false. A file with no rows is present but has no columns, so
    // every column lookup on it gives -1.
    const auto found = set.find(QLatin1String(name));
    if (found == set.end())
        return table;
    table.present = true;
    const Sheet &sheet = found->second;
    if (sheet.empty())
        return table;
    table.headings = sheet.front().cells;
    for (int i = 0; i < table.headings.size(); ++i) {
        QString heading = table.headings.at(i).trimmed();
        table.headings[i] = heading;
        table.columns.emplace(heading, i);
    }
    // Row 0 of the sheet is the heading; data rows start at 1.
    for (std::size_t i = 1; i < sheet.size(); ++i)
        table.rows.push_back(&sheet[i]);
    return table;
}

// Family name, then given name, as a Japanese name is written: an
// ideographic space between them when the name is written in Japanese.
QString joinName(const QString &family, const QString &given)
{
    // When one part is missing, the other stands alone: an empty family name with 太郎 gives 太郎.
    if (family.isEmpty() || given.isEmpty())
        return family + given;
    // A family name that holdsJapanese accepts is followed by U+3000; any other gets an ordinary
    // space, as in "Smith Ann".
    const QChar space = holdsJapanese(family) ? QChar(0x3000) : QChar(u' ');
    return family + space + given;
}

}  // namespace

bool looksLikeDate(const QString &cell)
{
    // Trimming and NFKC folding come first, so full-width digits and full-width separators match
    // too.
    const QString text = cell.trimmed().normalized(QString::NormalizationForm_KC);
    static const QRegularExpression japanese(QStringLiteral("^(\\d{4}年)?\\d{1,2}月\\d{1,2}日$"));
    static const QRegularExpression iso(QStringLiteral("^\\d{4}[-/]\\d{1,2}[-/]\\d{1,2}([ T].*)?$"));
    static const QRegularExpression english(
        QStringLiteral("^\\d{1,2}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)$"));
    static const QRegularExpression serial(QStringLiteral("^\\d{5}(\\.\\d+)?$"));
    // The forms recognised are: a Japanese month-day with an optional year, a year-month-day with
    // "-" or "/" and an optional time, and a day with an English month abbreviation.
    if (japanese.match(text).hasMatch() || iso.match(text).hasMatch() || english.match(text).hasMatch())
        return true;
    // A workbook keeps a date as the days since 1900: 2-1 typed in any year
    // from 1955 to 2119 is a serial of five digits from 20000 to 80000.
    if (serial.match(text).hasMatch()) {
        // A five-digit value outside the range, such as 10000, stays an ordinary number.
        const double days = text.toDouble();
        return days >= 20000 && days <= 80000;
    }
    return false;
}

RosterColumns findRosterColumns(const Sheet &sheet)
{
    RosterColumns columns;
    // Fills a slot only while it is still negative, so the first column with a given heading wins
    // and a repeated heading is ignored.
    const auto assign = [&](Field field, int column) {
        int *slot = nullptr;
        switch (field) {
        case Field::ClassName:
            slot = &columns.className;
            break;
        case Field::Grade:
            slot = &columns.grade;
            break;
        case Field::Number:
            slot = &columns.number;
            break;
        case Field::Name:
            slot = &columns.name;
            break;
        case Field::Kana:
            slot = &columns.kana;
            break;
        case Field::None:
            break;
        }
        if (slot && *slot < 0)
            *slot = column;
    };

    // The heading row: the first of the first five rows with a heading.
    const int headingRows = std::min<int>(5, static_cast<int>(sheet.size()));
    // The search stops after the first row that holds a heading, but that whole row is scanned, so
    // every heading on it is taken.
    for (int r = 0; r < headingRows && columns.headingRow < 0; ++r) {
        const QStringList &cells = sheet[static_cast<std::size_t>(r)].cells;
        for (int c = 0; c < cells.size(); ++c) {
            const Field field = fieldOfHeading(cells.at(c));
            if (field != Field::None) {
                columns.headingRow = r;
                assign(field, c);
            }
        }
    }

    // Columns without a heading, by what their cells hold.
    int width = 0;
    // width is the widest row, since rows may hold different numbers of cells.
    for (const SheetRow &row : sheet)
        width = std::max(width, static_cast<int>(row.cells.size()));
    QSet<int> headed;
    // Any column with text in the heading row, even an unknown heading such as a remarks column,
    // is left out of the guessing below.
    if (columns.headingRow >= 0) {
        const QStringList &cells = sheet[static_cast<std::size_t>(columns.headingRow)].cells;
        for (int c = 0; c < cells.size(); ++c) {
            if (!cells.at(c).trimmed().isEmpty())
                headed.insert(c);
        }
    }
    struct Counts {
        int filled = 0, japanese = 0, kana = 0, numbers = 0, classes = 0, grades = 0;
        QSet<QString> distinct;
    };
    std::vector<Counts> counts(static_cast<std::size_t>(width));
    // Only the rows below the heading row are counted.
    for (std::size_t r = static_cast<std::size_t>(columns.headingRow + 1); r < sheet.size(); ++r) {
        for (int c = 0; c < width; ++c) {
            const QString cell = cellAt(sheet[r], c);
            if (cell.isEmpty())
                continue;
            Counts &count = counts[static_cast<std::size_t>(c)];
            ++count.filled;
            // The distinct values feed the choice between several number columns.
            count.distinct.insert(cell);
            count.japanese += holdsJapanese(cell) ? 1 : 0;
            count.kana += isKanaOnly(cell) ? 1 : 0;
            count.numbers += numberOf(cell) ? 1 : 0;
            count.classes += looksLikeClass(cell) ? 1 : 0;
            count.grades += looksLikeGrade(cell) ? 1 : 0;
        }
    }
    // A strict majority of the filled cells: with 5 filled, 3 matches pass (6 > 5), but 2 do not
    // (4 > 5 fails).
    const auto most = [](int part, int whole) { return whole > 0 && part * 2 > whole; };
    std::vector<int> free;
    // free lists, left to right, the unheaded columns that have at least one filled cell.
    for (int c = 0; c < width; ++c) {
        if (!headed.contains(c) && counts[static_cast<std::size_t>(c)].filled > 0)
            free.push_back(c);
    }
    // A slot found by heading is left alone. Otherwise the slot gets a free column not already
    // held by another slot: the first one that fits, unless better prefers a later one.
    const auto take = [&](int &slot, auto fits, auto better) {
        if (slot >= 0)
            return;
        int chosen = -1;
        for (const int c : free) {
            if (c == columns.className || c == columns.grade || c == columns.number || c == columns.name
                || c == columns.kana)
                continue;
            const Counts &count = counts[static_cast<std::size_t>(c)];
            if (fits(count) && (chosen < 0 || better(count, counts[static_cast<std::size_t>(chosen)])))
                chosen = c;
        }
        slot = chosen;
    };
    // With never, the leftmost fitting column is kept.
    const auto never = [](const Counts &, const Counts &) { return false; };
    // Order matters: class, grade, number, name and kana each take a column before the next slot
    // looks, so a column fills only the first slot it fits.
    take(
        columns.className, [&](const Counts &k) { return most(k.classes, k.filled); }, never);
    take(
        columns.grade, [&](const Counts &k) { return most(k.grades, k.filled); }, never);
    // Of several columns of numbers, the one with most different values.
    take(
        columns.number, [&](const Counts &k) { return most(k.numbers, k.filled); },
        [](const Counts &a, const Counts &b) { return a.distinct.size() > b.distinct.size(); });
    // The name holds Japanese, kanji rather than kana where two columns do.
    take(
        columns.name, [&](const Counts &k) { return most(k.japanese, k.filled); },
        [](const Counts &a, const Counts &b) { return a.kana * b.filled < b.kana * a.filled; });
    // Kana then gets a remaining column that is mostly kana, such as the one the name choice
    // passed over.
    take(
        columns.kana, [&](const Counts &k) { return most(k.kana, k.filled); }, never);
    return columns;
}

Roster rosterFromSheet(const Sheet &sheet, const QString &fileName)
{
    Roster roster;
    roster.fileName = fileName;
    const RosterColumns columns = findRosterColumns(sheet);
    // Without a name column nothing is read: the roster gets this one row-0 problem and no
    // learners, and checkLearners is not run.
    if (columns.name < 0) {
        roster.problems.push_back(
            problemAt(0,
                      QStringLiteral("氏名の列が見つかりません。1 行目に「組」「番号」「氏名」「ふりがな」のような"
                                     "見出しを付けて下さい（氏名は必ず要ります）。"),
                      QStringLiteral("no name column; give the columns headings such as 組, 番号, 氏名, ふりがな "
                                     "(氏名 is required)")));
        return roster;
    }
    // Each row below the heading becomes a learner. A row without a name is reported later by
    // checkLearners.
    for (std::size_t r = static_cast<std::size_t>(columns.headingRow + 1); r < sheet.size(); ++r) {
        const SheetRow &row = sheet[r];
        RosterLearner learner;
        // Problems cite the sheet's own row.number, not the index r.
        learner.row = row.number;
        learner.name = cellAt(row, columns.name);
        learner.kana = cellAt(row, columns.kana);
        learner.className = cellAt(row, columns.className);
        learner.grade = cellAt(row, columns.grade);
        const QString number = cellAt(row, columns.number);
        if (!number.isEmpty()) {
            // A number that is not a positive integer is reported, and learner.number is left
            // unset, so the duplicate check skips this learner.
            if (const auto value = numberOf(number); value && *value > 0) {
                learner.number = *value;
            } else {
                roster.problems.push_back(problemAt(row.number,
                                                    QStringLiteral("番号「%1」が数字ではありません。").arg(number),
                                                    QStringLiteral("the number \"%1\" is not a number").arg(number)));
            }
        }
        roster.learners.push_back(std::move(learner));
    }
    checkLearners(roster, QString());
    return roster;
}

Roster rosterFromSet(const RosterSet &set, const QString &fileName)
{
    Roster roster;
    roster.fileName = fileName;
    const SetTable manifest = tableOf(set, "manifest.csv");
    const SetTable users = tableOf(set, "users.csv");
    const SetTable roles = tableOf(set, "roles.csv");
    const SetTable enrollments = tableOf(set, "enrollments.csv");
    const SetTable classes = tableOf(set, "classes.csv");
    const auto missing = [&](const QString &japanese, const QString &english) {
        roster.problems.push_back(problemAt(0, japanese, english));
    };
    // All three presence checks run before returning, so one refusal lists every missing file.
    if (!manifest.present)
        missing(QStringLiteral("名簿のファイル一式に manifest.csv がありません。"),
                QStringLiteral("the roster set has no manifest.csv"));
    if (!users.present)
        missing(QStringLiteral("名簿のファイル一式に users.csv がありません。"),
                QStringLiteral("the roster set has no users.csv"));
    if (!roles.present && !enrollments.present)
        missing(QStringLiteral("名簿のファイル一式に roles.csv も enrollments.csv もなく、"
                               "誰が児童・生徒か分かりません。"),
                QStringLiteral("the roster set has neither roles.csv nor enrollments.csv: no way to tell the pupils"));
    if (!roster.problems.empty())
        return roster;
    // Headings must match exactly, case included. A name needs at least one of givenName and
    // familyName.
    const int userId = users.column(QStringLiteral("sourcedId"));
    const int given = users.column(QStringLiteral("givenName"));
    const int family = users.column(QStringLiteral("familyName"));
    if (userId < 0 || (given < 0 && family < 0)) {
        missing(QStringLiteral("users.csv に sourcedId・givenName・familyName の列がありません。"),
                QStringLiteral("users.csv has no sourcedId, givenName and familyName columns"));
        return roster;
    }
    // The Japan profile's kana of the names, and a pupil's homeroom.
    int kanaGiven = users.column(QStringLiteral("metadata.jp.kanaGivenName"));
    // When the exact heading is absent, this falls back to the first heading that holds both
    // words.
    if (kanaGiven < 0)
        kanaGiven = users.columnHolding({QStringLiteral("kana"), QStringLiteral("given")});
    int kanaFamily = users.column(QStringLiteral("metadata.jp.kanaFamilyName"));
    if (kanaFamily < 0)
        kanaFamily = users.columnHolding({QStringLiteral("kana"), QStringLiteral("family")});
    // Any of these columns may be missing; at() then gives empty text, leaving the kana, home
    // class or grade blank.
    const int homeClass = users.columnHolding({QStringLiteral("homeclass")});
    const int userGrades = users.column(QStringLiteral("grades"));

    // The pupils: users with the role student.
    QSet<QString> pupils;
    // When roles.csv is present, it alone decides who is a pupil; the enrollments then only supply
    // homerooms and numbers.
    if (roles.present) {
        const int user = roles.column(QStringLiteral("userSourcedId"));
        const int role = roles.column(QStringLiteral("role"));
        if (user < 0 || role < 0) {
            missing(QStringLiteral("roles.csv に userSourcedId・role の列がありません。"),
                    QStringLiteral("roles.csv has no userSourcedId and role columns"));
            return roster;
        }
        for (const SheetRow *row : roles.rows) {
            // Roles compare case-insensitively, and rows marked for deletion are skipped.
            if (roles.active(*row) && roles.at(*row, role).compare(u"student", Qt::CaseInsensitive) == 0)
                pupils.insert(roles.at(*row, user));
        }
    }

    // Homerooms: sourcedId → title and grades.
    struct Homeroom {
        QString title;
        QString grades;
    };
    std::map<QString, Homeroom> homerooms;
    if (classes.present) {
        const int id = classes.column(QStringLiteral("sourcedId"));
        const int title = classes.column(QStringLiteral("title"));
        // Without a classType column, every active class counts as a homeroom.
        const int type = classes.column(QStringLiteral("classType"));
        const int grades = classes.column(QStringLiteral("grades"));
        for (const SheetRow *row : classes.rows) {
            if (classes.active(*row)
                && (type < 0 || classes.at(*row, type).compare(u"homeroom", Qt::CaseInsensitive) == 0))
                homerooms[classes.at(*row, id)] = Homeroom{classes.at(*row, title), classes.at(*row, grades)};
        }
    }

    // Each pupil's homeroom and 出席番号 from the enrollments.
    struct Enrolled {
        QString classId;
        QString number;
        int row = 0;
    };
    std::map<QString, Enrolled> homeroomOf;
    if (enrollments.present) {
        const int klass = enrollments.column(QStringLiteral("classSourcedId"));
        const int user = enrollments.column(QStringLiteral("userSourcedId"));
        const int role = enrollments.column(QStringLiteral("role"));
        // The attendance number column is optional; without it every number reads as empty and
        // none is set.
        const int number = enrollments.columnHolding({QStringLiteral("shussekino")});
        if (klass < 0 || user < 0 || role < 0) {
            missing(QStringLiteral("enrollments.csv に classSourcedId・userSourcedId・role の列がありません。"),
                    QStringLiteral("enrollments.csv has no classSourcedId, userSourcedId and role columns"));
            return roster;
        }
        for (const SheetRow *row : enrollments.rows) {
            // Only active enrollments with the student role are used.
            if (!enrollments.active(*row) || enrollments.at(*row, role).compare(u"student", Qt::CaseInsensitive) != 0)
                continue;
            const QString pupil = enrollments.at(*row, user);
            if (!roles.present)
                pupils.insert(pupil);
            const QString classId = enrollments.at(*row, klass);
            // Only enrollments in a known homeroom are kept, and a later one for the same pupil
            // replaces an earlier one.
            if (homerooms.count(classId))
                homeroomOf[pupil] = Enrolled{classId, enrollments.at(*row, number), row->number};
        }
    }

    QSet<QString> seen;
    // Learners follow the order of users.csv, and only active user rows of pupils count.
    for (const SheetRow *row : users.rows) {
        const QString id = users.at(*row, userId);
        if (!users.active(*row) || !pupils.contains(id))
            continue;
        seen.insert(id);
        RosterLearner learner;
        learner.rosterId = id;
        learner.row = row->number;
        learner.name = joinName(users.at(*row, family), users.at(*row, given));
        learner.kana = joinName(users.at(*row, kanaFamily), users.at(*row, kanaGiven));
        learner.grade = users.at(*row, userGrades);
        // The user's homeclass column is the fallback; an enrollment in a homeroom overrides it.
        QString classId = users.at(*row, homeClass);
        const auto enrolled = homeroomOf.find(id);
        if (enrolled != homeroomOf.end())
            classId = enrolled->second.classId;
        // A class id that matches no homeroom leaves className empty. A homeroom's grades fill in
        // only when the user row has none.
        if (const auto room = homerooms.find(classId); room != homerooms.end()) {
            learner.className = room->second.title;
            if (learner.grade.isEmpty())
                learner.grade = room->second.grades;
        }
        if (enrolled != homeroomOf.end() && !enrolled->second.number.isEmpty()) {
            if (const auto value = numberOf(enrolled->second.number); value && *value > 0) {
                learner.number = *value;
            } else {
                // This problem cites the enrollments.csv row, not the users.csv row of the
                // learner.
                roster.problems.push_back(problemAt(
                    enrolled->second.row,
                    QStringLiteral("enrollments.csv の出席番号「%1」が数字ではありません。")
                        .arg(enrolled->second.number),
                    QStringLiteral("enrollments.csv: the number \"%1\" is not a number").arg(enrolled->second.number)));
            }
        }
        roster.learners.push_back(std::move(learner));
    }
    // Pupils without an active user row are left out of the roster and only logged; they raise no
    // problem.
    for (const QString &pupil : std::as_const(pupils)) {
        if (!seen.contains(pupil))
            qCInfo(lcRecord) << "roster set: a pupil of the roles or enrollments is not among the active users";
    }
    // Its messages name users.csv, because the learners' row numbers come from that file.
    checkLearners(roster, QStringLiteral("users.csv"));
    return roster;
}

namespace {

// Every reading failure returns this shape: no learners and a single problem at row 0.
Roster refused(const QString &fileName, QString japanese, QString english)
{
    Roster roster;
    roster.fileName = fileName;
    roster.problems.push_back(problemAt(0, std::move(japanese), std::move(english)));
    return roster;
}

// A part of a CSV set, decoded and split; false when it is not text.
bool splitPart(const QByteArray &bytes, Sheet &rows)
{
    QString text;
    if (!decodeSheetText(bytes, text))
        return false;
    // Rows are split on commas, capped at kMostSetRows. A part over the cap makes this return
    // false, and the caller refuses the whole set.
    const SplitText split = splitDelimited(text, u',', kMostSetRows);
    rows = split.rows;
    return !split.tooManyRows;
}

Roster readSetFolder(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    RosterSet set;
    const QDir folder(path);
    // Only files directly in the folder are read. The name comparison is case-insensitive, so
    // Users.CSV counts as users.csv.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files)) {
        const QString part = entry.fileName().toLower();
        if (std::find(kSetParts.begin(), kSetParts.end(), part) == kSetParts.end())
            continue;
        QFile file(entry.filePath());
        // The size test comes before the read, and the read takes at most kLargestRosterFile
        // bytes. Any unreadable part refuses the whole set.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestRosterFile
            || !splitPart(file.read(kLargestRosterFile), set[part])) {
            qCWarning(lcRecord) << "roster set: cannot read" << entry.filePath() << file.errorString();
            return refused(fileName, QStringLiteral("%1 を読めません。").arg(entry.fileName()),
                           QStringLiteral("cannot read %1").arg(entry.fileName()));
        }
    }
    // Parts not found are simply absent from the set, and rosterFromSet reports the required ones.
    return rosterFromSet(set, fileName);
}

Roster readSetZip(const QByteArray &bytes, const QString &fileName, const QString &programDir)
{
    ZipArchive zip(programDir, bytes);
    // A missing zip module and a damaged archive get different messages; only the first names the
    // module path.
    if (zip.opened() == ZipArchive::Opened::NoModule) {
        qCWarning(lcRecord) << "roster set: the zip module" << zip.modulePath() << "cannot be loaded";
        return refused(fileName, QStringLiteral("zip ファイルを読む部品（%1）がありません。").arg(zip.modulePath()),
                       QStringLiteral("the zip module %1 cannot be loaded").arg(zip.modulePath()));
    }
    if (zip.opened() == ZipArchive::Opened::NotZip)
        return refused(fileName, QStringLiteral("zip ファイルが壊れています。"), QStringLiteral("not a zip archive"));
    RosterSet set;
    for (const char *name : kSetParts) {
        QByteArray part;
        // Absent parts are skipped for rosterFromSet to report. Any result other than Read refuses
        // the set.
        const auto read = zip.read(QLatin1String(name), kLargestRosterFile, part);
        if (read == ZipArchive::Part::Absent)
            continue;
        if (read != ZipArchive::Part::Read || !splitPart(part, set[QLatin1String(name)]))
            return refused(fileName, QStringLiteral("zip の中の %1 を読めません。").arg(QLatin1String(name)),
                           QStringLiteral("cannot read %1 in the zip").arg(QLatin1String(name)));
    }
    return rosterFromSet(set, fileName);
}

}  // namespace

Roster readRoster(const QString &path, const QString &programDir)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // A directory is always treated as an unpacked CSV set.
    if (info.isDir())
        return readSetFolder(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcRecord) << "cannot open the roster" << path << ':' << file.errorString();
        return refused(fileName, QStringLiteral("ファイル「%1」を開けません。").arg(fileName),
                       QStringLiteral("cannot open %1").arg(path));
    }
    // This check runs before readAll, so a file over the limit is never loaded. The message gives
    // the limit in whole megabytes: 20.
    if (file.size() > kLargestRosterFile)
        return refused(fileName,
                       QStringLiteral("ファイルが大きすぎます（%1 MB まで）。").arg(kLargestRosterFile / (1024 * 1024)),
                       QStringLiteral("the file is larger than %1 MB").arg(kLargestRosterFile / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    // A .zip suffix, in any case, means a CSV set. Every other file goes to readSheetBytes, capped
    // at kRosterSheetRows rows.
    if (info.suffix().compare(u"zip", Qt::CaseInsensitive) == 0)
        return readSetZip(bytes, fileName, programDir);
    Sheet sheet;
    SheetProblem problem;
    if (!readSheetBytes(bytes, fileName, programDir, sheet, problem, kRosterSheetRows))
        return refused(fileName, problem.japanese, problem.english);
    return rosterFromSheet(sheet, fileName);
}

QString rosterRefusalJapanese(const Roster &roster)
{
    QStringList lines{QStringLiteral("「%1」は名簿として使えません。").arg(roster.fileName)};
    // A problem at row 4 reads "4 行目: …", while a row-0 problem shows just its text.
    for (const RosterProblem &problem : roster.problems)
        lines << (problem.row > 0 ? QStringLiteral("%1 行目: %2").arg(problem.row).arg(problem.japanese)
                                  : problem.japanese);
    return lines.join(u'\n');
}

QString rosterRefusalEnglish(const Roster &roster)
{
    QStringList lines{QStringLiteral("%1 is not a usable roster:").arg(roster.fileName)};
    // A problem at row 4 reads "row 4: no name", while a row-0 problem shows just its text.
    for (const RosterProblem &problem : roster.problems)
        lines << (problem.row > 0 ? QStringLiteral("row %1: %2").arg(problem.row).arg(problem.english)
                                  : problem.english);
    return lines.join(u'\n');
}

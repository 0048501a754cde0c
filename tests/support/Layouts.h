/*
 * Serves one frozen table per screen, each built on its first call and then handed out by const
 * reference, plus a lookup that finds a control's rectangle by its name. Each table is an
 * aggregate filled by position: window title, end caption, surface size, controls in writing
 * order, then the self-sizing labels. The by-ear table is the word test's table copied and given
 * one more row at its end, so a change to the test's rows reaches it too. A control's text is
 * optional: absent where the run supplies it, present, and possibly empty, where the screen shows
 * it at open.
 */
#pragma once
// The reference layout of the menu and of the five screens as they open:
// every control by its name in the screen (as support/ScreenControls.h names
// them), the control it lies on, its place and size in pixels there, its
// text, its tooltip and its font. Written down from the screens as they
// stood and checked against their constructors then; from then on this table
// is what the screens keep, so a control added later must not move any here.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The font a control opens with. An empty family with a set pixel size, as on the menu's lesson
// buttons, keeps the toolkit's family but fixes the size, so the two fields are checked
// separately.
struct FontLayout {
    QString family;  // empty for the toolkit's own
    int pixels;      // -1 for the toolkit's own size
    bool bold;
};

// One control's row. The tables fill it by position, so this field order is the order of the six
// values in every row below; reordering the fields means rewriting every row.
struct ControlLayout {
    QString name;
    // Names another row of the same table, such as Frame5 or Frame1; a row with a parent gives its
    // rect in that parent's coordinates, not the surface's.
    QString parent;               // the control it lies on; empty for the screen's surface
    // Built from {x, y, width, height}: {88, 304, 201, 33} spans x 88 to 288 and y 304 to 336
    // inside its parent.
    QRect rect;                   // pixels in the parent
    // Tells "nothing to check" (nullopt, see kSetByTheRun) apart from text that is present, where
    // an empty string still means the control must open showing no text.
    std::optional<QString> text;  // none where the run writes it (the title, the word, its number)
    // Several controls with empty text carry their meaning here instead, and every screen's
    // return-to-menu button has the same tooltip text.
    QString toolTip;
    // Compared as family, pixel size and boldness; the table holds nothing about other styles such
    // as italics.
    FontLayout font;
};

// One screen's table, filled by position as {title, endCaption, surface, controls, sizedToText}.
struct ScreenLayout {
    // The window title at open; the menu's and the game's are empty.
    QString title;
    // The flash and game screens give it without the "(&E)" shortcut marker that the other screens
    // carry.
    QString endCaption;  // the menu bar's one item
    QSize surface;       // the client area, pixels
    // Kept in writing order, which is also the order layoutRect searches; appending a row, as
    // testByEarLayout does, leaves every earlier row at its index.
    QList<ControlLayout> controls;
    // Labels that size themselves to their text: only their top-left corner
    // is the layout's, their size is their text's in the font at hand.
    QStringList sizedToText;
};

// Gives nullopt a name so rows read as "set by the run"; as an inline variable it is one object
// for every test file that includes this header.
inline const std::optional<QString> kSetByTheRun = std::nullopt;

inline const ScreenLayout &menuLayout()
{
    // A function-local static, built once on the first call and shared by every caller for the
    // rest of the run. The two frames overlap on the surface, Frame6 spanning x 48 to 459 and y 8
    // to 429, Frame5 x 72 to 417 and y 48 to 400, so a test must not assume controls lie apart.
    // The Option2 rows are not in index order down the frame: index 4 sits at y 176, between index
    // 1 at 136 and index 2 at 216. The 22 Option1 rows fill two columns of 11 at x 16 and 216,
    // each stepping y by 32 from 24 to 344.
    static const ScreenLayout layout{
        "",
        "終了(&E)",
        QSize(528, 437),
        {
            {"Frame5", "", {72, 48, 346, 353}, "", "", {"", -1, false}},
            {"Command4", "Frame5", {88, 304, 201, 33}, "start", "", {"ＭＳ Ｐ明朝", 32, false}},
            {"Frame6", "", {48, 8, 412, 422}, "", "", {"", -1, false}},
            {"Command5", "Frame6", {128, 376, 161, 33}, "Start", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Command1", "", {480, 368, 33, 41}, "", "メニューに戻る", {"", -1, false}},
            {"Option2[0]", "Frame5", {48, 96, 257, 33}, "フラッシュカード", "", {"ＭＳ Ｐ明朝", 24, false}},
            {"Option2[1]", "Frame5", {48, 136, 257, 33}, "虫　食　い", "", {"ＭＳ Ｐ明朝", 24, false}},
            {"Option2[2]", "Frame5", {48, 216, 257, 33}, "単語の練習", "", {"ＭＳ Ｐ明朝", 24, false}},
            {"Option2[3]", "Frame5", {48, 256, 257, 33}, "単語のテスト", "", {"ＭＳ Ｐ明朝", 24, false}},
            {"Option2[4]", "Frame5", {48, 176, 257, 33}, "間違い探し", "", {"ＭＳ Ｐ明朝", 24, false}},
            {"Option1[0]", "Frame6", {16, 24, 185, 25}, "曜日、月、季節 (30)", "", {"", 12, false}},
            {"Option1[1]", "Frame6", {16, 56, 185, 25}, "方位、時間を表す語 (38)", "", {"", 12, false}},
            {"Option1[2]", "Frame6", {16, 88, 185, 25}, "動物、植物、家 (44)", "", {"", 12, false}},
            {"Option1[3]", "Frame6", {16, 120, 185, 25}, "食べ物、スポーツ (41)", "", {"", 12, false}},
            {"Option1[4]", "Frame6", {16, 152, 185, 25}, "代名詞、疑問詞 (42)", "", {"", 12, false}},
            {"Option1[5]", "Frame6", {16, 184, 185, 25}, "体、家族、職業 (43)", "", {"", 12, false}},
            {"Option1[6]", "Frame6", {16, 216, 185, 25}, "自然、色、国 (46)", "", {"", 12, false}},
            {"Option1[7]", "Frame6", {16, 248, 185, 25}, "物 (43)", "", {"", 12, false}},
            {"Option1[8]", "Frame6", {16, 280, 185, 25}, "その他の名詞 (42)", "", {"", 12, false}},
            {"Option1[9]", "Frame6", {16, 312, 185, 25}, "数字 (42)", "", {"", 12, false}},
            {"Option1[10]", "Frame6", {16, 344, 185, 25}, "形容詞、副詞１ (31)", "", {"", 12, false}},
            {"Option1[11]", "Frame6", {216, 24, 185, 25}, "形容詞、副詞２ (33)", "", {"", 12, false}},
            {"Option1[12]", "Frame6", {216, 56, 185, 25}, "形容詞、副詞３ (29)", "", {"", 12, false}},
            {"Option1[13]", "Frame6", {216, 88, 185, 25}, "形容詞、副詞４ (38)", "", {"", 12, false}},
            {"Option1[14]", "Frame6", {216, 120, 185, 25}, "形容詞、副詞、前置詞 (34)", "", {"", 12, false}},
            {"Option1[15]", "Frame6", {216, 152, 185, 25}, "動　　詞　　１ (32)", "", {"", 12, false}},
            {"Option1[16]", "Frame6", {216, 184, 185, 25}, "動　　詞　　２ (35)", "", {"", 12, false}},
            {"Option1[17]", "Frame6", {216, 216, 185, 25}, "動　　詞　　３ (32)", "", {"", 12, false}},
            {"Option1[18]", "Frame6", {216, 248, 185, 25}, "動　　詞　　４ (33)", "", {"", 12, false}},
            {"Option1[19]", "Frame6", {216, 280, 185, 25}, "動　　詞　　５ (31)", "", {"", 12, false}},
            {"Option1[20]", "Frame6", {216, 312, 185, 25}, "重要単語　１（５３）", "", {"", 12, false}},
            {"Option1[21]", "Frame6", {216, 344, 185, 25}, "重要単語　２（５４）", "", {"", 12, false}},
        },
        {}};
    return layout;
}

inline const ScreenLayout &practiceLayout()
{
    // The 58 Label7 rows form two columns of 29: indices 0 to 28 at x 368 and 29 to 57 at x 504,
    // each stepping y by 16 from 0 to 448, so index 29 starts again at the top. The rows are 20
    // high but only 16 apart, so neighbours overlap by 4 pixels. Only Label7[0] leaves its text to
    // the run; the other 57 open empty. The empty lists at the end mean no label here is
    // self-sizing, so every rect is compared whole.
    static const ScreenLayout layout{
        "Wordmill",
        "終了(&E)",
        QSize(640, 473),
        {
            {"Label2", "", {8, 13, 233, 26}, kSetByTheRun, "", {"ＭＳ 明朝", 24, false}},
            {"Label3", "", {10, 58, 52, 27}, " 1)", "", {"ＭＳ 明朝", 24, false}},
            {"Label6", "", {70, 56, 286, 30}, kSetByTheRun, "", {"ＭＳ 明朝", 19, false}},
            {"Label4", "", {88, 98, 273, 33}, kSetByTheRun, "", {"ＭＳ 明朝", 19, false}},
            {"Label5", "", {12, 151, 50, 26}, "練習", "", {"ＭＳ 明朝", 24, false}},
            {"Label8", "", {-32, 392, 346, 21}, "　「　’」は　Shiftキー　と　７", "", {"ＭＳ 明朝", 21, true}},
            {"Command4", "", {5, 101, 78, 30}, "文字を消す", "", {"ＭＳ 明朝", 14, false}},
            {"Picture1", "", {152, 136, 27, 27}, "", "前の単語", {"", -1, false}},
            {"Picture2", "", {296, 137, 27, 27}, "", "次の単語", {"", -1, false}},
            {"Command5", "", {88, 152, 33, 30}, "", "発音", {"", -1, false}},
            {"Text1", "", {8, 197, 347, 39}, "", "", {"ＭＳ 明朝", 22, false}},
            {"Command3", "", {16, 248, 36, 39}, "", "メニューに戻る", {"", -1, false}},
            {"Label7[0]", "", {368, 0, 132, 20}, kSetByTheRun, "", {"ＭＳ 明朝", 17, false}},
            {"Label7[1]", "", {368, 16, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[2]", "", {368, 32, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[3]", "", {368, 48, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[4]", "", {368, 64, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[5]", "", {368, 80, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[6]", "", {368, 96, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[7]", "", {368, 112, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[8]", "", {368, 128, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[9]", "", {368, 144, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[10]", "", {368, 160, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[11]", "", {368, 176, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[12]", "", {368, 192, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[13]", "", {368, 208, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[14]", "", {368, 224, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[15]", "", {368, 240, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[16]", "", {368, 256, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[17]", "", {368, 272, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[18]", "", {368, 288, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[19]", "", {368, 304, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[20]", "", {368, 320, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[21]", "", {368, 336, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[22]", "", {368, 352, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[23]", "", {368, 368, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[24]", "", {368, 384, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[25]", "", {368, 400, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[26]", "", {368, 416, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[27]", "", {368, 432, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[28]", "", {368, 448, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[29]", "", {504, 0, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[30]", "", {504, 16, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[31]", "", {504, 32, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[32]", "", {504, 48, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[33]", "", {504, 64, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[34]", "", {504, 80, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[35]", "", {504, 96, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[36]", "", {504, 112, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[37]", "", {504, 128, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[38]", "", {504, 144, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[39]", "", {504, 160, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[40]", "", {504, 176, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[41]", "", {504, 192, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[42]", "", {504, 208, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[43]", "", {504, 224, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[44]", "", {504, 240, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[45]", "", {504, 256, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[46]", "", {504, 272, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[47]", "", {504, 288, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[48]", "", {504, 304, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[49]", "", {504, 320, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[50]", "", {504, 336, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[51]", "", {504, 352, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[52]", "", {504, 368, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[53]", "", {504, 384, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[54]", "", {504, 400, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[55]", "", {504, 416, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[56]", "", {504, 432, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
            {"Label7[57]", "", {504, 448, 132, 20}, "", "", {"ＭＳ 明朝", 17, false}},
        },
        {}};
    return layout;
}

inline const ScreenLayout &testLayout()
{
    // Label6 also has 58 rows, but split 28 and 30: indices 0 to 27 at x 328 with uneven steps (0,
    // 18, 37, 56 and so on to 190, 208, then 16 apart from 224 to 464), and 28 to 57 at x 472,
    // stepping 16 from 0 to 464. Because the steps vary, a test must read each row's rect from
    // here rather than compute it. Any row changed here also changes the by-ear table, which
    // copies this one.
    static const ScreenLayout layout{
        "Wordmill",
        "終了(&E)",
        QSize(609, 484),
        {
            {"Label2", "", {8, 8, 236, 26}, kSetByTheRun, "", {"ＭＳ 明朝", 20, false}},
            {"Label3", "", {13, 40, 55, 18}, " 1)", "", {"ＭＳ 明朝", 18, false}},
            {"Label4", "", {13, 77, 303, 31}, kSetByTheRun, "", {"ＭＳ 明朝", 20, false}},
            {"Label5", "", {19, 147, 29, 26}, "答", "", {"ＭＳ 明朝", 24, false}},
            {"Label7", "", {16, 392, 295, 51}, "「　’」は　Shiftキー　と　７", "", {"ＭＳ 明朝", 19, true}},
            {"Text1", "", {10, 194, 309, 30}, "", "", {"ＭＳ 明朝", 22, false}},
            {"Command1", "", {32, 256, 127, 33}, "ＯＫ(Enter)", "", {"ＭＳ 明朝", 17, false}},
            {"Command2", "", {176, 256, 83, 33}, "キャンセル", "", {"ＭＳ 明朝", 14, false}},
            {"Command3", "", {280, 256, 41, 41}, "", "メニューに戻る", {"", -1, false}},
            {"Command4", "", {80, 144, 37, 26}, "", "発音", {"", -1, false}},
            {"Command5", "", {17, 320, 206, 39}, "もう一度練習する", "", {"ＭＳ 明朝", 24, false}},
            {"Label6[0]", "", {328, 0, 140, 20}, "", "", {"", 12, false}},
            {"Label6[1]", "", {328, 18, 140, 20}, "", "", {"", 12, false}},
            {"Label6[2]", "", {328, 37, 140, 20}, "", "", {"", 12, false}},
            {"Label6[3]", "", {328, 56, 140, 20}, "", "", {"", 12, false}},
            {"Label6[4]", "", {328, 75, 140, 20}, "", "", {"", 12, false}},
            {"Label6[5]", "", {328, 94, 140, 20}, "", "", {"", 12, false}},
            {"Label6[6]", "", {328, 114, 140, 20}, "", "", {"", 12, false}},
            {"Label6[7]", "", {328, 133, 140, 20}, "", "", {"", 12, false}},
            {"Label6[8]", "", {328, 152, 140, 20}, "", "", {"", 12, false}},
            {"Label6[9]", "", {328, 171, 140, 20}, "", "", {"", 12, false}},
            {"Label6[10]", "", {328, 190, 140, 20}, "", "", {"", 12, false}},
            {"Label6[11]", "", {328, 208, 140, 20}, "", "", {"", 12, false}},
            {"Label6[12]", "", {328, 224, 140, 20}, "", "", {"", 12, false}},
            {"Label6[13]", "", {328, 240, 140, 20}, "", "", {"", 12, false}},
            {"Label6[14]", "", {328, 256, 140, 20}, "", "", {"", 12, false}},
            {"Label6[15]", "", {328, 272, 140, 20}, "", "", {"", 12, false}},
            {"Label6[16]", "", {328, 288, 140, 20}, "", "", {"", 12, false}},
            {"Label6[17]", "", {328, 304, 140, 20}, "", "", {"", 12, false}},
            {"Label6[18]", "", {328, 320, 140, 20}, "", "", {"", 12, false}},
            {"Label6[19]", "", {328, 336, 140, 20}, "", "", {"", 12, false}},
            {"Label6[20]", "", {328, 352, 140, 20}, "", "", {"", 12, false}},
            {"Label6[21]", "", {328, 368, 140, 20}, "", "", {"", 12, false}},
            {"Label6[22]", "", {328, 384, 140, 20}, "", "", {"", 12, false}},
            {"Label6[23]", "", {328, 400, 140, 20}, "", "", {"", 12, false}},
            {"Label6[24]", "", {328, 416, 140, 20}, "", "", {"", 12, false}},
            {"Label6[25]", "", {328, 432, 140, 20}, "", "", {"", 12, false}},
            {"Label6[26]", "", {328, 448, 140, 20}, "", "", {"", 12, false}},
            {"Label6[27]", "", {328, 464, 140, 20}, "", "", {"", 12, false}},
            {"Label6[28]", "", {472, 0, 140, 20}, "", "", {"", 12, false}},
            {"Label6[29]", "", {472, 16, 140, 20}, "", "", {"", 12, false}},
            {"Label6[30]", "", {472, 32, 140, 20}, "", "", {"", 12, false}},
            {"Label6[31]", "", {472, 48, 140, 20}, "", "", {"", 12, false}},
            {"Label6[32]", "", {472, 64, 140, 20}, "", "", {"", 12, false}},
            {"Label6[33]", "", {472, 80, 140, 20}, "", "", {"", 12, false}},
            {"Label6[34]", "", {472, 96, 140, 20}, "", "", {"", 12, false}},
            {"Label6[35]", "", {472, 112, 140, 20}, "", "", {"", 12, false}},
            {"Label6[36]", "", {472, 128, 140, 20}, "", "", {"", 12, false}},
            {"Label6[37]", "", {472, 144, 140, 20}, "", "", {"", 12, false}},
            {"Label6[38]", "", {472, 160, 140, 20}, "", "", {"", 12, false}},
            {"Label6[39]", "", {472, 176, 140, 20}, "", "", {"", 12, false}},
            {"Label6[40]", "", {472, 192, 140, 20}, "", "", {"", 12, false}},
            {"Label6[41]", "", {472, 208, 140, 20}, "", "", {"", 12, false}},
            {"Label6[42]", "", {472, 224, 140, 20}, "", "", {"", 12, false}},
            {"Label6[43]", "", {472, 240, 140, 20}, "", "", {"", 12, false}},
            {"Label6[44]", "", {472, 256, 140, 20}, "", "", {"", 12, false}},
            {"Label6[45]", "", {472, 272, 140, 20}, "", "", {"", 12, false}},
            {"Label6[46]", "", {472, 288, 140, 20}, "", "", {"", 12, false}},
            {"Label6[47]", "", {472, 304, 140, 20}, "", "", {"", 12, false}},
            {"Label6[48]", "", {472, 320, 140, 20}, "", "", {"", 12, false}},
            {"Label6[49]", "", {472, 336, 140, 20}, "", "", {"", 12, false}},
            {"Label6[50]", "", {472, 352, 140, 20}, "", "", {"", 12, false}},
            {"Label6[51]", "", {472, 368, 140, 20}, "", "", {"", 12, false}},
            {"Label6[52]", "", {472, 384, 140, 20}, "", "", {"", 12, false}},
            {"Label6[53]", "", {472, 400, 140, 20}, "", "", {"", 12, false}},
            {"Label6[54]", "", {472, 416, 140, 20}, "", "", {"", 12, false}},
            {"Label6[55]", "", {472, 432, 140, 20}, "", "", {"", 12, false}},
            {"Label6[56]", "", {472, 448, 140, 20}, "", "", {"", 12, false}},
            {"Label6[57]", "", {472, 464, 140, 20}, "", "", {"", 12, false}},
        },
        {}};
    return layout;
}

// The word test by ear: the word test's layout, every control where it was,
// and the hint beside the speaker button in space none of them uses.
inline const ScreenLayout &testByEarLayout()
{
    // The copy is made in a lambda that runs once to initialise this static, so the test's table
    // is built first and stays as it is, while the by-ear table owns a separate list.
    static const ScreenLayout layout = [] {
        ScreenLayout byEar = testLayout();
        // Appended last, so every row taken from the test keeps its index. Its rect, x 124 to 315
        // and y 146 to 189, lies right of Command4 (x 80 to 116), below Label4 (which ends at y
        // 107) and above Text1 (from y 194).
        byEar.controls.append({"ReplayHint", "", {124, 146, 192, 44}, kSetByTheRun, "", {"ＭＳ 明朝", 14, false}});
        return byEar;
    }();
    return layout;
}

inline const ScreenLayout &flashLayout()
{
    // Frame1's rows are in the frame's coordinates: with Frame1 at 128, 64, Command1 at 88, 184 in
    // the frame lies at 216, 248 on the surface. Label2, inside Frame1, is the one self-sizing
    // label here, so only its corner at 32, 24 in the frame is compared; its width of 334 is not
    // checked.
    static const ScreenLayout layout{
        "フラッシュ",
        "終了",
        QSize(589, 364),
        {
            {"Label3", "", {16, 8, 18, 60}, "", "", {"ＭＳ Ｐ明朝", 60, false}},
            {"Label1", "", {16, 152, 560, 133}, "", "", {"ＭＳ Ｐ明朝", 133, true}},
            {"Command2", "", {544, 320, 33, 33}, "", "メニューに戻る", {"", -1, false}},
            {"Frame1", "", {128, 64, 393, 241}, "", "", {"", -1, false}},
            {"Label2",
             "Frame1",
             {32, 24, 334, 20},
             "速さを選びＳｔａｒｔボタンをクリックして下さい。",
             "",
             {"ＭＳ Ｐ明朝", 18, false}},
            {"Command1", "Frame1", {88, 184, 209, 33}, "Ｓｔａｒｔ", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Option1[0]", "Frame1", {112, 64, 169, 25}, "　高　速（2秒）", "", {"ＭＳ Ｐ明朝", 23, true}},
            {"Option1[1]", "Frame1", {112, 104, 169, 25}, "　中　速（３秒）", "", {"ＭＳ Ｐ明朝", 23, true}},
            {"Option1[2]", "Frame1", {112, 144, 169, 25}, "　低　速（５秒）", "", {"ＭＳ Ｐ明朝", 22, true}},
        },
        {"Label2"}};
    return layout;
}

inline const ScreenLayout &quizLayout()
{
    // The 26 Command1 buttons run A to Z in three rows: indices 0 to 8 at y 201 and 9 to 17 at y
    // 258, both rows starting at x 62, and 18 to 25 at y 310, starting at x 87. Within a row x
    // steps by 51 or 52, so each rect is listed rather than derived. Label4 on the surface and
    // Label5 in Frame1 size themselves to their text. Label8 on the surface and Label7 in Frame1
    // have the same text at different places and sizes, so a test that looks a control up by its
    // text rather than its name can find the wrong one.
    static const ScreenLayout layout{
        "Quiz",
        "終了(&E)",
        QSize(574, 435),
        {
            {"Label8",
             "",
             {280, 376, 249, 57},
             "□に当てはまるアルファベットをクリック！！",
             "",
             {"ＭＳ 明朝", 22, true}},
            {"Label4", "", {16, 384, 60, 34}, "残り", "", {"ＭＳ 明朝", 30, false}},
            {"Label3", "", {88, 384, 19, 34}, "", "", {"ＭＳ 明朝", 34, true}},
            {"Label6", "", {128, 384, 49, 33}, "秒", "", {"ＭＳ 明朝", 32, false}},
            {"Label2", "", {0, 16, 17, 33}, "", "", {"ＭＳ 明朝", 33, false}},
            {"Label1", "", {260, 72, 40, 80}, "", "", {"ＭＳ 明朝", 80, false}},
            {"Command2", "", {208, 384, 33, 33}, "", "メニューに戻る", {"", -1, false}},
            {"Frame1", "", {80, 128, 393, 241}, "", "", {"", -1, false}},
            {"Label5",
             "Frame1",
             {24, 24, 334, 20},
             "速さを選びＳｔａｒｔボタンをクリックして下さい。",
             "",
             {"ＭＳ Ｐ明朝", 18, false}},
            {"Label7",
             "Frame1",
             {216, 64, 161, 137},
             "□に当てはまるアルファベットをクリック！！",
             "",
             {"ＭＳ 明朝", 22, true}},
            {"Command3", "Frame1", {16, 184, 217, 33}, "Start", "", {"ＭＳ 明朝", 32, false}},
            {"Option1[0]", "Frame1", {24, 64, 177, 25}, "　高　速（２秒）", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Option1[1]", "Frame1", {24, 104, 177, 25}, "　中　速（３秒）", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Option1[2]", "Frame1", {24, 144, 177, 25}, "　低　速（５秒）", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Command1[0]", "", {62, 201, 39, 39}, "A", "", {"Times New Roman", 33, false}},
            {"Command1[1]", "", {113, 201, 39, 39}, "B", "", {"Times New Roman", 33, false}},
            {"Command1[2]", "", {164, 201, 39, 39}, "C", "", {"Times New Roman", 33, false}},
            {"Command1[3]", "", {215, 201, 39, 39}, "D", "", {"Times New Roman", 33, false}},
            {"Command1[4]", "", {266, 201, 39, 39}, "E", "", {"Times New Roman", 33, false}},
            {"Command1[5]", "", {318, 201, 39, 39}, "F", "", {"Times New Roman", 33, false}},
            {"Command1[6]", "", {369, 201, 39, 39}, "G", "", {"Times New Roman", 33, false}},
            {"Command1[7]", "", {420, 201, 39, 39}, "H", "", {"Times New Roman", 33, false}},
            {"Command1[8]", "", {471, 201, 39, 39}, "I", "", {"Times New Roman", 33, false}},
            {"Command1[9]", "", {62, 258, 39, 39}, "J", "", {"Times New Roman", 33, false}},
            {"Command1[10]", "", {113, 258, 39, 39}, "K", "", {"Times New Roman", 33, false}},
            {"Command1[11]", "", {164, 258, 39, 39}, "L", "", {"Times New Roman", 33, false}},
            {"Command1[12]", "", {215, 258, 39, 39}, "M", "", {"Times New Roman", 33, false}},
            {"Command1[13]", "", {266, 258, 39, 39}, "N", "", {"Times New Roman", 33, false}},
            {"Command1[14]", "", {318, 258, 39, 39}, "O", "", {"Times New Roman", 33, false}},
            {"Command1[15]", "", {369, 258, 39, 39}, "P", "", {"Times New Roman", 33, false}},
            {"Command1[16]", "", {420, 258, 39, 39}, "Q", "", {"Times New Roman", 33, false}},
            {"Command1[17]", "", {471, 258, 39, 39}, "R", "", {"Times New Roman", 33, false}},
            {"Command1[18]", "", {87, 310, 39, 39}, "S", "", {"Times New Roman", 33, false}},
            {"Command1[19]", "", {138, 310, 39, 39}, "T", "", {"Times New Roman", 33, false}},
            {"Command1[20]", "", {190, 310, 39, 39}, "U", "", {"Times New Roman", 33, false}},
            {"Command1[21]", "", {241, 310, 39, 39}, "V", "", {"Times New Roman", 33, false}},
            {"Command1[22]", "", {292, 310, 39, 39}, "W", "", {"Times New Roman", 33, false}},
            {"Command1[23]", "", {343, 310, 39, 39}, "X", "", {"Times New Roman", 33, false}},
            {"Command1[24]", "", {394, 310, 39, 39}, "Y", "", {"Times New Roman", 33, false}},
            {"Command1[25]", "", {446, 310, 39, 39}, "Z", "", {"Times New Roman", 33, false}},
        },
        {"Label4", "Label5"}};
    return layout;
}

inline const ScreenLayout &gameLayout()
{
    // The 15 Label1 cells are each 55 wide, but most start 32 apart (1, 33 and so on to 129, then
    // 165, 197, then 225 and so on to 449), so neighbours overlap. The step before index 5 is 36
    // and the step before index 7 is 28, unlike the rest. Frame1, spanning x 56 to 448 and y 64 to
    // 304 on the surface, covers most of the Label1 row and all of Label6, so overlaps are normal
    // in this table. Label8, inside Frame1, is the one self-sizing label.
    static const ScreenLayout layout{
        "",
        "終了",
        QSize(522, 344),
        {
            {"Label2", "", {16, 8, 12, 40}, "", "", {"ＭＳ Ｐ明朝", 40, false}},
            {"Label6", "", {166, 64, 190, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"JudgeMark", "", {4, 73, 48, 48}, "", "", {"ＭＳ Ｐ明朝", 40, true}},
            {"Label3", "", {72, 256, 38, 40}, "", "", {"ＭＳ Ｐ明朝", 40, false}},
            {"Label7", "", {256, 240, 265, 73}, "間違えを探しその文字をクリック！！", "", {"ＭＳ Ｐ明朝", 32, false}},
            {"Frame1", "", {56, 64, 393, 241}, "", "", {"", -1, false}},
            {"Label8",
             "Frame1",
             {32, 24, 334, 20},
             "速さを選びＳｔａｒｔボタンをクリックして下さい。",
             "",
             {"ＭＳ Ｐ明朝", 18, false}},
            {"Command2", "Frame1", {24, 184, 209, 33}, "Ｓｔａｒｔ", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Command1", "", {192, 264, 33, 33}, "", "メニューに戻る", {"", -1, false}},
            {"Label1[0]", "", {1, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[1]", "", {33, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[2]", "", {65, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[3]", "", {97, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[4]", "", {129, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[5]", "", {165, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[6]", "", {197, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[7]", "", {225, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[8]", "", {257, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[9]", "", {289, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[10]", "", {321, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[11]", "", {353, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[12]", "", {385, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[13]", "", {417, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label1[14]", "", {449, 168, 55, 66}, "", "", {"ＭＳ Ｐ明朝", 66, true}},
            {"Label5[0]", "", {16, 264, 81, 41}, "残り", "", {"ＭＳ Ｐ明朝", 30, false}},
            {"Label5[1]", "", {128, 264, 49, 41}, "秒", "", {"ＭＳ Ｐ明朝", 30, false}},
            {"Option1[0]", "Frame1", {48, 56, 169, 25}, "  高　速（３秒）", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Option1[1]", "Frame1", {48, 96, 169, 25}, "　中　速（５秒）", "", {"ＭＳ Ｐ明朝", 22, true}},
            {"Option1[2]", "Frame1", {48, 144, 169, 25}, "　低　速（８秒）", "", {"ＭＳ Ｐ明朝", 22, true}},
        },
        {"Label8"}};
    return layout;
}

// The rectangle the table gives the named control of a screen; a null one
// when the table has no such control.
inline QRect layoutRect(const ScreenLayout &layout, const QString &name)
{
    // A linear search in writing order. Names are matched as whole strings, so an element of a
    // control array is asked for with its index, as "Option1[3]". If a name were listed twice, the
    // first row would win.
    for (const ControlLayout &control : layout.controls)
        if (control.name == name)
            return control.rect;
    // A default QRect is null (isNull() is true), which a caller can test. QString comparison is
    // case-sensitive, so "label2" finds nothing.
    return {};
}

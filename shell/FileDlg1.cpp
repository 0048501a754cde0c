/*
 * Runs the opening menu. The mode panel (Frame5) comes first, and its start button swaps in the
 * lesson panel (Frame6) together with the return button. Clicked options write straight into
 * shared state: the mode goes into MenuMemory, and the lesson key and title go into the services'
 * LessonState. Command5_Click refuses until a lesson has been clicked and the navigator offers the
 * chosen mode; FTload then reads the lesson from Data/, and handOver asks the navigator to show
 * that mode. The sound player is set up in Form_Load and released on return or end.
 */
#include "shell/FileDlg1.h"

#include "audio/Mp3Player.h"
#include "shell/Alerts.h"
#include "shell/Controls.h"
#include "shell/Geometry.h"
#include "shell/LessonFile.h"
#include "shell/LessonState.h"
#include "shell/MenuTables.h"
#include "shell/Navigator.h"
#include "shell/Services.h"

#include <QButtonGroup>
#include <QDir>
#include <QFrame>
#include <QPushButton>

namespace {

// An option drawn as a button that stays pressed while it is chosen.
QPushButton *makeOptionButton(QWidget *parent, const QString &caption, const QRect &rect,
                              const QColor &colour, const QFont &font)
{
    auto *button = new QPushButton(caption, parent);
    button->setCheckable(true);
    button->setGeometry(rect);
    button->setFont(font);
    // Raised while free, sunk in and a shade darker while chosen, so the
    // choice is plain at a glance.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 2px outset %2; }"
                                         "QPushButton:checked { background-color: %3; border: 2px inset %4; }"
                                         "QPushButton:focus { outline: none; }")
                              .arg(colour.name(), colour.darker(140).name(), colour.darker(118).name(),
                                   colour.darker(190).name()));
    return button;
}

// Finds the caption by mode code rather than by index, and a code that no option carries gives an
// empty caption.
QString modeCaption(int modeCode)
{
    for (int i = 0; i < kModeOptionCount; ++i) {
        if (modeOption(i)->modeCode == modeCode)
            return modeOption(i)->caption;
    }
    return {};
}

} // namespace

FileDlg1::FileDlg1(Services &services, MenuMemory &memory)
    : FormWindow({QString(), QSize(7920, 6552), rgb(192, 255, 255), QStringLiteral(":/assets/menu_background.jpg"),
                  QStringLiteral("終了(&E)")}),
      services_(services), memory_(memory)
{
    setWindowIcon(QIcon(QStringLiteral(":/assets/app_icon.png")));
    QWidget *form = surface();

    Frame5 = makePanel(form, twipsRect(1080, 720, 5196, 5295), rgb(192, 255, 255));
    auto *modes = new QButtonGroup(this);
    // Each button's id is its option index, so idClicked hands the click handler the index that
    // modeOption and lessonOption take.
    for (int i = 0; i < kModeOptionCount; ++i) {
        const ModeOption mode = *modeOption(i);
        QPushButton *button = makeOptionButton(Frame5, mode.caption, twipsRect(720, mode.topTwips, 3855, 495),
                                               rgb(192, 192, 255), layoutFont(Face::PMincho, 18));
        modes->addButton(button, i);
        Option2.push_back(button);
    }
    connect(modes, &QButtonGroup::idClicked, this, [this](int index) { Option2_Click(index); });

    Command4 = new QPushButton(QStringLiteral("start"), Frame5);
    Command4->setGeometry(twipsRect(1320, 4560, 3012, 492));
    Command4->setFont(layoutFont(Face::PMincho, 24));
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    Frame6 = makePanel(form, twipsRect(720, 120, 6180, 6336), rgb(128, 255, 255));
    auto *lessons = new QButtonGroup(this);
    for (int i = 0; i < kLessonOptionCount; ++i) {
        // Lessons fill two columns, indexes 0 to 10 on the left and the rest on the right, one row
        // every 480 twips; index 13, for example, lands in row 2 of the right column, at top 360 +
        // 960 = 1320.
        const bool leftColumn = i <= 10;
        const int row = leftColumn ? i : i - 11;
        QPushButton *button = makeOptionButton(Frame6, lessonOption(i)->caption,
                                               twipsRect(leftColumn ? 240 : 3240, 360 + 480 * row, 2772, 372),
                                               rgb(255, 255, 0), layoutFont(Face::Default, 9));
        lessons->addButton(button, i);
        Option1.push_back(button);
    }
    connect(lessons, &QButtonGroup::idClicked, this, [this](int index) { Option1_Click(index); });

    Command5 = new QPushButton(QStringLiteral("Start"), Frame6);
    Command5->setGeometry(twipsRect(1920, 5640, 2412, 492));
    Command5->setFont(layoutFont(Face::PMincho, 16.2, true));
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    Command1 = makeReturnButton(form, twipsRect(7200, 5520, 495, 612));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // Only the mode panel shows at first; the lesson panel and the return button wait for
    // Command4_Click.
    Frame5->show();
    Frame6->hide();
    Command1->hide();
    Form_Load();
}

void FileDlg1::Form_Load()
{
    services_.player.vbmp3_init();
    InitPaths(services_.lesson, services_.appDir);
    // Cleared here, so Command5_Click keeps asking for a lesson until an option is clicked.
    lessonChosenSinceLoad_ = false;
}

void FileDlg1::Option2_Click(int index)
{
    // An index with no mode option leaves the remembered mode as it was.
    if (const auto mode = modeOption(index))
        memory_.SelectedMode = mode->modeCode;
}

void FileDlg1::Command4_Click()
{
    Frame6->show();
    Frame5->hide();
    Command1->show();
}

void FileDlg1::Option1_Click(int index)
{
    const auto lesson = lessonOption(index);
    if (!lesson)
        return;
    services_.lesson.LessonKey = lesson->key;
    services_.lesson.LessonTitle = lesson->title;
    lessonChosenSinceLoad_ = true;
}

void FileDlg1::Command5_Click()
{
    if (!lessonChosenSinceLoad_) {
        // No lesson named since the menu opened: ask for one and wait.
        services_.alerts.message(QStringLiteral("レッスンを選んでから Start をクリックして下さい。"));
        return;
    }
    // When no mode was clicked, the practice mode is opened.
    const int mode = modeToOpen();
    if (!services_.nav.hasMode(mode)) {
        services_.alerts.message(QStringLiteral("「%1」はまだ準備中です。\r別の練習を選んで下さい。")
                                     .arg(modeCaption(mode)));
        return;
    }
    // The lesson panel stays hidden while loading, and FTload shows it again if the load fails.
    Frame6->hide();
    FTload();
}

void FileDlg1::Command1_Click()
{
    Frame5->show();
    Frame6->hide();
    Command1->hide();
    services_.player.vbmp3_free();
}

void FileDlg1::End_Click()
{
    services_.player.vbmp3_free();
    services_.nav.quit();
}

int FileDlg1::modeToOpen() const
{
    return memory_.SelectedMode.value_or(ModeCode::Practice);
}

void FileDlg1::FTload()
{
    // The current folder is set to the program folder again before reading, as InitPaths does.
    QDir::setCurrent(services_.appDir);
    const auto error = loadLesson(services_.lesson, services_.appDir + QStringLiteral("/Data/"));
    // On an error the lesson panel returns and the learner is asked to choose another lesson;
    // nothing is handed over.
    if (error) {
        Frame6->show();
        services_.alerts.message(error->message() + QStringLiteral("\rレッスンを選び直して下さい。"));
        return;
    }
    handOver();
}

void FileDlg1::handOver()
{
    // Uses the same mode that Command5_Click checked with hasMode.
    services_.nav.showMode(modeToOpen());
}

/*
 * Builds and drives the menu screen as two panels on one form. The mode panel, shown first, holds
 * the mode buttons and a start button that swaps it for the lesson panel. The lesson panel holds
 * the lesson buttons, Start, and a return button back to the modes. A mode click is stored in
 * MenuMemory and a lesson click in the shared lesson state. Start checks that a lesson was clicked
 * and that the mode has a screen, loads the lesson file, then asks the navigator for the mode's
 * screen; startLesson lets a menu addition skip the file and hand over its own words.
 */
#include "screens/FileDlg1.h"

#include "audio/Mp3Player.h"
#include "frame/Alerts.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "core/LessonFile.h"
#include "core/LessonState.h"
#include "core/MenuTables.h"
#include "core/Navigator.h"
#include "screens/Leaving.h"
#include "screens/ScreensLog.h"
#include "screens/Services.h"

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>
#include <functional>

namespace {

// An option drawn as a button that stays pressed while it is chosen: raised
// while free, sunk in and a shade darker while chosen, so the choice is plain
// at a glance. Painted here rather than by a style sheet, which the toolkit
// would parse and apply for each of the menu's 27 options as it starts.
class OptionButton final : public QPushButton {
public:
    OptionButton(const QString &caption, QColor colour, QWidget *parent) : QPushButton(caption, parent), colour_(colour)
    {
        // Checkable, so the exclusive button group it joins keeps one option chosen, and isChecked
        // selects the sunk look.
        setCheckable(true);
    }

    // The tooltip is asked for each time it is about to show, so it always
    // says what is known at that moment; an empty text shows none.
    std::function<QString()> toolTipText;

protected:
    bool event(QEvent *event) override
    {
        // Without a provider the button handles tooltips as any push button does.
        if (event->type() == QEvent::ToolTip && toolTipText) {
            const QString text = toolTipText();
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, this);
            // The event counts as handled, so the base class shows no tooltip of its own on top.
            return true;
        }
        return QPushButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool sunk = isChecked();
        painter.fillRect(rect(), sunk ? colour_.darker(118) : colour_);
        // A 2-pixel bevel: light top and left edges on a raised button, the
        // same edges dark on a sunk one, the corners mitred.
        const QColor edge = sunk ? colour_.darker(190) : colour_.darker(140);
        const QColor topLeft = sunk ? edge : edge.lighter();
        const QColor bottomRight = sunk ? edge.lighter() : edge;
        const int w = width(), h = height(), b = 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(topLeft);
        // Top edge and left edge as one shape whose inner corners sit b pixels in; the diagonal
        // cuts at the top-right and bottom-left corners give the mitre.
        painter.drawPolygon(
            QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w - b, b), QPoint(b, b), QPoint(b, h - b), QPoint(0, h)}));
        painter.setBrush(bottomRight);
        // The rest of the ring: right edge and bottom edge, meeting the first shape along the same
        // diagonals.
        painter.drawPolygon(QPolygon(
            {QPoint(w, 0), QPoint(w, h), QPoint(0, h), QPoint(b, h - b), QPoint(w - b, h - b), QPoint(w - b, b)}));
        // The caption goes inside the bevel and is drawn with the enabled flag set, whatever the
        // button's own state.
        style()->drawItemText(&painter, rect().adjusted(b, b, -b, -b), Qt::AlignCenter, palette(), true, text(),
                              QPalette::ButtonText);
    }

private:
    QColor colour_;
};

OptionButton *makeOptionButton(QWidget *parent, const QString &caption, const QRect &rect, const QColor &colour,
                               const QFont &font)
{
    auto *button = new OptionButton(caption, colour, parent);
    button->setGeometry(rect);
    button->setFont(font);
    return button;
}

// Linear search of the mode table; a code that no option carries gives an empty caption.
QString modeCaption(int modeCode)
{
    for (int i = 0; i < kModeOptionCount; ++i) {
        if (modeOption(i)->modeCode == modeCode)
            return modeOption(i)->caption;
    }
    return {};
}

}  // namespace

FileDlg1::FileDlg1(Services &services, MenuMemory &memory, std::vector<MenuAddition *> additions)
    : FormWindow({QString(), QSize(7920, 6552), rgb(192, 255, 255), QStringLiteral(":/assets/menu_background.jpg"),
                  QStringLiteral("終了(&E)")}),
      services_(services),
      memory_(memory),
      additions_(std::move(additions))
{
    QWidget *form = surface();

    Frame5 = makePanel(form, twipsRect(1080, 720, 5196, 5295), rgb(192, 255, 255));
    auto *modes = new QButtonGroup(this);
    for (int i = 0; i < kModeOptionCount; ++i) {
        const ModeOption mode = *modeOption(i);
        // All mode buttons share left, size, colour and font; only each option's topTwips stacks
        // them.
        QPushButton *button = makeOptionButton(Frame5, mode.caption, twipsRect(720, mode.topTwips, 3855, 495),
                                               rgb(192, 192, 255), layoutFont(Face::PMincho, 18));
        // The id is the index into the mode table, which Option2_Click receives back.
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
        // Lessons 0 to 10 fill the left column and the rest the right. For example, i = 13 is
        // right-column row 2, top 360 + 480 × 2 = 1320.
        const bool leftColumn = i <= 10;
        const int row = leftColumn ? i : i - 11;
        OptionButton *button = makeOptionButton(Frame6, lessonOption(i)->caption,
                                                twipsRect(leftColumn ? 240 : 3240, 360 + 480 * row, 2772, 372),
                                                rgb(255, 255, 0), layoutFont(Face::Default, 9));
        // Asked at each hover, so the text follows whatever mode modeToOpen gives at that moment.
        button->toolTipText = [this, i] { return lessonToolTip(i); };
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

    // The opening state: modes visible, lessons and the return button hidden.
    Frame5->show();
    Frame6->hide();
    Command1->hide();
    for (MenuAddition *addition : additions_)
        addition->addMenu(*menuBar(), *this);
    // Runs last, once every widget exists.
    Form_Load();
}

void FileDlg1::Form_Load()
{
    services_.player.vbmp3_init();
    InitPaths(services_.lesson, services_.appDir);
    // Cleared at each load, so a lesson must be clicked on this visit even though LessonKey may
    // still hold an earlier one.
    lessonChosenSinceLoad_ = false;
}

void FileDlg1::Option2_Click(int index)
{
    // An index outside the table gives no option and changes nothing.
    if (const auto mode = modeOption(index))
        memory_.SelectedMode = mode->modeCode;
}

void FileDlg1::Command4_Click()
{
    // No mode click is needed first; modeToOpen then falls back to Practice.
    Frame6->show();
    Frame5->hide();
    Command1->show();
}

void FileDlg1::Option1_Click(int index)
{
    const auto lesson = lessonOption(index);
    // An index outside the lesson table is ignored and leaves the flag unset.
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
    // The mode is checked before any file is read, so an unbuilt mode costs no load and the lesson
    // panel stays up.
    if (!modeIsBuilt(modeToOpen()))
        return;
    // Hidden before loading; FTload shows it again when the load fails.
    Frame6->hide();
    FTload();
}

bool FileDlg1::modeIsBuilt(int mode)
{
    if (services_.nav.hasMode(mode))
        return true;
    services_.alerts.message(
        QStringLiteral("「%1」はまだ準備中です。\r別の練習を選んで下さい。").arg(modeCaption(mode)));
    return false;
}

bool FileDlg1::startLesson(const QString &key, const QString &title, std::vector<WordEntry> words,
                           const QStringList &ownSoundDirs, std::optional<int> mode)
{
    // A mode passed in overrides the menu's choice.
    const int opened = mode.value_or(modeToOpen());
    if (!modeIsBuilt(opened))
        return false;
    // On refusal nothing has been hidden, so the menu stays as it was.
    if (!takeLesson(services_.lesson, key, title, std::move(words), ownSoundDirs)) {
        services_.alerts.message(QStringLiteral("この単語リストは使えません。\r単語は１語から６０語までです。"));
        return false;
    }
    Frame5->hide();
    Frame6->hide();
    // No FTload here: the words came from the caller, not from a lesson file.
    handOver(opened);
    return true;
}

QString FileDlg1::lessonToolTip(int index) const
{
    const auto lesson = lessonOption(index);
    // An unknown index gives an empty text, which shows no tooltip.
    return lesson ? lessonToolTip(lesson->key) : QString();
}

QString FileDlg1::lessonToolTip(const QString &key) const
{
    QStringList lines;
    // Lines come in the additions' order; with no additions, or none with a line, the result is
    // empty.
    for (const MenuAddition *addition : additions_) {
        const QString line = addition->lessonToolTip(key, modeToOpen());
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void FileDlg1::Command1_Click()
{
    Frame5->show();
    Frame6->hide();
    Command1->hide();
    // Releases the player that Form_Load initialised.
    services_.player.vbmp3_free();
}

void FileDlg1::End_Click()
{
    // Nothing to report, since the menu holds no run.
    leaveScreen(services_, endingBy(), LeaveReport::Nothing);
}

int FileDlg1::modeToOpen() const
{
    // Practice when no mode has been clicked in this run. For example, Test with Listening set
    // opens Listen; Test without it stays Test.
    const int mode = memory_.SelectedMode.value_or(ModeCode::Practice);
    // The word test by ear is a mode of its own for the record and the
    // screens, chosen by the word test and 聞き取り together.
    return mode == ModeCode::Test && services_.lesson.Listening ? ModeCode::Listen : mode;
}

void FileDlg1::FTload()
{
    // The current directory becomes the program's directory before the load.
    QDir::setCurrent(services_.appDir);
    const auto error = loadLesson(services_.lesson, services_.appDir + QStringLiteral("/Data/"));
    if (error) {
        // The learner is told in a message box; the log keeps which lesson
        // and why for whoever looks after the computer.
        qCWarning(lcScreens).noquote() << "lesson" << services_.lesson.LessonKey
                                       << "cannot be opened:" << error->message();
        // Only the lesson panel comes back, so the learner can pick another lesson under the same
        // mode.
        Frame6->show();
        services_.alerts.message(error->message() + QStringLiteral("\rレッスンを選び直して下さい。"));
        return;
    }
    handOver(modeToOpen());
}

void FileDlg1::handOver(int mode)
{
    // Every path into an exercise ends here.
    services_.nav.showMode(mode);
}

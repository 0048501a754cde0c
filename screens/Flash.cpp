#include "screens/Flash.h"

#include "audio/Mp3Player.h"
#include "screens/Cues.h"
#include "screens/Leaving.h"
#include "screens/FlashRules.h"
#include "screens/StartPanel.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "core/Random.h"
#include "screens/Services.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

struct Speed {
    const char16_t *caption;
    int topTwips;
    int widthTwips;
    double points;
};
constexpr std::array<Speed, FlashRules::kSpeedOptions> kSpeeds{{
    {u"　高　速（2秒）", 960, 2535, 17.4},
    {u"　中　速（３秒）", 1560, 2532, 17.4},
    {u"　低　速（５秒）", 2160, 2532, 16.8},
}};

// Where the two card labels stand. The meaning sizes itself to its text from
// its top-left corner; the word keeps its width and grows downwards.
constexpr QRect kMeaningRect = twipsRect(240, 120, 270, 900);
constexpr QRect kWordRect = twipsRect(240, 2280, 8400, 1992);

// The smallest size a card's text is brought down to when it would run past
// the window.
constexpr int kSmallestPixels = 8;

}  // namespace

Flash::Flash(Services &services)
    : FormWindow({QStringLiteral("フラッシュ"), QSize(8832, 5460), rgb(192, 255, 192),
                  QStringLiteral(":/assets/flash_background.jpg"), QStringLiteral("終了")}),
      services_(services)
{
    QWidget *form = surface();

    // Labels first: they lie on the form surface below the buttons and the
    // start panel.
    meaningFont_ = layoutFont(Face::PMincho, 45);
    Label3 = makeLabel(form, QString(), kMeaningRect, rgb(0, 0, 255), meaningFont_);
    Label3->hide();

    wordFont_ = layoutFont(Face::PMincho, 99.6, true);
    Label1 = makeLabel(form, QString(), kWordRect, rgb(255, 0, 0), wordFont_);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->hide();

    Command2 = makeReturnButton(form, twipsRect(8160, 4800, 495, 495));
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    StartPanelLook look{twipsRect(1920, 960, 5892, 3612), twipsRect(480, 360, 5088, 276),
                        layoutFont(Face::PMincho, 13.8),  {},
                        FlashRules::kDefaultSpeed,        QStringLiteral("Ｓｔａｒｔ"),
                        twipsRect(1320, 2760, 3132, 492), layoutFont(Face::PMincho, 16.8, true)};
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        look.options[i] = {QString::fromUtf16(kSpeeds[i].caption),
                           twipsRect(1680, kSpeeds[i].topTwips, kSpeeds[i].widthTwips, 372),
                           layoutFont(Face::PMincho, kSpeeds[i].points, true)};
    startPanel_ = makeStartPanel(
        form, look, [this](int index) { Option1_Click(index); }, [this] { Command1_Click(); });
    Frame1 = startPanel_.frame;
    Label2 = startPanel_.instruction;
    Option1 = startPanel_.options;
    Command1 = startPanel_.start;

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    Form_Load();
}

void Flash::Form_Load()
{
    Timer1->setInterval(FlashRules::intervalFor(FlashRules::kDefaultSpeed));
    ShuffleWords(services_.lesson, services_.random);
    CardIndex = 1;
}

void Flash::Option1_Click(int index)
{
    const int interval = FlashRules::intervalFor(index);
    if (interval > 0)
        Timer1->setInterval(interval);
}

void Flash::Command1_Click()
{
    // A lesson without words has no card to show: the run is over before
    // it starts, and ends as a finished run does, keeping the player.
    if (stage_ == TimedStage::Setup && services_.lesson.WordCount < 1) {
        stage_ = TimedStage::Finished;
        services_.nav.showMenu();
        return;
    }
    if (!startTimedRun(stage_, startPanel_, services_, ModeCode::Flash, {Label1, Label3}))
        return;
    ShowCard();
}

void Flash::ShowCard()
{
    LessonState &lesson = services_.lesson;
    const WordEntry entry = lesson.Words(CardIndex);

    // Each size is chosen before its text, so the label takes both at once.
    meaningFont_ = layoutFont(Face::PMincho, FlashRules::meaningFontSize(FlashRules::characterCount(entry.Meaning)));
    setMeaningText(entry.Meaning);
    wordFont_ = layoutFont(Face::PMincho, FlashRules::wordFontSize(FlashRules::characterCount(entry.Spelling)), true);
    setWordText(entry.Spelling);

    lesson.SoundFile = wordSoundPath(lesson, entry.Spelling);
    PlaySound(services_.player, lesson);
    services_.runLog.answered(entry.Spelling, RunLog::Answer::Seen);
    // Started once; later cards keep the running timer's rhythm.
    if (!Timer1->isActive())
        Timer1->start();
}

void Flash::Timer1_Timer()
{
    if (stage_ != TimedStage::Running)
        return;
    ++CardIndex;
    if (CardIndex > services_.lesson.WordCount) {
        // The run is over by itself: back to the menu, the player kept.
        Timer1->stop();
        stage_ = TimedStage::Finished;
        services_.runLog.runFinished(std::nullopt);
        services_.nav.showMenu();
        return;
    }
    setWordText(QString());
    ShowCard();
}

void Flash::Command2_Click()
{
    leaveScreen(services_, RunLog::Leave::Return);
}

void Flash::end_Click()
{
    leaveScreen(services_, endingBy());
}

void Flash::setMeaningText(const QString &text)
{
    // The card's size from the table; smaller only when the meaning would
    // otherwise run past the window's right edge.
    const int room = surface()->width() - kMeaningRect.left();
    QFont font = meaningFont_;
    Label3->setFont(font);
    Label3->setText(text);
    while (Label3->sizeHint().width() > room && font.pixelSize() > kSmallestPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        Label3->setFont(font);
    }
    Label3->adjustSize();
}

void Flash::setWordText(const QString &text)
{
    // The word wraps between words inside its fixed width and grows
    // downwards. The size from the table is brought down only when one word
    // is wider than the label or the lines would run past the window's
    // bottom edge.
    const int width = kWordRect.width();
    const int room = surface()->height() - kWordRect.top();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto fits = [&](const QFont &font) {
        const QFontMetrics metrics(font);
        const bool narrow = std::all_of(words.cbegin(), words.cend(),
                                        [&](const QString &word) { return metrics.horizontalAdvance(word) <= width; });
        return narrow && Label1->heightForWidth(width) <= room;
    };

    QFont font = wordFont_;
    Label1->setFont(font);
    Label1->setText(text);
    while (!fits(font) && font.pixelSize() > kSmallestPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        Label1->setFont(font);
    }
    Label1->setGeometry(kWordRect.left(), kWordRect.top(), width, Label1->heightForWidth(width));
}

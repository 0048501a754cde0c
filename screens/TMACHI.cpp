#include "screens/TMACHI.h"

#include "audio/Mp3Player.h"
#include "screens/Cues.h"
#include "screens/Leaving.h"
#include "screens/GameRules.h"
#include "screens/StartPanel.h"
#include "screens/Verdict.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "core/NumberText.h"
#include "core/Random.h"
#include "screens/Services.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

struct Speed {
    const char16_t *caption;
    int seconds;
    int topTwips;
};
constexpr std::array<Speed, 3> kSpeeds{{
    {u"  高\u3000速（３秒）", 3, 840},
    {u"\u3000中\u3000速（５秒）", 5, 1440},
    {u"\u3000低\u3000速（８秒）", 8, 2160},
}};
constexpr int kDefaultSpeed = 1;

constexpr int kLetterTopTwips = 2520;
constexpr double kLetterPoints = 49.8;

// Where the correct spelling starts; it grows to the right from here.
constexpr QRect kAnswerRect = twipsRect(2496, 960, 2844, 996);

// The right/wrong mark stands left of the answer, level with it, in the
// strip between the window's edge and the start panel's place that no
// control uses; the answer keeps clear of it, however long.
constexpr QRect kMarkRect(4, 73, 48, 48);
constexpr int kMarkClearance = 4;
constexpr double kMarkPoints = 30;

QColor darkBlue()
{
    return rgb(0, 0, 192);
}

// A letter label draws its character from a pen position of its own, so the
// ink lands exactly where the word's layout puts it; the label itself covers
// the letter's click box. Every letter, the planted one too, is drawn the
// same way: the label's face, size and colour, on the baseline at the
// font's ascent below the label's top.
class LetterLabel final : public QLabel {
public:
    using QLabel::QLabel;

    void setPen(int x)
    {
        if (pen_ == x)
            return;
        pen_ = x;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(QPoint(pen_, fontMetrics().ascent()), text());
    }

private:
    int pen_ = 0;
};

}  // namespace

TMACHI::TMACHI(Services &services)
    : FormWindow({QString(), QSize(7836, 5160), rgb(192, 255, 255), QStringLiteral(":/assets/game_background.jpg"),
                  QStringLiteral("終了")}),
      services_(services)
{
    QWidget *form = surface();
    const QColor windowText = palette().color(QPalette::WindowText);

    // Labels first: they lie on the form surface below the picture button
    // and the start panel.
    Label2 = makeLabel(form, QString(), twipsRect(240, 120, 180, 600), windowText, layoutFont(Face::PMincho, 30));

    Label6 = makeLabel(form, QString(), kAnswerRect, rgb(255, 255, 0), layoutFont(Face::PMincho, kLetterPoints, true));
    Label6->setAlignment(Qt::AlignCenter);
    Label6->hide();

    JudgeMark = makeLabel(form, QString(), kMarkRect, darkBlue(), layoutFont(Face::PMincho, kMarkPoints, true));
    JudgeMark->setAlignment(Qt::AlignCenter);
    fillBackground(JudgeMark, rgb(255, 255, 255));
    JudgeMark->hide();

    Label1.reserve(GameRules::kLetterLabels);
    for (int i = 0; i < GameRules::kLetterLabels; ++i) {
        auto *label = new LetterLabel(form);
        label->setGeometry(twipsRect(GameRules::letterLeftTwips(i), kLetterTopTwips, 828, 996));
        label->setFont(layoutFont(Face::PMincho, kLetterPoints, true));
        QPalette letterPalette = label->palette();
        letterPalette.setColor(QPalette::WindowText, darkBlue());
        label->setPalette(letterPalette);
        label->setTextFormat(Qt::PlainText);
        label->hide();
        // A click is taken by the screen, which decides by the pointer which
        // letter it was meant for.
        label->installEventFilter(this);
        Label1.push_back(label);
    }

    Label3 = makeLabel(form, QString(), twipsRect(1080, 3840, 570, 600), windowText, layoutFont(Face::PMincho, 30));
    Label3->hide();

    Label5.push_back(makeLabel(form, QStringLiteral("残り"), twipsRect(240, 3960, 1215, 615), darkBlue(),
                               layoutFont(Face::PMincho, 22.8)));
    Label5.push_back(makeLabel(form, QStringLiteral("秒"), twipsRect(1920, 3960, 735, 615), darkBlue(),
                               layoutFont(Face::PMincho, 22.8)));
    for (QLabel *label : Label5) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
    }

    Label7 = makeLabel(form, QStringLiteral("間違えを探しその文字をクリック！！"), twipsRect(3840, 3600, 3972, 1092),
                       rgb(255, 0, 0), layoutFont(Face::PMincho, 24));
    Label7->setWordWrap(true);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label7->hide();

    // The start panel lies above the labels.
    const QFont optionFont = layoutFont(Face::PMincho, 16.8, true);
    StartPanelLook look{twipsRect(840, 960, 5892, 3612),
                        twipsRect(480, 360, 5088, 276),
                        layoutFont(Face::PMincho, 13.8),
                        {},
                        kDefaultSpeed,
                        QStringLiteral("Ｓｔａｒｔ"),
                        twipsRect(360, 2760, 3132, 492),
                        optionFont};
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        look.options[i] = {QString::fromUtf16(kSpeeds[i].caption), twipsRect(720, kSpeeds[i].topTwips, 2532, 372),
                           optionFont};
    startPanel_ = makeStartPanel(
        form, look, [this](int index) { Option1_Click(index); }, [this] { Command2_Click(); });
    Frame1 = startPanel_.frame;
    Label8 = startPanel_.instruction;
    Option1 = startPanel_.options;
    Command2 = startPanel_.start;

    // The picture button stands inside the start panel's area and stays in
    // sight above it: the way back to the menu is there in every state. It
    // lies over the right end of Start, which keeps that part while the panel
    // shows.
    Command1 = makeReturnButton(form, twipsRect(2880, 3960, 495, 495));
    Command1->raise();
    giveWayToStart(Command1, startPanel_);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    Form_Load();
}

void TMACHI::Form_Load()
{
    SecondsPerQuestion = kSpeeds[kDefaultSpeed].seconds;
    QuestionIndex = 0;
    Revealed = 0;
    CorrectCount = 0;
    Letters = QStringList(kMinLetterSlots);
    ShuffleWords(services_.lesson, services_.random);
    WordsAsked = static_cast<qint16>(services_.lesson.WordCount);
}

void TMACHI::Option1_Click(int index)
{
    if (index < 0 || index >= static_cast<int>(kSpeeds.size()))
        return;
    SecondsPerQuestion = kSpeeds[static_cast<std::size_t>(index)].seconds;
}

void TMACHI::Command2_Click()
{
    if (!startTimedRun(stage_, startPanel_, services_, ModeCode::Game, {Label3, Label7, Label5[0], Label5[1]}))
        return;
    SecondsLeft = SecondsPerQuestion;
    NextWord();
}

void TMACHI::NextWord()
{
    const LessonState &lesson = services_.lesson;
    ++QuestionIndex;
    Revealed = 0;
    // Words the labels cannot hold are passed over in one go and not counted.
    while (QuestionIndex <= lesson.WordCount && !GameRules::fitsLetterLabels(lesson.Words(QuestionIndex).Spelling)) {
        --WordsAsked;
        ++QuestionIndex;
    }
    ShowWord();
}

void TMACHI::ShowWord()
{
    LessonState &lesson = services_.lesson;
    const bool done = QuestionIndex > lesson.WordCount;
    const QString spelling = done ? QString() : lesson.Words(QuestionIndex).Spelling;
    const int length = static_cast<int>(spelling.size());

    for (int i = 0; i < GameRules::kLetterLabels; ++i) {
        Label1[i]->clear();
        Label1[i]->setVisible(i < length);
    }
    Letters = QStringList(kMinLetterSlots);
    Answered = 0;
    Label3->clear();
    SecondsLeft = SecondsPerQuestion;

    if (done) {
        // Stopped before the box opens: no tick reaches the screen while it
        // is up, and the verdict is given once.
        Timer1->stop();
        stage_ = TimedStage::Finished;
        ShowVerdict(CorrectCount, WordsAsked, services_);
        return;
    }

    Letters = letterSlots(spelling);
    lesson.SoundFile = wordSoundPath(lesson, spelling);
    PlaySound(services_.player, lesson);
    if (!Timer1->isActive())
        Timer1->start();
    Label3->setText(numberText(SecondsLeft));
    Label3->adjustSize();

    const float positionDraw = services_.random.next();
    const float letterDraw = services_.random.next();
    const GameRules::Planting planting = GameRules::plantMistake(spelling, positionDraw, letterDraw);
    MistakePos = planting.position;
    if (MistakePos >= 1)
        Letters[MistakePos] = planting.letter;

    Label2->setText(lesson.Words(QuestionIndex).Meaning);
    Label2->adjustSize();

    for (int i = 0; i < length; ++i)
        Label1[i]->setText(Letters[i + 1]);
    placeLetters(length);
}

void TMACHI::placeLetters(int length)
{
    // One run from where the first label stands, with the same gap between
    // the ink of every two neighbours, inside the window.
    QVector<GameRules::Ink> inks;
    inks.reserve(length);
    for (int i = 0; i < length; ++i)
        inks.push_back(inkOf(Letters[i + 1]));
    const int runLeft = twipsToPixels(GameRules::letterLeftTwips(0));
    const QVector<GameRules::LetterPlace> places = GameRules::layOutWord(inks, runLeft, surface()->width() - runLeft);
    const int top = twipsToPixels(kLetterTopTwips);
    for (int i = 0; i < places.size(); ++i) {
        const GameRules::LetterPlace &place = places[i];
        auto *label = static_cast<LetterLabel *>(Label1[i]);
        label->setGeometry(place.boxLeft, top, place.boxWidth, label->fontMetrics().height());
        label->setPen(place.pen - place.boxLeft);
    }
}

GameRules::Ink TMACHI::inkOf(const QString &character)
{
    const auto known = inks_.constFind(character);
    if (known != inks_.constEnd())
        return *known;

    // The character is drawn as the labels draw it and its ink found pixel
    // by pixel: the columns any part of the glyph covers.
    const QFont font = Label1[0]->font();
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(character);
    const int margin = metrics.height();
    QImage image(advance + 2 * margin, metrics.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(margin, margin + metrics.ascent()), character);
    }
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    // A blank keeps the room it takes in text.
    const GameRules::Ink ink =
        first < 0 ? GameRules::Ink{0, advance} : GameRules::Ink{first - margin, last - first + 1};
    inks_.insert(character, ink);
    return ink;
}

void TMACHI::Label1_Click(int index)
{
    // Only a letter on screen while a word is up can be clicked, and only
    // until the answer is shown: after that a click earns nothing and
    // sounds nothing, and the letters stay.
    if (stage_ != TimedStage::Running || Revealed != 0 || index < 0 || index >= Label1.size()
        || Label1[index]->isHidden())
        return;
    ClickedIndex = index;
    JudgeClick();
}

void TMACHI::JudgeClick()
{
    hideLetters();
    if (Answered != 0)
        return;
    LessonState &lesson = services_.lesson;
    const bool right = ClickedIndex == MistakePos - 1;
    PlayCue(right ? Cue::Right : Cue::Wrong, services_.player, services_.alerts, lesson);
    Answered = 1;
    services_.runLog.answered(lesson.Words(QuestionIndex).Spelling,
                              right ? RunLog::Answer::Right : RunLog::Answer::Wrong);
    showAnswer(lesson.Words(QuestionIndex).Spelling, right);
    if (right) {
        ++CorrectCount;
        SecondsLeft = GameRules::kRightAnswerTicks;
    } else {
        SecondsLeft = GameRules::kWrongAnswerTicks;
    }
}

void TMACHI::Timer1_Timer()
{
    if (stage_ != TimedStage::Running)
        return;
    --SecondsLeft;
    Label3->setText(numberText(SecondsLeft));
    Label3->adjustSize();
    if (SecondsLeft >= 1)
        return;
    if (Revealed == 0 && Answered == 0) {
        // Time ran out before any click was judged: a wrong answer.
        services_.runLog.answered(services_.lesson.Words(QuestionIndex).Spelling, RunLog::Answer::Wrong);
        RevealWord();
        Revealed = 1;
    } else {
        hideAnswer();
        hideLetters();
        NextWord();
    }
}

void TMACHI::RevealWord()
{
    LessonState &lesson = services_.lesson;
    const QString spelling = lesson.Words(QuestionIndex).Spelling;
    lesson.SoundFile = wordSoundPath(lesson, spelling);
    PlaySound(services_.player, lesson);
    showAnswer(spelling, false);
    SecondsLeft = GameRules::kRevealTicks;
}

void TMACHI::Command1_Click()
{
    leaveScreen(services_, RunLog::Leave::Return);
}

void TMACHI::end_Click()
{
    leaveScreen(services_, endingBy());
}

void TMACHI::hideLetters()
{
    for (QLabel *label : Label1)
        label->hide();
}

void TMACHI::showAnswer(const QString &spelling, bool right)
{
    // The mark tells right from wrong without sound: 〇 for a right click,
    // × for a wrong one or for the time running out.
    JudgeMark->setText(right ? QStringLiteral("\u3007") : QStringLiteral("\u00D7"));
    QPalette markPalette = JudgeMark->palette();
    markPalette.setColor(QPalette::WindowText, right ? rgb(255, 0, 0) : darkBlue());
    JudgeMark->setPalette(markPalette);
    JudgeMark->show();

    // The spelling grows to the right from its place; a long one moves left
    // as far as it must to stay inside the window, up to the mark, and only
    // one wider than that room is drawn smaller.
    const int start = kMarkRect.right() + 1 + kMarkClearance;
    const int room = surface()->width() - start;
    QFont font = layoutFont(Face::PMincho, kLetterPoints, true);
    Label6->setFont(font);
    Label6->setText(spelling);
    while (Label6->sizeHint().width() > room && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
        Label6->setFont(font);
    }
    Label6->adjustSize();
    const int left = std::clamp(surface()->width() - Label6->width(), start, kAnswerRect.left());
    Label6->move(left, kAnswerRect.top());
    Label6->show();
}

void TMACHI::hideAnswer()
{
    Label6->hide();
    JudgeMark->hide();
}

int TMACHI::letterLabelAt(QPoint surfacePoint) const
{
    QVector<QRect> rects;
    rects.reserve(Label1.size());
    for (const QLabel *label : Label1)
        rects.push_back(label->isHidden() ? QRect() : label->geometry());
    return GameRules::labelAt(rects, surfacePoint);
}

bool TMACHI::eventFilter(QObject *watched, QEvent *event)
{
    const auto *label = qobject_cast<QLabel *>(watched);
    if (!label || !Label1.contains(label))
        return FormWindow::eventFilter(watched, event);

    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return FormWindow::eventFilter(watched, event);

    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return true;
    const int index = letterLabelAt(label->mapTo(surface(), mouse->position().toPoint()));
    if (type == QEvent::MouseButtonRelease) {
        // A click is a press and a release on the same letter.
        const int pressed = pressedLabel_;
        pressedLabel_ = -1;
        if (index >= 0 && index == pressed)
            Label1_Click(index);
    } else {
        pressedLabel_ = index;
    }
    return true;
}

/*
 * Runs the missing-letters quiz. The constructor lays out the labels, the 26 letter buttons, the
 * speed panel and a one-second timer, and Form_Load then picks the middle speed and shuffles the
 * lesson. Start (Command3_Click) hands the run to startTimedRun and opens the first question,
 * where NextQuestion masks one character, speaks the word and restarts the countdown. A clicked
 * button or a typed letter goes through Command1_Click to JudgeLetter, which judges once per
 * question and turns the time left into a three-tick pause. Each Timer1_Timer tick counts down,
 * and at zero NextQuestion follows, giving the verdict after the last word.
 */
#include "screens/TQuiz.h"

#include "audio/Mp3Player.h"
#include "screens/Cues.h"
#include "screens/Leaving.h"
#include "screens/QuizRules.h"
#include "screens/StartPanel.h"
#include "screens/Verdict.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "core/NumberText.h"
#include "core/Random.h"
#include "screens/Services.h"

#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

// Ticks between a judged press and the next question, whatever the speed.
constexpr int kPauseTicks = 3;

// One choice of the start panel: its caption, the countdown it sets in seconds, and the vertical
// position of its option inside the panel.
struct Speed {
    const char16_t *caption;
    int seconds;
    int topTwips;
};
// Indexed by the option's index, so Option1_Click(2) sets 5 seconds per question.
constexpr std::array<Speed, 3> kSpeeds{{
    {u"　高　速（２秒）", 2, 960},
    {u"　中　速（３秒）", 3, 1560},
    {u"　低　速（５秒）", 5, 2160},
}};
// The middle entry, so Form_Load starts at 3 seconds per question until an option is clicked.
constexpr int kDefaultSpeed = 1;

// Left of each letter button A..Z, row by row.
struct LetterRow {
    int topTwips;
    int first;  // index of the row's first letter
    std::array<int, 9> leftTwips;
    int count;
};
// The rows hold 9, 9 and 8 buttons, 26 in all. The third row's ninth left is never read because
// the loop stops at count. Button ids run on from first, so J is 9 and S is 18.
constexpr std::array<LetterRow, 3> kLetterRows{{
    {3012, 0, {936, 1692, 2460, 3228, 3996, 4776, 5532, 6300, 7068}, 9},  // A..I
    {3876, 9, {936, 1692, 2460, 3228, 3996, 4776, 5532, 6300, 7068}, 9},  // J..R
    {4656, 18, {1308, 2076, 2856, 3612, 4380, 5148, 5916, 6696, 0}, 8},   // S..Z
}};
// Every letter button is a square of this side.
constexpr int kLetterSideTwips = 588;

// Where the word label stands: it grows from this centre as its text grows.
constexpr QRect kWordLabelRect = twipsRect(3900, 1080, 600, 1200);

// Shown twice: along the bottom of the form and, in red, inside the start panel.
const QString kInstruction = QStringLiteral("□に当てはまるアルファベットをクリック！！");

}  // namespace

TQuiz::TQuiz(Services &services)
    : FormWindow({QStringLiteral("Quiz"), QSize(8604, 6528), rgb(255, 255, 128),
                  QStringLiteral(":/assets/quiz_background.jpg"), QStringLiteral("終了(&E)")}),
      services_(services)
{
    QWidget *form = surface();
    const QColor windowText = palette().color(QPalette::WindowText);

    // Labels first: they lie on the form surface below every button and frame.
    Label8 = makeLabel(form, kInstruction, twipsRect(4200, 5640, 3732, 852), rgb(0, 0, 192),
                       layoutFont(Face::Mincho, 16.2, true));
    Label8->setWordWrap(true);
    Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label4 = makeLabel(form, QStringLiteral("残り"), twipsRect(240, 5760, 888, 444), rgb(255, 255, 0),
                       layoutFont(Face::Mincho, 22.8));
    // Sized to its text before it is hidden. It is one of the three labels handed to startTimedRun
    // in Command3_Click.
    Label4->adjustSize();
    Label4->hide();

    // The countdown. setFittedText resizes it to each new number.
    Label3 = makeLabel(form, QString(), twipsRect(1320, 5760, 288, 516), rgb(255, 0, 0),
                       layoutFont(Face::Mincho, 25.8, true));

    Label6 = makeLabel(form, QStringLiteral("秒"), twipsRect(1920, 5760, 732, 492), rgb(255, 255, 0),
                       layoutFont(Face::Mincho, 24));
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label6->hide();

    Label2 = makeLabel(form, QString(), twipsRect(0, 240, 252, 492), windowText, layoutFont(Face::Mincho, 24.6));
    Label2->hide();

    Label1 = makeLabel(form, QString(), kWordLabelRect, rgb(0, 0, 255), layoutFont(Face::Mincho, 60));
    Label1->setAlignment(Qt::AlignCenter);
    // The first question replaces this with a size from QuizRules::wordFontSize.
    wordFont_ = Label1->font();

    // The group reports each button's id, which is its letter index 0..25, to Command1_Click.
    auto *letters = new QButtonGroup(this);
    Command1.resize(QuizRules::kLetterButtons);
    for (const LetterRow &row : kLetterRows) {
        for (int i = 0; i < row.count; ++i) {
            const int index = row.first + i;
            auto *button = new QPushButton(QuizRules::captionFor(index), form);
            button->setGeometry(twipsRect(row.leftTwips[static_cast<std::size_t>(i)], row.topTwips, kLetterSideTwips,
                                          kLetterSideTwips));
            button->setFont(layoutFont(Face::TimesNewRoman, 24.6));
            letters->addButton(button, index);
            Command1[index] = button;
        }
    }
    connect(letters, &QButtonGroup::idClicked, this, [this](int index) { Command1_Click(index); });

    Command2 = makeReturnButton(form, twipsRect(3120, 5760, 495, 495));
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // The start panel, made last so it lies above the letter buttons.
    StartPanelLook look{twipsRect(1200, 1920, 5892, 3612),
                        twipsRect(360, 360, 5088, 276),
                        layoutFont(Face::PMincho, 13.8),
                        {},
                        kDefaultSpeed,
                        QStringLiteral("Start"),
                        twipsRect(240, 2760, 3252, 492),
                        layoutFont(Face::Mincho, 24)};
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        look.options[i] = {QString::fromUtf16(kSpeeds[i].caption), twipsRect(360, kSpeeds[i].topTwips, 2652, 372),
                           layoutFont(Face::PMincho, 16.8, true)};
    // Option clicks arrive with their index and Start calls Command3_Click. The fields below refer
    // to the panel's own widgets.
    startPanel_ = makeStartPanel(
        form, look, [this](int index) { Option1_Click(index); }, [this] { Command3_Click(); });
    Frame1 = startPanel_.frame;
    Label5 = startPanel_.instruction;
    Option1 = startPanel_.options;
    Command3 = startPanel_.start;

    Label7 = makeLabel(Frame1, kInstruction, twipsRect(3240, 960, 2412, 2052), rgb(255, 0, 0),
                       layoutFont(Face::Mincho, 16.2, true));
    Label7->setWordWrap(true);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The red instruction's box reaches over the top right of Start, where
    // its text does not go: Start lies above it there and takes the click.
    Label7->stackUnder(Command3);

    Timer1 = new QTimer(this);
    // One tick a second. Both the countdown and the pause after a press are counted in these
    // ticks.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    Form_Load();
}

void TQuiz::Form_Load()
{
    SecondsPerQuestion = kSpeeds[kDefaultSpeed].seconds;
    QuestionIndex = 0;
    CorrectCount = 0;
    // The questions follow this shuffled order, one for each Words index from 1 to WordCount.
    ShuffleWords(services_.lesson, services_.random);
}

void TQuiz::Option1_Click(int index)
{
    // An index outside the speed table is ignored and the previous speed stays.
    if (index < 0 || index >= static_cast<int>(kSpeeds.size()))
        return;
    SecondsPerQuestion = kSpeeds[static_cast<std::size_t>(index)].seconds;
}

void TQuiz::Command3_Click()
{
    // When startTimedRun returns false, no countdown is set and no question opens.
    if (!startTimedRun(stage_, startPanel_, services_, ModeCode::Quiz, {Label2, Label4, Label6}))
        return;
    SecondsLeft = SecondsPerQuestion;
    NextQuestion();
}

void TQuiz::NextQuestion()
{
    LessonState &lesson = services_.lesson;

    // Every question starts unanswered, with a full countdown shown in Label3.
    PressedLetter.clear();
    HiddenLetter.clear();
    Letters = QStringList(kMinLetterSlots);
    Answered = 0;
    setWordText(QString());
    setFittedText(Label3, QString());
    SecondsLeft = SecondsPerQuestion;
    setFittedText(Label3, numberText(SecondsLeft));

    // QuestionIndex is 1-based, so the first call moves it from 0 to 1. With a lesson of no words,
    // the first call already gives the verdict.
    ++QuestionIndex;
    if (QuestionIndex > lesson.WordCount) {
        // Stopped before the box opens: no tick reaches the screen while it
        // is up, and the verdict is given once.
        Timer1->stop();
        stage_ = TimedStage::Finished;
        ShowVerdict(CorrectCount, lesson.WordCount, services_);
        return;
    }

    const WordEntry entry = lesson.Words(QuestionIndex);
    lesson.SoundFile = wordSoundPath(lesson, entry.Spelling);
    PlaySound(services_.player, lesson);
    // Started at the first question and left running through the pauses; only the end of the run
    // stops it.
    if (!Timer1->isActive())
        Timer1->start();

    Letters = letterSlots(entry.Spelling);
    const int hidePos = letterPosition(entry.Spelling, services_.random.next());
    // The word's characters sit from index 1, as the mid(1, …) below reads them. A position of 0
    // or less masks nothing, and HiddenLetter then stays empty.
    if (hidePos > 0) {
        HiddenLetter = Letters[hidePos];
        Letters[hidePos] = QStringLiteral("□");
    }
    setFittedText(Label2, entry.Meaning);

    // For a five-letter word with position 3 masked, slots 1..5 join into the word with its third
    // character shown as □.
    const QString maskedWord = Letters.mid(1, entry.Spelling.size()).join(QString());
    // The size depends only on the masked word's length. setWordText shrinks it further only if
    // the text is too wide.
    wordFont_ = layoutFont(Face::Mincho, QuizRules::wordFontSize(static_cast<int>(maskedWord.size())));
    setWordText(maskedWord);
}

void TQuiz::Command1_Click(int index)
{
    // Before Start (and after the verdict) no question is open to answer.
    if (stage_ != TimedStage::Running)
        return;
    // An index without a letter gives an empty string and is ignored.
    const QString letter = QuizRules::letterFor(index);
    if (letter.isEmpty())
        return;
    PressedLetter = letter;
    JudgeLetter();
}

void TQuiz::JudgeLetter()
{
    // Only the first press of a question is judged. Presses during the pause that follows are
    // dropped.
    if (Answered != 0)
        return;
    LessonState &lesson = services_.lesson;
    const bool right = QuizRules::isRightLetter(PressedLetter, HiddenLetter);
    PlayCue(right ? Cue::Right : Cue::Wrong, services_.player, services_.alerts, lesson);
    Answered = 1;
    services_.runLog.answered(lesson.Words(QuestionIndex).Spelling,
                              right ? RunLog::Answer::Right : RunLog::Answer::Wrong);
    if (right) {
        setWordText(QStringLiteral("GOOD !!"));
        ++CorrectCount;
    } else {
        setWordText(lesson.Words(QuestionIndex).Spelling);
    }
    // The time left is replaced by the pause. With 5 seconds per question and a press at 4 seconds
    // left, the next question comes three ticks later.
    SecondsLeft = kPauseTicks;
}

void TQuiz::Timer1_Timer()
{
    if (stage_ != TimedStage::Running)
        return;
    // At 3 seconds the ticks show 2, 1 and 0, and the tick that shows 0 opens the next question.
    --SecondsLeft;
    setFittedText(Label3, numberText(SecondsLeft));
    if (SecondsLeft < 1) {
        // Time ran out before any press was judged: a wrong answer.
        if (Answered == 0 && QuestionIndex <= services_.lesson.WordCount)
            services_.runLog.answered(services_.lesson.Words(QuestionIndex).Spelling, RunLog::Answer::Wrong);
        // Reached both when the time runs out and at the end of the pause after a judged press.
        NextQuestion();
    }
}

void TQuiz::Command2_Click()
{
    leaveScreen(services_, RunLog::Leave::Return);
}

void TQuiz::end_Click()
{
    leaveScreen(services_, endingBy());
}

void TQuiz::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Shift alone is not a chord, so typing in upper case still answers.
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Qt::Key_A..Qt::Key_Z map onto the button ids 0..25 by subtracting Qt::Key_A.
    if (stage_ == TimedStage::Running && !chord && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // A held key is one press, as a held mouse button is one click.
        if (!event->isAutoRepeat())
            Command1_Click(key - Qt::Key_A);
        // Accepted even when auto-repeated, so a held letter key is not passed on to the window.
        event->accept();
        return;
    }
    FormWindow::keyPressEvent(event);
}

void TQuiz::setFittedText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

void TQuiz::setWordText(const QString &text)
{
    // The question's size from the table; smaller only when the text would
    // otherwise run past the window's edges.
    const int room = surface()->width();
    // Each call starts again from the question's size, so a shrink made for a long text is not
    // carried over to the next text.
    QFont font = wordFont_;
    Label1->setFont(font);
    Label1->setText(text);
    // The pixel size drops by one at a time and stops at 8, even if the text is still too wide.
    while (Label1->sizeHint().width() > room && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
        Label1->setFont(font);
    }
    Label1->adjustSize();
    const int centre = kWordLabelRect.left() + kWordLabelRect.width() / 2;
    // Centred on the layout's word position but kept on the surface. On a surface 600 wide with a
    // centre of 300, a label 200 wide starts at 200. A label 700 wide gets the bound max(0, -100)
    // = 0 and starts at the left edge.
    const int left = std::clamp(centre - Label1->width() / 2, 0, std::max(0, room - Label1->width()));
    Label1->move(left, kWordLabelRect.top());
}

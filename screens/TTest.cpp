/*
 * Runs the spelling test, answered either from the meaning or, when the screen is made for
 * listening, from the spoken word. Form_Load resets the run, decides through takeByEar whether
 * listening is possible, reorders the words with orderForEar and opens the first question.
 * Command5_Click repeats these steps for a fresh run but does not decide again. An answer, from OK
 * or from Enter in the box via the event filter, goes to Command1_Click, which judges it, lists
 * it, advances WordIndex and calls ShowQuestion, which gives the score once WordIndex passes
 * questionCount. By ear, cuePlays_ links the answer cue to the player's end callback, so the next
 * word is spoken only after the cue.
 */
#include "screens/TTest.h"

#include "audio/Mp3Player.h"
#include "screens/Cues.h"
#include "screens/Leaving.h"
#include "screens/ListenRules.h"
#include "screens/ScreensLog.h"
#include "screens/TestRules.h"
#include "frame/Alerts.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "screens/Services.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The codes Text1_KeyPress works with: Enter becomes 13, and any other key becomes the code of its
// single character.
constexpr int kEnterCode = 13;
constexpr int kSevenCode = 55;  // the character "7"

// A label on a coloured ground, with the text of its layout.
QLabel *makeFilledLabel(QWidget *form, const QString &text, const QRect &rect, const QColor &ground, const QFont &font)
{
    // The ink is the form's text colour, whatever the ground.
    QLabel *label = makeLabel(form, text, rect, form->palette().color(QPalette::WindowText), font);
    fillBackground(label, ground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton *makeTextButton(QWidget *form, const QString &caption, const QRect &rect, const QFont &font)
{
    auto *button = new QPushButton(caption, form);
    button->setGeometry(rect);
    button->setFont(font);
    return button;
}

}  // namespace

// byEar asks for the listening test. Whether it is actually given is decided in Form_Load.
TTest::TTest(Services &services, bool byEar)
    : FormWindow({QStringLiteral("Wordmill"), QSize(9132, 7260), rgb(192, 255, 255),
                  QStringLiteral(":/assets/test_background.jpg"), QStringLiteral("終了(&E)")}),
      services_(services),
      byEarChosen_(byEar)
{
    QWidget *form = surface();

    // Labels first: they lie on the form surface below the box and buttons.
    Label2 =
        makeFilledLabel(form, QString(), twipsRect(120, 120, 3540, 396), rgb(0, 255, 0), layoutFont(Face::Mincho, 15));
    Label3 = makeFilledLabel(form, QStringLiteral("１）"), twipsRect(192, 600, 828, 276), rgb(255, 128, 0),
                             layoutFont(Face::Mincho, 13.8));
    Label4 = makeFilledLabel(form, QString(), twipsRect(195, 1155, 4545, 465), rgb(128, 255, 255),
                             layoutFont(Face::Mincho, 15));
    Label5 = makeFilledLabel(form, QStringLiteral("答"), twipsRect(288, 2208, 432, 396), rgb(255, 128, 128),
                             layoutFont(Face::Mincho, 18));
    Label7 = makeLabel(form, QStringLiteral("「\u3000’」は\u3000Shiftキー\u3000と\u3000７"),
                       twipsRect(240, 5880, 4425, 765), rgb(255, 255, 0), layoutFont(Face::Mincho, 14.4, true));
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label7->setWordWrap(true);

    // The result list in the window's own colours and the toolkit's font.
    const QColor windowGround = palette().color(QPalette::Base);
    const QColor windowText = palette().color(QPalette::Text);
    Label6.reserve(TestRules::kResultSlots);
    for (int slot = 0; slot < TestRules::kResultSlots; ++slot) {
        // Each slot's position comes from TestRules. Every slot stays hidden until an answer fills
        // it.
        const QPoint at = *TestRules::resultSlotTwips(slot);
        QLabel *label =
            makeLabel(form, QString(), twipsRect(at.x(), at.y(), 2100, 300), windowText, layoutFont(Face::Default, 9));
        fillBackground(label, windowGround);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
        Label6.append(label);
    }

    Text1 = makeWordBox(form, twipsRect(144, 2916, 4635, 456), layoutFont(Face::Mincho, 16.8));
    // ShowQuestion ends with ClearInput, and Form_Load runs it at the end of this constructor, so
    // this text is gone before the screen shows.
    Text1->setText(QStringLiteral("Text1"));
    QPalette boxColours = Text1->palette();
    boxColours.setColor(QPalette::Base, rgb(255, 192, 128));
    Text1->setPalette(boxColours);
    // Key presses in the box pass through eventFilter first.
    Text1->installEventFilter(this);

    Command1 = makeTextButton(form, QStringLiteral("ＯＫ(Enter)"), twipsRect(480, 3840, 1905, 492),
                              layoutFont(Face::Mincho, 12.6));
    Command2 = makeTextButton(form, QStringLiteral("キャンセル"), twipsRect(2640, 3840, 1248, 492),
                              layoutFont(Face::Mincho, 10.8));
    Command3 = makeReturnButton(form, twipsRect(4200, 3840, 615, 615));
    Command4 = makeSpeakerButton(form, twipsRect(1200, 2160, 552, 396));
    Command5 = makeTextButton(form, QStringLiteral("もう一度練習する"), twipsRect(252, 4800, 3084, 588),
                              layoutFont(Face::Mincho, 18));
    Command5->hide();

    // The meaning label's own font, put back wherever fitMeaningPlace may have shrunk it.
    meaningFont_ = Label4->font();
    if (byEarChosen_) {
        // Beside the speaker button, in space no control of the layout uses.
        ReplayHint = makeFilledLabel(form, QString(), twipsRect(1860, 2190, 2880, 660), rgb(255, 255, 192),
                                     layoutFont(Face::Mincho, 10.8));
        ReplayHint->setWordWrap(true);
        Command4->setAccessibleDescription(QStringLiteral("F5キーでも聞けます"));
        // The player reports the end of a sound to onSoundEnded. The callback is set only when
        // listening was asked for, and the destructor removes it.
        services_.player.setPlaybackEnded([this] { onSoundEnded(); });
    }

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    // The answer box first, so it holds the focus when the screen opens.
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, Command5);
    Text1->setFocus();

    Form_Load();
}

TTest::~TTest()
{
    // Replaces the callback set in the constructor with an empty one, so none reaches this screen
    // after it is destroyed.
    if (byEarChosen_)
        services_.player.setPlaybackEnded({});
}

void TTest::Form_Load()
{
    Command1->show();
    Command2->show();
    Command4->show();
    Label2->setText(services_.lesson.LessonTitle);
    WordIndex = 1;
    CorrectCount = 0;
    hideResults();
    ShuffleWords(services_.lesson, services_.random);
    // takeByEar runs only when listening was asked for. A refusal gives the written test instead,
    // with the meanings shown.
    byEar_ = byEarChosen_ && takeByEar();
    if (ReplayHint)
        ReplayHint->setVisible(byEar_);
    orderForEar();
    services_.runLog.runStarted(byEar_ ? ModeCode::Listen : ModeCode::Test, services_.lesson);
    ShowQuestion();
}

bool TTest::takeByEar()
{
    const LessonState &lesson = services_.lesson;
    // Counts the words without a recording and keeps the first such spelling for the messages.
    int silent = 0;
    QString firstSilent;
    for (int i = 1; i <= lesson.WordCount; ++i) {
        const QString &spelling = lesson.Words(i).Spelling;
        if (!ListenRules::recordingExists(lesson, spelling)) {
            if (silent++ == 0)
                firstSilent = spelling;
        }
    }
    const bool ownRecordings = !lesson.ListSoundDirs.isEmpty();
    const ListenRules::Refusal refusal =
        ListenRules::refusal(services_.player.canBeHeard(), ownRecordings, lesson.WordCount, silent);
    if (refusal != ListenRules::Refusal::None) {
        // Indexed by the refusal's value. The empty first entry stands for None, which does not
        // reach this branch.
        static const char *const reasons[] = {"", "no sound reaches a listener", "a recording is missing",
                                              "no word has a recording"};
        qCWarning(lcScreens).noquote() << "the word test by ear cannot be taken on" << lesson.LessonKey << ":"
                                       << reasons[static_cast<int>(refusal)] << "(" << silent
                                       << "words without a recording, the first" << firstSilent << ")";
        tellOnShow(ListenRules::refusalMessage(refusal, firstSilent));
        return false;
    }
    // Kept for the start message and for the note added to the score.
    leftOut_ = silent;
    if (leftOut_ > 0)
        tellOnShow(ListenRules::leftOutMessage(leftOut_, lesson.WordCount - leftOut_));
    return true;
}

// The text is captured by value, because the caller's string may be gone by the time the queued
// call runs.
void TTest::tellOnShow(const QString &text)
{
    // The screen is being made and is shown right after: a box opened now
    // would lie under it.
    QTimer::singleShot(0, this, [this, text] { services_.alerts.tell(text); });
}

void TTest::orderForEar()
{
    // Reset for every run, by ear or not, so a cue from the last run cannot start a word.
    heard_ = 0;
    cuePlays_ = false;
    if (!byEar_)
        return;
    LessonState &lesson = services_.lesson;
    // The returned count becomes questionCount, so only the first heardWords_ words are asked.
    heardWords_ = ListenRules::putHeardWordsFirst(
        lesson, [&lesson](const QString &spelling) { return ListenRules::recordingExists(lesson, spelling); });
    Label4->setFont(meaningFont_);
    // The meaning's place holds this fixed text until the first answer replaces it.
    Label4->setText(ListenRules::meaningPlaceText());
}

int TTest::questionCount() const
{
    return byEar_ ? heardWords_ : services_.lesson.WordCount;
}

void TTest::ShowQuestion()
{
    LessonState &lesson = services_.lesson;
    if (WordIndex > questionCount()) {
        ShowTestScore();
    } else {
        const WordEntry &entry = lesson.Words(WordIndex);
        Label3->setText(TestRules::questionNumber(WordIndex));
        // By ear the meaning's place keeps what the last answer put there.
        if (!byEar_)
            Label4->setText(entry.Meaning);
        lesson.SoundFile = wordSoundPath(lesson, entry.Spelling);
        if (byEar_) {
            // Each new word starts with no hearing counted, and hearWord then makes it 1.
            heard_ = 0;
            // After an answer the word waits for its cue to end.
            if (!cuePlays_)
                hearWord();
            showReplaysLeft();
        }
    }
    // Runs on the score path too, emptying the box before it is hidden.
    ClearInput();
}

void TTest::hearWord()
{
    // Hearing the word directly ends any wait for a cue.
    cuePlays_ = false;
    ++heard_;
    PlaySound(services_.player, services_.lesson);
    showReplaysLeft();
}

void TTest::onSoundEnded()
{
    // Only the end of an answer's cue leads anywhere. The end of the word itself, or of a cue with
    // no word left, does nothing.
    if (!cuePlays_)
        return;
    cuePlays_ = false;
    if (WordIndex <= questionCount())
        hearWord();
}

void TTest::showReplaysLeft()
{
    if (ReplayHint)
        ReplayHint->setText(ListenRules::replayHint(ListenRules::replaysLeft(heard_)));
}

void TTest::fitMeaningPlace()
{
    QFont font = meaningFont_;
    // A 15-point text too wide for the box is tried at 14.5, then 14 and so on, stopping at 8
    // points even if it still does not fit.
    const int room = Label4->contentsRect().width();
    while (font.pointSizeF() > 8 && QFontMetrics(font).horizontalAdvance(Label4->text()) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    Label4->setFont(font);
}

void TTest::ShowTestScore()
{
    // The count is questionCount, so by ear only the words actually asked enter the score.
    Score = static_cast<qint16>(TestRules::testScore(CorrectCount, questionCount()));
    services_.runLog.runFinished(Score);
    // Ensures that the end of the last answer's cue, when it reaches onSoundEnded, does nothing.
    cuePlays_ = false;
    QString message = TestRules::scoreMessage(Score);
    // The note on left-out words follows the score on a new line.
    if (byEar_ && leftOut_ > 0)
        message += QChar(u'\r') + ListenRules::scoreNote(leftOut_, heardWords_);
    // The box comes while the answering controls are still on show.
    services_.alerts.message(message);
    if (ReplayHint)
        ReplayHint->hide();
    Command5->show();
    Command1->hide();
    Command2->hide();
    Command4->hide();
    Text1->hide();
    // The meaning's place is emptied and gets its own font back for the next run.
    Label4->clear();
    Label4->setFont(meaningFont_);
    // The answer box gave up the focus; the fresh run is the one thing left
    // to start from the keyboard.
    Command5->setFocus();
}

void TTest::ClearInput()
{
    Text1->clear();
}

void TTest::hideResults()
{
    for (QLabel *slot : Label6) {
        slot->hide();
        slot->setToolTip(QString());
    }
}

bool TTest::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the answer box are handled here; everything else takes the usual path.
    if (watched != Text1 || event->type() != QEvent::KeyPress)
        return FormWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    int code = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        code = kEnterCode;
    else if (key->text().size() == 1)
        code = key->text().at(0).unicode();
    else
        return false;  // no character: arrows, Backspace, shortcuts go to the box
    Text1_KeyPress(code);
    // Returning true swallows the key. Text1_KeyPress sets the code to 0 for Enter while a
    // question is open and for the character 7, so neither reaches the box; every other character
    // is typed as usual.
    return code == 0;
}

void TTest::keyPressEvent(QKeyEvent *event)
{
    // F5 hears the word again wherever the focus is; a held F5 reaches here
    // once (the held-keys filter).
    if (byEar_ && event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        if (WordIndex <= questionCount())
            Command4_Click();
        event->accept();
        return;
    }
    FormWindow::keyPressEvent(event);
}

void TTest::Text1_KeyPress(int &KeyAscii)
{
    // After the last question Enter keeps its code and passes to the box unhandled.
    if (KeyAscii == kEnterCode && WordIndex <= questionCount()) {
        KeyAscii = 0;
        Command1_Click();
    }
    // Checked after Enter, whose code is already 0 when Enter was handled.
    if (KeyAscii == kSevenCode) {
        KeyAscii = 0;
        services_.alerts.message(TestRules::sevenHint());
    }
}

void TTest::Command1_Click()
{
    LessonState &lesson = services_.lesson;
    // Once every word is asked there is no question left to answer.
    if (WordIndex > questionCount())
        return;
    const WordEntry entry = lesson.Words(WordIndex);
    const QString &spelling = entry.Spelling;
    const bool right = TestRules::isRightAnswer(Text1->text(), spelling);
    // PlayCue reports whether a cue is playing. By ear, this decides whether the next word waits
    // for it.
    const bool cuePlays = PlayCue(right ? Cue::Right : Cue::Wrong, services_.player, services_.alerts, lesson);
    services_.runLog.answered(spelling, right ? RunLog::Answer::Right : RunLog::Answer::Wrong);
    if (right)
        ++CorrectCount;
    // A lesson longer than the list is asked in full; its last results are
    // simply not listed.
    const int slot = WordIndex - 1;
    if (slot < Label6.size()) {
        Label6[slot]->setText(TestRules::resultCaption(right, spelling));
        Label6[slot]->show();
        if (byEar_)
            Label6[slot]->setToolTip(entry.Meaning);
    }
    if (byEar_) {
        // The slots have no room for the meaning: it shows here until the
        // next answer. The next word waits for the cue; without one it
        // comes at once.
        Label4->setText(ListenRules::answeredText(entry.Meaning, spelling));
        fitMeaningPlace();
        cuePlays_ = cuePlays;
    }
    // Advancing before ShowQuestion lets it end the run when this was the last question.
    ++WordIndex;
    Text1->clear();
    Text1->setFocus();
    ShowQuestion();
}

void TTest::Command2_Click()
{
    // Empties the box without judging or advancing.
    Text1->clear();
    Text1->setFocus();
}

void TTest::Command3_Click()
{
    leaveScreen(services_, RunLog::Leave::Return);
}

void TTest::Command4_Click()
{
    // The written test plays the word as often as it is asked for.
    if (!byEar_) {
        PlaySound(services_.player, services_.lesson);
    } else if (WordIndex <= questionCount()) {
        // By ear, pressToHear decides from the hearings so far whether another is allowed.
        switch (ListenRules::pressToHear(heard_)) {
        case ListenRules::Hearing::First:
        case ListenRules::Hearing::Replay:
            hearWord();
            break;
        case ListenRules::Hearing::Refused:
            // The refusal text is shown in the meaning's own font, undoing any shrink.
            Label4->setFont(meaningFont_);
            Label4->setText(ListenRules::refusedText());
            break;
        }
    }
    Text1->setFocus();
}

void TTest::Command5_Click()
{
    // Repeats Form_Load's reset but keeps byEar_ and leftOut_ from the first decision, and brings
    // back the buttons the score hid.
    WordIndex = 1;
    CorrectCount = 0;
    Score = 0;
    hideResults();
    Text1->show();
    Command4->show();
    Command1->show();
    Command2->show();
    Command5->hide();
    ShuffleWords(services_.lesson, services_.random);
    if (ReplayHint)
        ReplayHint->setVisible(byEar_);
    orderForEar();
    // Each fresh run is logged as a new start in the same mode.
    services_.runLog.runStarted(byEar_ ? ModeCode::Listen : ModeCode::Test, services_.lesson);
    ShowQuestion();
    Text1->setFocus();
}

void TTest::end_Click()
{
    leaveScreen(services_, endingBy());
}

#include "screens/TTest.h"

#include "audio/Mp3Player.h"
#include "screens/Cues.h"
#include "screens/Leaving.h"
#include "screens/TestRules.h"
#include "frame/Alerts.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "screens/Services.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kEnterCode = 13;
constexpr int kSevenCode = 55;  // the character "7"

// A label on a coloured ground, with the text of its layout.
QLabel *makeFilledLabel(QWidget *form, const QString &text, const QRect &rect, const QColor &ground, const QFont &font)
{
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

TTest::TTest(Services &services)
    : FormWindow({QStringLiteral("Wordmill"), QSize(9132, 7260), rgb(192, 255, 255),
                  QStringLiteral(":/assets/test_background.jpg"), QStringLiteral("終了(&E)")}),
      services_(services)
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
        const QPoint at = *TestRules::resultSlotTwips(slot);
        QLabel *label =
            makeLabel(form, QString(), twipsRect(at.x(), at.y(), 2100, 300), windowText, layoutFont(Face::Default, 9));
        fillBackground(label, windowGround);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
        Label6.append(label);
    }

    Text1 = makeWordBox(form, twipsRect(144, 2916, 4635, 456), layoutFont(Face::Mincho, 16.8));
    Text1->setText(QStringLiteral("Text1"));
    QPalette boxColours = Text1->palette();
    boxColours.setColor(QPalette::Base, rgb(255, 192, 128));
    Text1->setPalette(boxColours);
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
    services_.runLog.runStarted(ModeCode::Test, services_.lesson);
    ShowQuestion();
}

void TTest::ShowQuestion()
{
    LessonState &lesson = services_.lesson;
    if (WordIndex > lesson.WordCount) {
        ShowTestScore();
    } else {
        const WordEntry &entry = lesson.Words(WordIndex);
        Label3->setText(TestRules::questionNumber(WordIndex));
        Label4->setText(entry.Meaning);
        lesson.SoundFile = wordSoundPath(lesson, entry.Spelling);
    }
    ClearInput();
}

void TTest::ShowTestScore()
{
    Score = static_cast<qint16>(TestRules::testScore(CorrectCount, services_.lesson.WordCount));
    services_.runLog.runFinished(Score);
    // The box comes while the answering controls are still on show.
    services_.alerts.message(TestRules::scoreMessage(Score));
    Command5->show();
    Command1->hide();
    Command2->hide();
    Command4->hide();
    Text1->hide();
    Label4->clear();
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
    for (QLabel *slot : Label6)
        slot->hide();
}

bool TTest::eventFilter(QObject *watched, QEvent *event)
{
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
    return code == 0;
}

void TTest::Text1_KeyPress(int &KeyAscii)
{
    if (KeyAscii == kEnterCode && WordIndex <= services_.lesson.WordCount) {
        KeyAscii = 0;
        Command1_Click();
    }
    if (KeyAscii == kSevenCode) {
        KeyAscii = 0;
        services_.alerts.message(TestRules::sevenHint());
    }
}

void TTest::Command1_Click()
{
    LessonState &lesson = services_.lesson;
    // Once every word is asked there is no question left to answer.
    if (WordIndex > lesson.WordCount)
        return;
    const QString spelling = lesson.Words(WordIndex).Spelling;
    const bool right = TestRules::isRightAnswer(Text1->text(), spelling);
    PlayCue(right ? Cue::Right : Cue::Wrong, services_.player, services_.alerts, lesson);
    services_.runLog.answered(spelling, right ? RunLog::Answer::Right : RunLog::Answer::Wrong);
    if (right)
        ++CorrectCount;
    // A lesson longer than the list is asked in full; its last results are
    // simply not listed.
    const int slot = WordIndex - 1;
    if (slot < Label6.size()) {
        Label6[slot]->setText(TestRules::resultCaption(right, spelling));
        Label6[slot]->show();
    }
    ++WordIndex;
    Text1->clear();
    Text1->setFocus();
    ShowQuestion();
}

void TTest::Command2_Click()
{
    Text1->clear();
    Text1->setFocus();
}

void TTest::Command3_Click()
{
    leaveScreen(services_, RunLog::Leave::Return);
}

void TTest::Command4_Click()
{
    PlaySound(services_.player, services_.lesson);
    Text1->setFocus();
}

void TTest::Command5_Click()
{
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
    services_.runLog.runStarted(ModeCode::Test, services_.lesson);
    ShowQuestion();
    Text1->setFocus();
}

void TTest::end_Click()
{
    leaveScreen(services_, endingBy());
}

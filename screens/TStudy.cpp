#include "screens/TStudy.h"

#include "audio/Mp3Player.h"
#include "screens/Cues.h"
#include "screens/Leaving.h"
#include "screens/PracticeRules.h"
#include "frame/Alerts.h"
#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "screens/Services.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kEndMessage = QStringLiteral("これで単語の練習は終わりです。");

// A label on a coloured ground, text from the top-left corner.
QLabel *makeGroundLabel(QWidget *parent, const QString &text, const QRect &rect, const QColor &ground,
                        const QColor &ink, const QFont &font)
{
    QLabel *label = makeLabel(parent, text, rect, ink, font);
    fillBackground(label, ground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void giveSingleBorder(QLabel *label)
{
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
}

}  // namespace

TStudy::TStudy(Services &services)
    : FormWindow({QStringLiteral("Wordmill"), QSize(9600, 7092), rgb(192, 255, 255),
                  QStringLiteral(":/assets/practice_background.jpg"), QStringLiteral("終了(&E)")}),
      services_(services)
{
    QWidget *form = surface();
    const QPalette system = QApplication::palette();
    const QColor windowText = system.color(QPalette::WindowText);
    const QColor boxGround = system.color(QPalette::Base);  // the window colours
    const QColor boxInk = system.color(QPalette::Text);

    // Labels first: they lie below every button and box.
    Label2 = makeGroundLabel(form, QString(), twipsRect(120, 192, 3492, 396), rgb(0, 255, 0), windowText,
                             layoutFont(Face::Mincho, 18));
    Label3 = makeGroundLabel(form, QString(), twipsRect(144, 864, 780, 408), rgb(255, 128, 0), windowText,
                             layoutFont(Face::Mincho, 18));
    Label6 = makeGroundLabel(form, QString(), twipsRect(1050, 840, 4290, 450), boxGround, boxInk,
                             layoutFont(Face::Mincho, 14.4));
    giveSingleBorder(Label6);
    Label4 = makeGroundLabel(form, QString(), twipsRect(1320, 1470, 4095, 495), boxGround, boxInk,
                             layoutFont(Face::Mincho, 14.4));
    giveSingleBorder(Label4);
    Label5 = makeGroundLabel(form, QStringLiteral("練習"), twipsRect(180, 2268, 744, 384), rgb(255, 128, 0), windowText,
                             layoutFont(Face::Mincho, 18));
    giveSingleBorder(Label5);
    // The box is just the height of its text: centred, nothing of it is cut.
    Label5->setAlignment(Qt::AlignCenter);

    // The hint is greyed out, as a disabled label is (in the classic grey
    // text colour, which stays readable on yellow); it starts left of the
    // window, so its first blank lies outside.
    Label8 = makeGroundLabel(form, QStringLiteral("　「　’」は　Shiftキー　と　７"), twipsRect(-480, 5880, 5190, 315),
                             rgb(255, 255, 0), rgb(192, 0, 0), layoutFont(Face::Mincho, 15.6, true));
    QPalette hint = Label8->palette();
    hint.setColor(QPalette::Disabled, QPalette::WindowText, rgb(128, 128, 128));
    Label8->setPalette(hint);
    Label8->setEnabled(false);

    Label7.resize(PracticeRules::kListSlots);
    for (int slot = 0; slot < PracticeRules::kListSlots; ++slot) {
        Label7[slot] = makeGroundLabel(form, QString(), PracticeRules::listSlotRect(slot), rgb(255, 255, 255),
                                       windowText, layoutFont(Face::Mincho, 12.6));
        Label7[slot]->hide();
    }

    Command4 = new QPushButton(QStringLiteral("文字を消す"), form);
    Command4->setGeometry(twipsRect(72, 1512, 1164, 444));
    Command4->setFont(layoutFont(Face::Mincho, 10.2));
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    Picture1 = makePictureBox(form, twipsRect(2280, 2040, 408, 408), QStringLiteral(":/assets/arrow_left.png"),
                              QStringLiteral("前の単語"));
    connect(Picture1, &QToolButton::clicked, this, [this] { Picture1_Click(); });
    Picture2 = makePictureBox(form, twipsRect(4440, 2052, 408, 408), QStringLiteral(":/assets/arrow_right.png"),
                              QStringLiteral("次の単語"));
    connect(Picture2, &QToolButton::clicked, this, [this] { Picture2_Click(); });

    Command5 = makeSpeakerButton(form, twipsRect(1320, 2280, 492, 444));
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    Text1 = makeWordBox(form, twipsRect(120, 2952, 5205, 588), layoutFont(Face::Mincho, 16.8));
    // Every change, typed or made by the screen itself, is judged.
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });

    Command3 = makeReturnButton(form, twipsRect(240, 3720, 540, 585));
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    setTabOrder(Text1, Picture1);
    setTabOrder(Picture1, Picture2);
    setTabOrder(Picture2, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, Command5);
    // First in the tab order: the box has the focus when the screen opens.
    Text1->setFocus();

    Form_Load();
}

void TStudy::Form_Load()
{
    LessonState &lesson = services_.lesson;
    Label2->setText(lesson.LessonTitle);
    WordIndex = 1;
    for (QLabel *slot : Label7)
        slot->hide();
    ShuffleWords(lesson, services_.random);
    services_.runLog.runStarted(ModeCode::Practice, lesson);
    ShowPracticeWord();
}

WordEntry TStudy::currentWord() const
{
    const LessonState &lesson = services_.lesson;
    // A lesson without words has no word 1: the table's first entry may
    // still hold a word of an earlier lesson, which is not shown.
    if (WordIndex > lesson.WordCount)
        return {};
    return lesson.Words(WordIndex);
}

void TStudy::ShowPracticeWord()
{
    LessonState &lesson = services_.lesson;
    const WordEntry word = currentWord();
    // A word hidden before gets its list slot back, whichever word comes now.
    restoreHiddenSlot();
    // Words past the list's last slot are practised without a slot.
    const int slot = PracticeRules::listSlotFor(WordIndex);
    if (slot >= 0 && WordIndex <= lesson.WordCount) {
        Label7[slot]->setText(word.Spelling);
        Label7[slot]->show();
    }
    Label3->setText(PracticeRules::wordNumberText(WordIndex));
    Label6->setText(word.Meaning);
    Label4->setText(word.Spelling);
    lesson.SoundFile = wordSoundPath(lesson, word.Spelling);
    ClearInput();
}

void TStudy::ClearInput()
{
    // Re-enters Text1_Change, which finds nothing to do in an empty box.
    Text1->setText(QString());
}

void TStudy::Text1_Change()
{
    LessonState &lesson = services_.lesson;
    if (PracticeRules::judgeEntry(Text1->text(), currentWord().Spelling) == PracticeRules::Entry::Copied) {
        PlayCue(Cue::Right, services_.player, services_.alerts, lesson);
        // Typed from memory when the spelling was hidden; copied otherwise.
        services_.runLog.answered(currentWord().Spelling,
                                  Label4->text().isEmpty() ? RunLog::Answer::Right : RunLog::Answer::Copied);
        // The same word again, afresh: the box empties, the spelling shows.
        ShowPracticeWord();
    }
    CheckOverlong();
}

void TStudy::CheckOverlong()
{
    if (PracticeRules::judgeEntry(Text1->text(), currentWord().Spelling) != PracticeRules::Entry::Overlong)
        return;
    PlayCue(Cue::Wrong, services_.player, services_.alerts, services_.lesson);
    services_.runLog.answered(currentWord().Spelling, RunLog::Answer::Wrong);
    ClearInput();
}

void TStudy::Picture1_Click()
{
    if (WordIndex > 1)
        --WordIndex;
    Text1->setFocus();
    ShowPracticeWord();
}

void TStudy::Picture2_Click()
{
    ++WordIndex;
    if (WordIndex > services_.lesson.WordCount) {
        services_.runLog.runFinished(std::nullopt);
        services_.alerts.message(kEndMessage);
        // The lesson stays loaded and the player prepared for the quiz.
        services_.nav.showMode(ModeCode::Quiz);
        return;
    }
    Text1->setFocus();
    ShowPracticeWord();
}

void TStudy::Command3_Click()
{
    leaveScreen(services_, RunLog::Leave::Return);
}

void TStudy::Command4_Click()
{
    Label4->setText(QString());
    // The list of visited words would give the spelling away: the word's
    // slot stays in place, blank, until the spelling shows again.
    const int slot = PracticeRules::listSlotFor(WordIndex);
    if (slot >= 0 && WordIndex <= services_.lesson.WordCount) {
        Label7[slot]->setText(QString());
        hiddenSlot_ = slot;
    }
    Text1->setFocus();
}

void TStudy::restoreHiddenSlot()
{
    if (hiddenSlot_ < 0)
        return;
    // Slot k belongs to word k + 1, and the order of the words stays as the
    // screen's shuffle left it.
    Label7[hiddenSlot_]->setText(services_.lesson.Words(hiddenSlot_ + 1).Spelling);
    hiddenSlot_ = -1;
}

void TStudy::Command5_Click()
{
    PlaySound(services_.player, services_.lesson);
    Text1->setFocus();
}

void TStudy::end_Click()
{
    leaveScreen(services_, endingBy());
}

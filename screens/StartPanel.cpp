/*
 * Builds the start panel shared by the timed screens and steps a run out of it. makeStartPanel
 * creates the frame, the instruction, the exclusive speed options and Start, and forwards their
 * clicks to the screen's callbacks. giveWayToStart attaches a watcher that cuts Start's area out
 * of an overlying control while the panel shows. startTimedRun moves a screen from Setup to
 * Running once and hides the panel.
 */
#include "screens/StartPanel.h"

#include "frame/Controls.h"
#include "frame/Geometry.h"
#include "screens/Services.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

QString startPanelInstruction()
{
    return QStringLiteral("速さを選びＳｔａｒｔボタンをクリックして下さい。");
}

StartPanel makeStartPanel(QWidget *parent, const StartPanelLook &look, std::function<void(int)> onOption,
                          std::function<void()> onStart)
{
    StartPanel panel;
    panel.frame = makePanel(parent, look.panel, rgb(192, 255, 255));
    const QColor windowText = parent->palette().color(QPalette::WindowText);

    panel.instruction =
        makeLabel(panel.frame, startPanelInstruction(), look.instruction, windowText, look.instructionFont);
    fillBackground(panel.instruction, rgb(255, 255, 0));
    panel.instruction->adjustSize();

    // One group owned by the panel: the options are exclusive among
    // themselves and report the index of the one clicked.
    auto *speeds = new QButtonGroup(panel.frame);
    for (std::size_t i = 0; i < look.options.size(); ++i) {
        const StartPanelLook::Option &option = look.options[i];
        auto *button = new QRadioButton(option.caption, panel.frame);
        button->setGeometry(option.rect);
        button->setFont(option.font);
        // Each button's id is its index in look.options, and idClicked hands that id to onOption.
        speeds->addButton(button, static_cast<int>(i));
        panel.options.push_back(button);
    }
    // A chosen index outside the options leaves every option unchecked.
    if (look.chosen >= 0 && look.chosen < panel.options.size())
        panel.options[look.chosen]->setChecked(true);
    // With the frame as context, the connection ends when the panel is destroyed.
    QObject::connect(speeds, &QButtonGroup::idClicked, panel.frame,
                     [onOption = std::move(onOption)](int index) { onOption(index); });

    panel.start = new QPushButton(look.startCaption, panel.frame);
    panel.start->setGeometry(look.start);
    panel.start->setFont(look.startFont);
    QObject::connect(panel.start, &QPushButton::clicked, panel.frame, [onStart = std::move(onStart)] { onStart(); });

    panel.frame->raise();
    return panel;
}

namespace {

// Keeps a control's cut in step with the panel's visibility.
class StartGiveWay final : public QObject {
public:
    // Parented to the control, the watcher is deleted along with it. update runs once here, so the
    // mask matches the panel's state before any event arrives.
    StartGiveWay(QWidget *control, QFrame *panel, QPushButton *start)
        : QObject(control),
          control_(control),
          panel_(panel),
          start_(start)
    {
        panel_->installEventFilter(this);
        update();
    }

protected:
    // Showing, hiding, moving or resizing the panel can change whether Start lies under the
    // control, so each of these recomputes the mask. The event is always passed on, never
    // swallowed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
            update();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        QWidget *parent = control_->parentWidget();
        // Only the panel being hidden itself counts: a window that is not
        // on screen yet, or no longer, keeps its panel as it will show.
        if (!parent || panel_->isHidden()) {
            control_->clearMask();
            return;
        }
        // Start's rectangle is mapped into the control's parent, so it shares coordinates with the
        // control's geometry.
        const QRect start(start_->mapTo(parent, QPoint(0, 0)), start_->size());
        const QRect over = start.intersected(control_->geometry());
        if (over.isEmpty()) {
            control_->clearMask();
            return;
        }
        // The overlap is shifted into the control's own coordinates before it is cut out. A
        // control at (100, 50) over Start at (120, 60, 20×10) loses its local area (20, 10,
        // 20×10).
        control_->setMask(QRegion(control_->rect()).subtracted(over.translated(-control_->pos())));
    }

    QWidget *control_;
    QFrame *panel_;
    QPushButton *start_;
};

}  // namespace

void giveWayToStart(QWidget *control, const StartPanel &panel)
{
    // A null control, or a panel without a frame or Start, attaches nothing.
    if (control && panel.frame && panel.start)
        new StartGiveWay(control, panel.frame, panel.start);
}

bool startTimedRun(TimedStage &stage, const StartPanel &panel, Services &services, int modeCode,
                   std::initializer_list<QWidget *> runControls)
{
    // A second Start click, during a run or after it, does nothing because the stage has already
    // left Setup.
    if (stage != TimedStage::Setup)
        return false;
    stage = TimedStage::Running;
    services.runLog.runStarted(modeCode, services.lesson);
    panel.frame->hide();
    for (QWidget *control : runControls)
        control->show();
    return true;
}

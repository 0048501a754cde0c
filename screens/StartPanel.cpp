#include "screens/StartPanel.h"

#include "shell/Controls.h"
#include "shell/Geometry.h"

#include <QButtonGroup>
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

    panel.instruction = makeLabel(panel.frame, startPanelInstruction(), look.instruction, windowText,
                                  look.instructionFont);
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
        speeds->addButton(button, static_cast<int>(i));
        panel.options.push_back(button);
    }
    if (look.chosen >= 0 && look.chosen < panel.options.size())
        panel.options[look.chosen]->setChecked(true);
    QObject::connect(speeds, &QButtonGroup::idClicked, panel.frame,
                     [onOption = std::move(onOption)](int index) { onOption(index); });

    panel.start = new QPushButton(look.startCaption, panel.frame);
    panel.start->setGeometry(look.start);
    panel.start->setFont(look.startFont);
    QObject::connect(panel.start, &QPushButton::clicked, panel.frame,
                     [onStart = std::move(onStart)] { onStart(); });

    panel.frame->raise();
    return panel;
}

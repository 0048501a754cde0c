/*
 * Keeps a learner menu on the window's menu bar, and the learner chosen, in step with the learners
 * RunKeeper reads. Each open or learner change makes readLearners ask the keeper, and learnersRead
 * regroups the learners into classes, re-chooses or falls back to the default, updates any open
 * chooser and retitles the menu. The chooser is offered on the first read that finds classes, and
 * again on the next read after offerOnce if none has been opened. It opens only while the menu
 * window is visible, so an early offer waits for addMenu.
 */
#include "record/ui/LearnerMenu.h"

#include "record/RecordLog.h"
#include "record/RunKeeper.h"
#include "record/ui/LearnerChooser.h"
#include "frame/Captions.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

const QString kMenuTitle = QStringLiteral("学習者(&U)");

// 学習者(&U) with the name after it, cut short to six characters' room (the
// bar has room for little beside the other menus), an "&" in it shown as
// written.
QString menuTitle(const QString &name, const QFontMetrics &metrics)
{
    // Six widths of "あ": if "あ" is 12 pixels wide, a name longer than 72 pixels ends in "…".
    const int room = metrics.horizontalAdvance(QStringLiteral("あ")) * 6;
    QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    // Doubled so the menu shows the "&" instead of taking the next letter as a shortcut; only the
    // title's own &U remains one.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return kMenuTitle + QStringLiteral("：") + shown;
}

}  // namespace

LearnerMenu::LearnerMenu(RunKeeper &keeper) : keeper_(keeper)
{
    connect(&keeper_, &RunKeeper::opened, this, [this] { readLearners(); });
    connect(&keeper_, &RunKeeper::learnersChanged, this, [this] { readLearners(); });
    // While already recording, opened may have been sent before this connect, so the learners are
    // read now.
    if (keeper_.stage() == RunKeeper::Stage::Recording)
        readLearners();
}

LearnerMenu::~LearnerMenu()
{
    delete chooser_.data();
}

void LearnerMenu::readLearners()
{
    keeper_.readLearners(this, [this](const std::vector<Learner> &learners) { learnersRead(learners); });
}

void LearnerMenu::learnersRead(const std::vector<Learner> &learners)
{
    learners_ = learners;
    classes_ = classesToChoose(learners);
    const QString chosenId = keeper_.learnerId();
    if (!chosenId.isEmpty()) {
        if (const Learner *chosen = offeredLearner(classes_, chosenId)) {
            // Read again from a roster, the name may be written anew.
            if (chosen->name != chosenName_)
                choose(*chosen);
        } else {
            qCInfo(lcRecord) << "the learner chosen is no longer offered (removed or hidden):"
                             << "the default learner's record is kept from now on";
            // An empty Learner has an empty id, so choose treats it as the default and clears
            // chosenName_.
            choose(Learner{});
        }
    }
    if (chooser()) {
        if (classes_.empty())
            chooser_->reject();
        else
            chooser_->setLearners(learners_, keeper_.learnerId());
    }
    showOnMenu();
    if (classes_.empty())
        offerPending_ = false;
    // Example: on the first read offered_ is false, so the chooser is offered; later it is offered
    // only when offerOnce set offerAfterRead_ and no chooser has opened yet.
    if (!offered_ || (offerAfterRead_ && !chooserOpened_)) {
        offered_ = true;
        offerPending_ = !classes_.empty();
        if (offerPending_)
            openChooser();
    }
    offerAfterRead_ = false;
}

void LearnerMenu::offerOnce()
{
    if (!ending_ && !chooserOpened_)
        offerAfterRead_ = true;
}

void LearnerMenu::addMenu(QMenuBar &bar, MenuHost &host)
{
    menuWindow_ = host.menuWindow();
    bar_ = &bar;
    // A new bar gets a menu of its own: with menu_ null, showOnMenu adds one to it.
    menu_ = nullptr;
    showOnMenu();
    // The chooser due at the start waits for the menu to be on screen.
    if (offerPending_)
        QTimer::singleShot(0, this, [this] { openChooser(); });
}

void LearnerMenu::showOnMenu()
{
    // Without a roster the bar carries nothing of this. The menu goes once
    // the handler under way has returned: its popup may be open.
    if (classes_.empty()) {
        if (menu_) {
            menu_->menuAction()->setVisible(false);
            menu_->deleteLater();
            menu_ = nullptr;
        }
        return;
    }
    if (!bar_)
        return;
    if (!menu_) {
        menu_ = bar_->addMenu(kMenuTitle);
        QAction *change = menu_->addAction(QStringLiteral("学習者を変える…"));
        change->setStatusTip(QStringLiteral("名簿から自分の名前を選び直します"));
        connect(change, &QAction::triggered, this, [this] { openChooser(); });
    }
    const QString name = chosenName_.isEmpty() ? defaultLearnerName() : chosenName_;
    menu_->setTitle(menuTitle(name, bar_->fontMetrics()));
}

QAction *LearnerMenu::menuAction() const
{
    return menu_ ? menu_->menuAction() : nullptr;
}

QAction *LearnerMenu::changeAction() const
{
    // The change action is the first one added to the menu in showOnMenu.
    return menu_ && !menu_->actions().isEmpty() ? menu_->actions().constFirst() : nullptr;
}

LearnerChooser *LearnerMenu::chooser() const
{
    // A chooser closed goes on the next turn of the event loop.
    return chooser_ && chooser_->isVisible() ? chooser_.data() : nullptr;
}

bool LearnerMenu::openChooser()
{
    // Returning here leaves offerPending_ set, so the offer is opened later from addMenu.
    if (ending_ || classes_.empty() || !menuWindow_ || !menuWindow_->isVisible())
        return false;
    offerPending_ = false;
    if (chooser()) {
        chooser_->raise();
        chooser_->activateWindow();
        return true;
    }
    chooser_ = new LearnerChooser([this](const Learner &learner) { choose(learner); }, menuWindow_);
    chooser_->setAttribute(Qt::WA_DeleteOnClose);
    chooser_->setLearners(learners_, keeper_.learnerId());
    chooser_->open();
    // Once set, neither offerOnce nor learnersRead offers the chooser again.
    chooserOpened_ = true;
    return true;
}

void LearnerMenu::choose(const Learner &learner)
{
    // An empty id also counts as the default, so keeper_ gets an empty id and the menu shows
    // defaultLearnerName().
    const bool isDefault = learner.isDefault || learner.id.isEmpty();
    keeper_.setLearner(isDefault ? QString() : learner.id);
    chosenName_ = isDefault ? QString() : learner.name;
    setCaptionSuffix(chosenName_);
    showOnMenu();
}

void LearnerMenu::endNow()
{
    // From here on openChooser refuses, and offerOnce sets nothing.
    ending_ = true;
    offerPending_ = false;
    if (chooser())
        chooser_->reject();
}

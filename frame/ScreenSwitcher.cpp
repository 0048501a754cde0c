/*
 * Carries out the screen switches asked for through Navigator. request closes the current screen
 * at once and queues a single settle for the next event-loop turn. settle destroys the old screen
 * before it makes the next one. Several requests in one turn collapse into the last one, except
 * that a pending quit stays.
 */
#include "frame/ScreenSwitcher.h"

#include <QTimer>

ScreenSwitcher::ScreenSwitcher(std::function<void()> endProgram) : endProgram_(std::move(endProgram)) {}

ScreenSwitcher::~ScreenSwitcher() = default;

void ScreenSwitcher::showMenu()
{
    request({Target::Menu});
}

bool ScreenSwitcher::hasMode(int modeCode) const
{
    return modeFactories_.count(modeCode) != 0;
}

void ScreenSwitcher::showMode(int modeCode)
{
    request({Target::Mode, modeCode});
}

void ScreenSwitcher::quit()
{
    request({Target::Quit});
}

void ScreenSwitcher::request(Request next)
{
    if (ended_)
        return;
    // Ending the program outranks any switch asked for in the same turn.
    if (pending_ && pending_->target == Target::Quit)
        return;
    const bool alreadyQueued = pending_.has_value();
    pending_ = next;
    if (current_) {
        current_->hide();
        for (QTimer *timer : current_->findChildren<QTimer *>())
            timer->stop();
        current_->setEnabled(false);
    }
    // Only the first request of a turn queues settle. For example, showMode(3) followed by
    // showMenu() in the same turn makes just the menu.
    if (!alreadyQueued)
        QTimer::singleShot(0, this, [this] { settle(); });
}

void ScreenSwitcher::settle()
{
    if (!pending_)
        return;
    const Request next = *pending_;
    pending_.reset();
    current_.reset();

    if (next.target == Target::Quit) {
        ended_ = true;
        if (endProgram_)
            endProgram_();
        return;
    }
    const Factory *factory = nullptr;
    if (next.target == Target::Menu) {
        factory = &menuFactory_;
    } else if (auto it = modeFactories_.find(next.modeCode); it != modeFactories_.end()) {
        factory = &it->second;
    } else {
        // A mode with no factory shows the menu instead; an empty menu factory leaves no screen at
        // all.
        factory = &menuFactory_;
    }
    if (!*factory)
        return;
    current_ = (*factory)();
    if (current_)
        current_->show();
}

#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (a logout, a service manager, Ctrl+C in a
// terminal, a closed terminal) into a call on the event loop, so the program
// can end the way its own "終了" item ends it instead of dying on the spot.
// The signal handler only writes the signal's number into a socket pair; the
// call comes from the socket's notifier, in whatever event loop is running.

#include <QObject>
#include <functional>

class QSocketNotifier;
class QWidget;

// For the end of the program: closes every visible top-level window but
// keep (the current screen). A dialog is rejected, so whoever opened it hears
// "no"; a dialog running an event loop of its own leaves it once that loop
// turns. Returns how many were visible.
int closeOtherWindows(const QWidget *keep);

class EndSignals final : public QObject {
public:
    // One at a time: the handlers are process-wide. They stay until the
    // object is gone, then the signals take their default action again.
    explicit EndSignals(std::function<void(int signal)> onSignal);
    ~EndSignals() override;
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

    static const int kSignals[3];

private:
    void readSignals();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
};

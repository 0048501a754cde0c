/*
 * A signal handler writes each signal number as one byte into a nonblocking socket pair, and a
 * QSocketNotifier on the read end calls readSignals in the event loop, which passes each byte to
 * the callback. The constructor installs the handler for SIGTERM, SIGINT and SIGHUP only after the
 * socket and notifier exist. The destructor restores the default actions before closing the
 * sockets. closeOtherWindows is a separate helper for ending the program.
 */
#include "frame/EndSignals.h"

#include "frame/FrameLog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

const int EndSignals::kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

namespace {

// The write end for the handler; only async-signal-safe calls touch it there.
volatile sig_atomic_t gWriteFd = -1;

extern "C" void onEndSignal(int signal)
{
    // A failing write sets errno; restoring it keeps the interrupted code from seeing a changed
    // value.
    const int savedErrno = errno;
    // Every signal number fits in one byte, so each signal is one byte in the socket.
    const unsigned char number = static_cast<unsigned char>(signal);
    if (gWriteFd >= 0) {
        // When the socket is full a signal is waiting already: enough.
        const ssize_t written = ::write(gWriteFd, &number, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal))
{
    // Nonblocking, so the handler's write returns at once on a full socket instead of hanging. On
    // failure no handler is installed and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
        qCWarning(lcFrame) << "signals will end the program abruptly: no socket pair:" << std::strerror(errno);
        fds_[0] = fds_[1] = -1;
        return;
    }
    // Set before the handlers are installed, so the first signal already finds the write end.
    gWriteFd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readSignals(); });

    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by one of these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals()
{
    // A negative descriptor means the socket pair failed and no handler was installed.
    if (fds_[1] < 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    // Defaults are back before the descriptor is cleared and closed, so the handler never writes
    // to a closed socket.
    gWriteFd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

int closeOtherWindows(const QWidget *keep)
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != keep && window->isVisible())
            windows.emplace_back(window);
    }
    // A window closed here may take others with it: each is looked at anew.
    for (const QPointer<QWidget> &window : windows) {
        if (!window || !window->isVisible())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->reject();
        else
            window->close();
    }
    // Counts every window collected, including those already closed by an earlier one.
    return static_cast<int>(windows.size());
}

void EndSignals::readSignals()
{
    unsigned char numbers[16];
    ssize_t got;
    // The read end is nonblocking: the loop drains every waiting byte and stops when read reports
    // none left.
    while ((got = ::read(fds_[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (onSignal_)
                onSignal_(numbers[i]);
        }
    }
}

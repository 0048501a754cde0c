#pragma once
// What the start-up harnesses watch from outside the program: the monotonic
// clock, a process's resident memory, and the top-level windows of the X
// display in DISPLAY (an Xvfb, no window manager) as they are mapped and
// first exposed.

#include "WindowSize.h"
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <time.h>

inline std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

class RootWatch {
public:
    RootWatch()
    {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_)) {
            std::fprintf(stderr, "cannot open the X display in DISPLAY\n");
            std::exit(2);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
    }
    ~RootWatch() { xcb_disconnect(conn_); }
    RootWatch(const RootWatch &) = delete;
    RootWatch &operator=(const RootWatch &) = delete;

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(conn_))
            std::free(event);
    }

    enum class Seen { Mapped, Exposed };

    // Waits for the next top-level window (not a popup) to be mapped or,
    // with exposures, first exposed; false on timeout. Exposures are
    // watched on every top-level window created from then on.
    bool next(std::int64_t deadlineNs, bool exposures, Seen &seen, std::int64_t &whenNs, xcb_window_t &window)
    {
        pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(conn_)) {
                const std::int64_t at = nowNs();
                const int type = event->response_type & 0x7f;
                bool found = false;
                if (type == XCB_CREATE_NOTIFY && exposures) {
                    auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (!created->override_redirect) {
                        const std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
                        xcb_change_window_attributes(conn_, created->window, XCB_CW_EVENT_MASK, &mask);
                        xcb_flush(conn_);
                    }
                } else if (type == XCB_MAP_NOTIFY) {
                    auto *notify = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (!notify->override_redirect) {
                        found = true;
                        seen = Seen::Mapped;
                        window = notify->window;
                    }
                } else if (type == XCB_EXPOSE) {
                    auto *expose = reinterpret_cast<xcb_expose_event_t *>(event);
                    found = true;
                    seen = Seen::Exposed;
                    window = expose->window;
                }
                std::free(event);
                if (found) {
                    whenNs = at;
                    return true;
                }
            }
            const std::int64_t left = deadlineNs - nowNs();
            if (left <= 0)
                return false;
            poll(&fd, 1, int(left / 1000000) + 1);
        }
    }

    // Waits for the next top-level window to be mapped; false on timeout.
    bool waitForMap(std::int64_t deadlineNs, std::int64_t &whenNs, xcb_window_t &window)
    {
        Seen seen = Seen::Mapped;
        while (next(deadlineNs, false, seen, whenNs, window)) {
            if (seen == Seen::Mapped)
                return true;
        }
        return false;
    }

    void size(xcb_window_t window, int &width, int &height) { windowSize(conn_, window, width, height); }

private:
    xcb_connection_t *conn_ = nullptr;
    xcb_window_t root_ = 0;
};

#pragma once
// The size of an X window as the server has it, for the harnesses that watch
// windows being mapped; width and height stay as they were if it is gone.

#include <cstdlib>
#include <xcb/xcb.h>

inline void windowSize(xcb_connection_t *conn, xcb_window_t window, int &width, int &height)
{
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr);
    if (reply) {
        width = reply->width;
        height = reply->height;
        std::free(reply);
    }
}

/*
 * Holds one switch and one feed under a mutex and connects them whichever is set first.
 */
#include "platform/input_feed.h"

#include <mutex>

namespace pl {

namespace {
std::mutex g_mutex;
InputFeedSwitch g_switch = nullptr;
InputFeedFn g_feed = nullptr;
} // namespace

void SetInputFeedSwitch(InputFeedSwitch sw) {
    InputFeedFn feed;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_switch = sw;
        feed = g_feed;
    }
    // Called after the lock is released, so the switch may itself call CurrentInputFeed without
    // deadlock.
    if (sw && feed)
        sw(feed);
}

void SetInputFeed(InputFeedFn feed) {
    InputFeedSwitch sw;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_feed == feed)
            return;
        g_feed = feed;
        sw = g_switch;
    }
    // Null is passed on too, as it tells the switch to stop.
    if (sw)
        sw(feed);
}

InputFeedFn CurrentInputFeed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_feed;
}

} // namespace pl

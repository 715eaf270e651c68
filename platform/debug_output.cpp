/*
 * Formats a trace into a fixed buffer and passes it to the installed sink and, when enabled, to
 * standard error, with one mutex around both.
 */
#include "platform/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace pl {
namespace {
std::mutex g_mutex;
DebugSink g_sink;
} // namespace

void DebugOutput(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    // Longer traces are cut to 1023 characters.
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::lock_guard lock(g_mutex);
    // The sink runs under the lock, so it must not call DebugOutput or SetDebugSink.
    if (g_sink) g_sink(buf);
    // The environment is read once, at the first trace.
    static const bool toStderr = std::getenv("POINTLARK_DEBUG") != nullptr;
    if (toStderr) std::fputs(buf, stderr);
}

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard lock(g_mutex);
    std::swap(g_sink, sink);
    return sink;
}

} // namespace pl

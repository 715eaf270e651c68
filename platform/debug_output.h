#pragma once
#include <functional>
#include <string_view>

namespace pl {

// The system debug output: traces with fixed formats. Written to standard error only when the
// environment variable POINTLARK_DEBUG is set (never to standard output, which tools own), and to
// the sink a test installs.
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DebugSink = std::function<void(std::string_view)>;
// Installs a sink that receives every trace (empty function to remove it). Returns the old one.
DebugSink SetDebugSink(DebugSink sink);

} // namespace pl

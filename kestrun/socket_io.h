#pragma once
// Small blocking helpers for the Unix socket of the virtual mouse.
#include <cstddef>
#include <string>

namespace kestrun {

// A connected stream socket, or -1 (errno set) when nothing listens at path.
int ConnectUnixSocket(const std::string& path);
bool WriteAll(int fd, const void* data, std::size_t n);
// Reads exactly n bytes, waiting at most timeoutMs for each chunk; false on timeout, EOF or error.
bool ReadExact(int fd, void* data, std::size_t n, int timeoutMs);

} // namespace kestrun

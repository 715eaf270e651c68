#pragma once
// Helpers of the fuzz targets: fuzz bytes as a file the real readers open.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace plfuzz {

// A directory of this process under /dev/shm (or /tmp), removed at exit. Its name is kept in
// a plain array, which outlives every exit handler.
inline const char* ScratchDir() {
    static char dir[64] = {};
    if (dir[0] == 0) {
        std::snprintf(dir, sizeof dir, "%s/pl-fuzz-XXXXXX", ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (!::mkdtemp(dir))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    return dir;
}

// Replaces the file at path with exactly these bytes.
inline void WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Aborts (a finding) when a property the code promises does not hold.
#define PLFUZZ_CHECK(cond)                                                                                   \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                  \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

} // namespace plfuzz

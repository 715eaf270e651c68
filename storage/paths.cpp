/*
 * Finds the directory the program runs from and derives the data directory from it. The override
 * is shared by all threads and is read and written only under its mutex.
 */
#include "storage/paths.h"

#include <mutex>

#include <limits.h>
#include <unistd.h>

namespace pl {

namespace {
std::mutex g_overrideMutex;
std::string g_override;

// An empty string stays empty, which is what lets an empty override mean none.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/')
        dir.push_back('/');
    return dir;
}
} // namespace

void SetExeDirectoryOverride(const std::string& dir) {
    std::lock_guard lock(g_overrideMutex);
    g_override = WithSlash(dir);
}

std::string ExeDirectory() {
    {
        std::lock_guard lock(g_overrideMutex);
        if (!g_override.empty())
            return g_override;
    }
    char buf[PATH_MAX];
    // readlink adds no NUL, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

std::string DataDirectory(const std::string& exeDir) {
    return WithSlash(exeDir) + "Data";
}
std::string DataDirectory() {
    return DataDirectory(ExeDirectory());
}

} // namespace pl

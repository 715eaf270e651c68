#include "storage/file_io.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace pl {

namespace {

// One lock per file, shared by every thread of the process; entries live as long as the process.
// The key is the normalised absolute path, so that two spellings of one file share a lock.
std::mutex& PathLock(const std::string& path) {
    static std::mutex mapMutex;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::string key = path;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    if (!ec)
        key = abs.lexically_normal().string();
    std::lock_guard lock(mapMutex);
    auto& slot = locks[key];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

// Writes the pieces in order with as few system calls as possible (writev in batches).
bool WritePieces(int fd, const std::vector<ByteSpan>& pieces) {
    constexpr std::size_t kBatch = 512;
    std::size_t i = 0;
    std::size_t offsetInFirst = 0; // bytes of pieces[i] already written
    while (i < pieces.size()) {
        iovec iov[kBatch];
        int count = 0;
        for (std::size_t k = i; k < pieces.size() && count < static_cast<int>(kBatch); ++k) {
            std::size_t skip = (k == i) ? offsetInFirst : 0;
            if (pieces[k].size == skip)
                continue;
            iov[count].iov_base = const_cast<char*>(static_cast<const char*>(pieces[k].data) + skip);
            iov[count].iov_len = pieces[k].size - skip;
            ++count;
        }
        if (count == 0)
            return true;
        ssize_t n = ::writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Advance past what was written.
        std::size_t left = static_cast<std::size_t>(n);
        while (i < pieces.size()) {
            std::size_t rest = pieces[i].size - offsetInFirst;
            if (left < rest) {
                offsetInFirst += left;
                break;
            }
            left -= rest;
            ++i;
            offsetInFirst = 0;
        }
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
    return WriteFileAtomically(path, std::vector<ByteSpan>{{data, size}});
}

bool WriteFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces) {
    std::lock_guard lock(PathLock(path));

    // Keep the permissions of the file being replaced; new files get rw-r--r--.
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;

    // A fixed temporary name: a save interrupted by a crash leaves at most one stale file, which
    // the next save of the same path overwrites.
    // Whatever is there (a stale file, a link) is removed first, never written through.
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool ok = WritePieces(fd, pieces);
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* errnoOut) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errnoOut)
            *errnoOut = errno;
        return false;
    }
    int err = 0;
    try {
        struct stat st {};
        std::size_t expected = 0;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            expected = static_cast<std::size_t>(st.st_size);
        // Read straight into the buffer; keep reading past the expected size in case the file
        // grew, until end of file.
        out.resize(expected > 0 ? expected : 65536);
        std::size_t got = 0;
        for (;;) {
            if (got == out.size())
                out.resize(out.size() + 65536);
            ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
    } catch (...) {
        err = ENOMEM;
    }
    ::close(fd);
    if (errnoOut)
        *errnoOut = err;
    if (err != 0)
        out.clear();
    return err == 0;
}

bool ReadFilePrefix(const std::string& path, void* buffer, std::size_t size, std::size_t* got,
                    int* errnoOut) {
    if (got)
        *got = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errnoOut)
            *errnoOut = errno;
        return false;
    }
    std::size_t done = 0;
    int err = 0;
    while (done < size) {
        ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got)
        *got = done;
    if (errnoOut)
        *errnoOut = err;
    return err == 0;
}

bool EnsureDirectory(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    if (::mkdir(dir.c_str(), 0755) == 0)
        return true;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode); // created by someone else meanwhile
}

} // namespace pl

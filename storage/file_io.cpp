#include "storage/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace pl {

namespace {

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

std::string BaseOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once symbolic links are followed (the path itself when it is none, or
// when the chain ends in a name that does not exist yet: that name is then created).
bool ResolveLinks(std::string path, std::string& out) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return false;
        std::string target(buf, static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : DirectoryOf(path) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

// An advisory lock on a directory, held while one of its files is replaced. Every save of ours
// takes it, in this process or another, so two replacements of one file never interleave.
class DirectoryLock {
  public:
    explicit DirectoryLock(const std::string& dir) {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        int rc;
        do
            rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DirectoryLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

bool Fail(int* errnoOut, int err) {
    if (errnoOut)
        *errnoOut = err;
    return false;
}

} // namespace

std::string FileErrorText(int err) {
    if (err == kErrNotRegularFile)
        return "not a regular file";
    if (err == kErrFileTooLarge)
        return "file too large";
    return std::strerror(err);
}

std::string TemporaryPrefix(const std::string& path) {
    return DirectoryOf(path) + "/." + BaseOf(path) + ".";
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, int* errnoOut) {
    return WriteFileAtomically(path, std::vector<ByteSpan>{{data, size}}, errnoOut);
}

bool WriteFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces, int* errnoOut) {
    if (errnoOut)
        *errnoOut = 0;
    std::string target;
    if (!ResolveLinks(path, target))
        return Fail(errnoOut, errno);
    const std::string dir = DirectoryOf(target);
    DirectoryLock lock(dir);
    if (lock.fd() < 0)
        return Fail(errnoOut, errno);

    // Keep the permissions of the file being replaced; new files get rw-r--r--. A file that may
    // not be written is left as it is, even where the directory would let it be replaced.
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return Fail(errnoOut, kErrNotRegularFile);
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return Fail(errnoOut, EACCES);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Fail(errnoOut, errno);
    }

    std::string tmp = TemporaryPrefix(target) + "XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(errnoOut, errno);
    bool ok = WritePieces(fd, pieces);
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return Fail(errnoOut, err);
    }
    // Make the rename itself durable.
    ::fsync(lock.fd());
    return true;
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string dir = DirectoryOf(path);
    const std::string prefix = "." + BaseOf(path) + ".";
    DirectoryLock lock(dir); // no save of ours runs meanwhile: what matches is left from a crash
    if (lock.fd() < 0)
        return;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st {};
        const std::string full = dir + "/" + name;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(full.c_str());
    }
    ::closedir(d);
}

int OpenDataFile(const std::string& path, std::size_t maxSize, std::size_t* sizeOut, int* errnoOut) {
    if (sizeOut)
        *sizeOut = 0;
    // Non-blocking, so that a FIFO or a device node in place of the file cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Fail(errnoOut, errno);
        return -1;
    }
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = kErrNotRegularFile;
    else if (static_cast<unsigned long long>(st.st_size) > maxSize)
        err = kErrFileTooLarge;
    if (err != 0) {
        ::close(fd);
        Fail(errnoOut, err);
        return -1;
    }
    if (sizeOut)
        *sizeOut = static_cast<std::size_t>(st.st_size);
    if (errnoOut)
        *errnoOut = 0;
    return fd;
}

long ReadFully(int fd, void* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* errnoOut, std::size_t maxSize) {
    out.clear();
    std::size_t size = 0;
    const int fd = OpenDataFile(path, maxSize, &size, errnoOut);
    if (fd < 0)
        return false;
    int err = 0;
    try {
        // Exactly the size the file has now; a file growing meanwhile is read as it was.
        out.resize(size);
        const long got = ReadFully(fd, out.data(), size);
        if (got < 0)
            err = errno;
        else
            out.resize(static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    ::close(fd);
    if (err != 0) {
        out.clear();
        out.shrink_to_fit();
        return Fail(errnoOut, err);
    }
    return true;
}

bool ReadFilePrefix(const std::string& path, void* buffer, std::size_t size, std::size_t* got,
                    int* errnoOut) {
    if (got)
        *got = 0;
    std::size_t fileSize = 0;
    const int fd = OpenDataFile(path, SIZE_MAX, &fileSize, errnoOut);
    if (fd < 0)
        return false;
    const long n = ReadFully(fd, buffer, size < fileSize ? size : fileSize);
    const int err = n < 0 ? errno : 0;
    ::close(fd);
    if (got && n > 0)
        *got = static_cast<std::size_t>(n);
    if (err != 0)
        return Fail(errnoOut, err);
    return true;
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

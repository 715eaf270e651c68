#include "platform/instance_socket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace pl {
namespace {

constexpr char kWake[] = "wake";
constexpr char kAck[] = "ok\n";
constexpr size_t kMaxLine = 64;

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// A socket file of this user: the only kind of file at the path that may be removed.
bool IsOwnSocketFile(const std::string& path, struct stat* out = nullptr) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if (out)
        *out = st;
    return true;
}

} // namespace

bool PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == ::getuid();
}

InstanceSocket::~InstanceSocket() {
    for (const auto& [fd, bytes] : pending_)
        ::close(fd);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        // Remove the socket file if it is still the one this instance made.
        struct stat st {};
        if (IsOwnSocketFile(path_, &st) && st.st_dev == boundDev_ && st.st_ino == boundIno_)
            ::unlink(path_.c_str());
    }
}

std::string InstanceSocket::DefaultPath() {
    return DefaultPath(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
}

std::string InstanceSocket::DefaultPath(const char* runtime, const std::string& tmpBase) {
    const std::string uid = std::to_string(::getuid());
    if (runtime && *runtime) {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string dir = runtime;
            if (dir.back() != '/')
                dir += '/';
            return dir + "pointlark-" + uid + ".sock";
        }
    }
    // A directory of our own in the shared temporary directory: made 0700, and used only when
    // it is a real directory of this user that nobody else may enter.
    const std::string dir = tmpBase + "/pointlark-" + uid + "-run";
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir + "/instance.sock";
}

InstanceSocket::Outcome InstanceSocket::Acquire(const std::string& path) {
    if (listenFd_ >= 0)
        return Outcome::First;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool refused = false;
        if (AskRunning(path, refused))
            return Outcome::OtherRunning;
        // Only a socket nobody listens on is stale: a busy or foreign listener stays.
        if (refused && IsOwnSocketFile(path))
            ::unlink(path.c_str());
        if (Listen(path))
            return Outcome::First;
        // Another start may have taken the path between our connect and listen: ask again.
    }
    return Outcome::Failed;
}

bool InstanceSocket::AskRunning(const std::string& path, bool& refused) {
    refused = false;
    sockaddr_un addr;
    if (!MakeAddress(path, addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        refused = errno == ECONNREFUSED;
        ::close(fd);
        return false;
    }
    // A socket of that name served by someone else is not our instance: tell it nothing.
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        return false;
    }
    const std::string request = std::string(kWake) + "\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return false;
    }
    // The running instance acknowledges once it has taken the request; a slow one still has it.
    pollfd p{fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        char ack[sizeof kAck];
        [[maybe_unused]] ssize_t n = ::recv(fd, ack, sizeof ack, MSG_DONTWAIT);
    }
    ::close(fd);
    return true;
}

bool InstanceSocket::Listen(const std::string& path) {
    // The socket is bound under a name of this process, listens, and only then is linked to the
    // shared path: a later start never finds the path without a listener behind it, and of two
    // starts at once only one can link it.
    const std::string temp = path + "." + std::to_string(::getpid());
    sockaddr_un addr, target;
    if (!MakeAddress(path, target) || !MakeAddress(temp, addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (IsOwnSocketFile(temp))
        ::unlink(temp.c_str());
    // Made with mode 0600 from the start: only this user may connect.
    const mode_t oldMask = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(oldMask);
    struct stat st {};
    if (bound != 0 || ::listen(fd, 8) != 0 || !IsOwnSocketFile(temp, &st)) {
        if (bound == 0)
            ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    if (!linked) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    boundDev_ = st.st_dev;
    boundIno_ = st.st_ino;
    return true;
}

std::vector<int> InstanceSocket::AcceptConnections() {
    std::vector<int> accepted;
    if (listenFd_ < 0)
        return accepted;
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // EAGAIN: none left; anything else: try again on the next readiness
        }
        if (!PeerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        pending_[fd];
        accepted.push_back(fd);
    }
    return accepted;
}

void InstanceSocket::CloseConnection(int fd) {
    pending_.erase(fd);
    ::close(fd);
}

InstanceSocket::ReadResult InstanceSocket::ReadConnection(int fd) {
    ReadResult result;
    auto it = pending_.find(fd);
    if (it == pending_.end()) {
        result.closed = true;
        return result;
    }
    std::string& line = it->second;
    bool end = false;
    for (;;) {
        char buf[kMaxLine];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            line.append(buf, static_cast<size_t>(n));
            if (line.size() > 2 * kMaxLine)
                break; // handled (and refused) below
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        end = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    for (size_t nl; !result.closed && (nl = line.find('\n')) != std::string::npos;) {
        const std::string request = line.substr(0, nl);
        line.erase(0, nl + 1);
        if (request == kWake) {
            ::send(fd, kAck, sizeof kAck - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            result.wake = true;
        } else {
            result.closed = true;
        }
    }
    if (result.closed || end || line.size() > kMaxLine) {
        CloseConnection(fd);
        result.closed = true;
    }
    return result;
}

} // namespace pl

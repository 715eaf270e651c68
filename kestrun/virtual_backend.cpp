/*
 * Carries feature and report transfers to a mouse process over Unix stream sockets, with a
 * separate connection for each role. OpenChannel connects and shakes hands, and the open methods
 * keep the resulting descriptors. SetFeature, GetFeature and Write go through Exchange, which
 * sends one request and waits for its answer while the caller holds mutex_, so two transfers
 * cannot mix their bytes. MonitorLoop keeps a connection of its own and turns changes of the
 * socket file and messages from the mouse into arrival and event notifications.
 */
#include "kestrun/virtual_backend.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "kestrun/socket_io.h"
#include "kestrun/virtual_protocol.h"

namespace kestrun {
namespace {
constexpr int kAnswerTimeoutMs = 2000;

// Resetting fd to -1 makes a second close harmless and marks the channel as closed for the other
// methods.
void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// The answer type that belongs to a request type.
uint8_t ReplyTypeOf(uint8_t request) {
    switch (static_cast<char>(request)) {
    case vproto::kSet: return static_cast<uint8_t>(vproto::kSetReply);
    case vproto::kGet: return static_cast<uint8_t>(vproto::kGetReply);
    case vproto::kWrite: return static_cast<uint8_t>(vproto::kWriteReply);
    default: return 0;
    }
}
} // namespace

// The monitor has to stop first, because MonitorLoop uses socketPath_ and other members of this
// object.
VirtualBackend::~VirtualBackend() {
    StopMonitor();
    std::lock_guard lock(mutex_);
    CloseFd(featureFd_);
    CloseFd(reportFd_);
}

// The status starts as unplugged, so a failure before a valid reply reads as an absent mouse. A
// valid reply returns the descriptor whatever its status says: OpenOne insists on open, while the
// monitor also stays connected to an unplugged mouse. The caller owns the descriptor.
int VirtualBackend::OpenChannel(char role, uint8_t* status, uint8_t* plugged) {
    *status = vproto::kStatusUnplugged;
    *plugged = 0;
    int fd = ConnectUnixSocket(socketPath_);
    if (fd < 0)
        return -1;
    // Only a mouse served by our own user is taken: another user's socket could feed us anything.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
        CloseFd(fd);
        return -1;
    }
    const int vid = vendorId_, pid = productId_;
    // Both ids go high byte first: a vendor id of 0x1234 is sent as 0x12, 0x34.
    const uint8_t hello[6] = {static_cast<uint8_t>(vproto::kHello), static_cast<uint8_t>(role),
                              static_cast<uint8_t>(vid >> 8),       static_cast<uint8_t>(vid),
                              static_cast<uint8_t>(pid >> 8),       static_cast<uint8_t>(pid)};
    uint8_t reply[3] = {};
    if (!WriteAll(fd, hello, sizeof hello) || !ReadExact(fd, reply, sizeof reply, kAnswerTimeoutMs) ||
        reply[0] != vproto::kHelloReply) {
        CloseFd(fd);
        return -1;
    }
    *status = reply[1];
    *plugged = reply[2];
    return fd;
}

// Replaces whatever fd held, so reopening cannot leak the earlier connection. The caller must hold
// mutex_.
int VirtualBackend::OpenOne(char role, int& fd) {
    CloseFd(fd);
    uint8_t status = 0, plugged = 0;
    int c = OpenChannel(role, &status, &plugged);
    if (c >= 0 && status != vproto::kStatusOpen) {
        CloseFd(c);
        c = -1;
    }
    fd = c;
    if (fd >= 0)
        SetStatus(OpenStatus::Ok, socketPath_);
    else
        SetStatus(status == vproto::kStatusDenied ? OpenStatus::NoPermission : OpenStatus::Absent, socketPath_);
    return fd >= 0 ? 1 : 0;
}

int VirtualBackend::OpenFeature() {
    std::lock_guard lock(mutex_);
    return OpenOne(vproto::kRoleFeature, featureFd_);
}

// Success needs both channels, so the feature channel has to be opened first. If only the report
// channel opens, OpenOne records Ok, which is then corrected to Absent and 0 is returned. A
// NoPermission status is kept, being the more precise reason.
int VirtualBackend::OpenReport() {
    std::lock_guard lock(mutex_);
    OpenOne(vproto::kRoleReport, reportFd_);
    const bool open = featureFd_ >= 0 && reportFd_ >= 0;
    if (open)
        SetStatus(OpenStatus::Ok, socketPath_);
    else if (Status(nullptr) != OpenStatus::NoPermission)
        SetStatus(OpenStatus::Absent, socketPath_);
    return open ? 1 : 0;
}

void VirtualBackend::CloseFeature() {
    std::lock_guard lock(mutex_);
    CloseFd(featureFd_);
}

void VirtualBackend::CloseReport() {
    std::lock_guard lock(mutex_);
    CloseFd(reportFd_);
}

// The caller must hold mutex_ and pass the exact answer size m for the request type. True means
// only that a matching answer came, for example 's' for 'S'; whether the mouse accepted the
// request is in answer[1].
bool VirtualBackend::Exchange(int& fd, const uint8_t* request, std::size_t n, uint8_t* answer,
                              std::size_t m) {
    if (fd < 0)
        return false;
    if (!WriteAll(fd, request, n) || !ReadExact(fd, answer, m, kAnswerTimeoutMs) ||
        answer[0] != ReplyTypeOf(request[0])) {
        // The mouse closed the channel (unplugged or gone), or the stream is out of step: the
        // channel stays closed until reopened, so no later answer is taken for another request.
        CloseFd(fd);
        return false;
    }
    return true;
}

int VirtualBackend::SetFeature(uint8_t* buffer, int length) {
    if (buffer == nullptr || length != 8)
        return 0;
    uint8_t req[9] = {static_cast<uint8_t>(vproto::kSet)};
    std::memcpy(req + 1, buffer, 8);
    uint8_t ans[2] = {};
    std::lock_guard lock(mutex_);
    if (!Exchange(featureFd_, req, sizeof req, ans, sizeof ans))
        return 0;
    return ans[1] != 0 ? 1 : 0;
}

int VirtualBackend::GetFeature(uint8_t* buffer, int length) {
    if (buffer == nullptr || length != 8)
        return 0;
    uint8_t req[9] = {static_cast<uint8_t>(vproto::kGet)};
    std::memcpy(req + 1, buffer, 8);
    // Type byte, result byte, then the eight data bytes, which therefore start at ans + 2.
    uint8_t ans[10] = {};
    std::lock_guard lock(mutex_);
    if (!Exchange(featureFd_, req, sizeof req, ans, sizeof ans))
        return 0;
    if (ans[1] == 0)
        return 0;
    // The buffer is overwritten only on success; after a failure it still holds the caller's
    // request.
    std::memcpy(buffer, ans + 2, 8);
    return 1;
}

int VirtualBackend::Write(uint8_t* buffer, int length) {
    if (buffer == nullptr || length != 32)
        return 0;
    uint8_t req[33] = {static_cast<uint8_t>(vproto::kWrite)};
    std::memcpy(req + 1, buffer, 32);
    uint8_t ans[2] = {};
    std::lock_guard lock(mutex_);
    if (!Exchange(reportFd_, req, sizeof req, ans, sizeof ans))
        return 0;
    return ans[1] != 0 ? 1 : 0;
}

int VirtualBackend::Read(uint8_t*, int) {
    return 0; // the virtual mouse sends no input reports on the frame channel
}

// Runs until wakeFd reports something. The connection and both flags are locals of this loop, so
// they need no lock.
void VirtualBackend::MonitorLoop(int wakeFd) {
    namespace fs = std::filesystem;
    const fs::path socket(socketPath_);
    // The directory is watched because the socket may not exist yet. "/run/m.sock" gives "/run"
    // and "m.sock"; a bare "m.sock" gives "." as directory.
    const std::string dir = socket.has_parent_path() ? socket.parent_path().string() : std::string(".");
    const std::string base = socket.filename().string();

    // The socket appearing or vanishing in its directory is the mouse arriving or leaving.
    const int inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd >= 0)
        inotify_add_watch(inotifyFd, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM);

    int conn = -1;
    bool matching = false; // the mouse behind the socket has our vendor and product id
    bool present = false;  // ... and is plugged in
    // Posts only on a change, so repeated reports of the same state give a single notification.
    auto setPresent = [&](bool now, bool post) {
        if (now == present)
            return;
        present = now;
        if (post)
            PostArrival(now);
    };
    // An unplugged mouse or one with other ids keeps its connection; for the unplugged one, a
    // later 'P' message announces the plugging in.
    auto connectMonitor = [&](bool post) {
        uint8_t status = 0, plugged = 0;
        conn = OpenChannel(vproto::kRoleMonitor, &status, &plugged);
        matching = conn >= 0 && status != vproto::kStatusOtherDevice;
        setPresent(matching && plugged != 0, post);
    };
    auto dropMonitor = [&] {
        CloseFd(conn);
        setPresent(false, true);
    };

    connectMonitor(false); // a mouse already there at start is no arrival
    MonitorReady();
    for (;;) {
        // poll skips negative descriptors, so a missing connection or a failed inotify_init1 needs
        // no special case here.
        pollfd fds[3] = {{wakeFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}, {conn, POLLIN, 0}};
        const int r = poll(fds, 3, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            alignas(inotify_event) char buf[4096];
            const ssize_t n = read(inotifyFd, buf, sizeof buf);
            for (ssize_t off = 0; n > 0 && off < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
                // Records vary in length: each is the fixed header plus ev->len bytes of padded
                // name, and one read can return several.
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                if (ev->len == 0 || base != ev->name)
                    continue;
                if (ev->mask & (IN_CREATE | IN_MOVED_TO)) {
                    if (conn >= 0)
                        dropMonitor(); // a new mouse replaced the old socket
                    connectMonitor(true);
                } else if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    dropMonitor();
                }
            }
        }
        if (conn >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            uint8_t type = 0;
            if (!ReadExact(conn, &type, 1, kAnswerTimeoutMs)) {
                dropMonitor();
                continue;
            }
            // An unknown type gives -1 and a frame's 32 bytes exceed the buffer. Without a usable
            // size the next message's start can't be found, so the connection is dropped.
            const int size = vproto::PayloadSize(static_cast<char>(type));
            uint8_t payload[16] = {};
            if (size < 0 || size > static_cast<int>(sizeof payload) ||
                !ReadExact(conn, payload, static_cast<std::size_t>(size), kAnswerTimeoutMs)) {
                dropMonitor();
                continue;
            }
            // This test comes after the payload has been read, so that ignored messages still
            // leave the stream at a type byte.
            if (!matching)
                continue;
            if (type == vproto::kPlug) {
                setPresent(payload[0] != 0, true);
            } else if (type == vproto::kEvent && present) {
                // Class and value are joined from big-endian pairs: bytes 0x01, 0x02 become
                // 0x0102, or 258.
                PostEvent((payload[0] << 8) | payload[1], (payload[2] << 8) | payload[3]);
            }
        }
    }
    CloseFd(conn);
    if (inotifyFd >= 0)
        close(inotifyFd);
}

} // namespace kestrun

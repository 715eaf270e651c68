/*
 * Serves one virtual mouse to several local clients from a single thread built around poll. Run
 * collects each client's bytes and Serve cuts them into messages: the first must be a hello that
 * fixes the client's role, and later ones are requests passed to the mouse and answered on the
 * same socket. Command lines change the mouse and are announced to the monitor clients through
 * Broadcast. Listen has to succeed before Run, which otherwise falls straight through to Shutdown.
 */
#include "virtualmouse/mouse_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "kestrun/socket_io.h"
#include "kestrun/virtual_protocol.h"

namespace pl::vm {
namespace vp = kestrun::vproto;

namespace {
bool FillAddress(sockaddr_un& addr, const std::string& path) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // The path must leave room for a final zero, which the cleared structure supplies. With
    // Linux's 108-byte sun_path the longest accepted path has 107 characters.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}
} // namespace

MouseServer::~MouseServer() {
    // Harmless after Run has already shut down: the client list is empty and listenFd_ is -1.
    Shutdown();
}

bool MouseServer::Listen(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    sockaddr_un addr;
    if (!FillAddress(addr, path))
        return fail("socket path too long or empty: " + path);

    struct stat st {};
    // lstat does not follow links, so a symbolic link at the path is refused even if it points to
    // a socket.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return fail("refusing to replace " + path + ": not a socket");
        // A successful connection proves a live server. A failed one marks the socket as stale,
        // and it is replaced further down.
        const int probe = kestrun::ConnectUnixSocket(path);
        if (probe >= 0) {
            close(probe);
            return fail("another virtual mouse is listening on " + path);
        }
    }

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(std::string("socket: ") + std::strerror(errno));
    // Bound under a temporary name and renamed into place once listening, so that the socket
    // appears ready to connect (watchers take its appearance as the mouse arriving).
    std::string tmp = path + ".~" + std::to_string(getpid());
    sockaddr_un tmpAddr;
    // For "/run/m.sock" and process 1234 the temporary name is "/run/m.sock.~1234". If the longer
    // name does not fit, the socket is bound at the final path directly, which first needs the old
    // file removed because bind refuses an existing one.
    const bool viaTmp = FillAddress(tmpAddr, tmp);
    if (!viaTmp)
        unlink(path.c_str()); // stale socket checked above
    else
        unlink(tmp.c_str());
    // The mask keeps group and others out from the moment bind creates the file. It applies to the
    // whole process, so it is put back straight away.
    const mode_t oldMask = umask(0077);
    const int b = bind(fd, reinterpret_cast<const sockaddr*>(viaTmp ? &tmpAddr : &addr), sizeof addr);
    umask(oldMask);
    const std::string bound = viaTmp ? tmp : path;
    if (b != 0) {
        // Copied before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        close(fd);
        return fail("cannot bind " + bound + ": " + why);
    }
    // bind leaves the owner's execute bit set under this mask; chmod brings the mode to exactly
    // 0600.
    chmod(bound.c_str(), 0600);
    // rename runs only once the socket is listening, and it replaces a stale socket in one step,
    // with no moment when the path is missing.
    if (listen(fd, 16) != 0 || (viaTmp && rename(tmp.c_str(), path.c_str()) != 0)) {
        const std::string why = std::strerror(errno);
        unlink(bound.c_str());
        close(fd);
        return fail("cannot listen on " + path + ": " + why);
    }
    // The members are set only after every step has worked, so a failed Listen leaves Shutdown
    // nothing to close or unlink.
    listenFd_ = fd;
    path_ = path;
    struct stat mine {};
    // Renaming keeps the inode, so this number identifies our socket file when Shutdown decides
    // whether to remove it.
    if (lstat(path.c_str(), &mine) == 0)
        inode_ = mine.st_ino;
    return true;
}

void MouseServer::Shutdown() {
    for (auto& c : clients_)
        close(c.fd);
    clients_.clear();
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        // Remove our socket only if it is still ours (nobody put another one in its place).
        struct stat st {};
        if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode_)
            unlink(path_.c_str());
    }
}

void MouseServer::Accept() {
    // Takes all waiting connections in one go; the listener is non-blocking, so accept4 fails
    // instead of waiting once the queue is empty.
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Only processes of the same user may talk to the mouse.
        ucred cred{};
        socklen_t len = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
            close(fd);
            continue;
        }
        // Role 0 means that no hello has arrived yet; Serve accepts nothing else from such a
        // client.
        clients_.push_back({fd, 0, {}});
    }
}

void MouseServer::Broadcast(const uint8_t* msg, std::size_t n) {
    // A monitor that cannot take a whole message is dropped rather than left with half of one.
    for (auto& c : clients_) {
        if (c.role == vp::kRoleMonitor && !kestrun::WriteAll(c.fd, msg, n)) {
            close(c.fd);
            // Marked with -1 and erased after the loop, because erasing here would upset the
            // iteration.
            c.fd = -1;
        }
    }
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
                   clients_.end());
}

// Closes everything but the monitors, including clients that have not said hello. Monitors stay so
// that they can hear about the plug change.
void MouseServer::DropChannels() {
    for (auto& c : clients_) {
        if (c.role != vp::kRoleMonitor) {
            close(c.fd);
            c.fd = -1;
        }
    }
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
                   clients_.end());
}

// Handles every complete message in the client's buffer. False tells Run to close the client; the
// buffer is then left as it is, since it goes away with the client.
bool MouseServer::Serve(Client& c) {
    std::size_t pos = 0;
    bool keep = true;
    while (keep && pos < c.in.size()) {
        const char type = static_cast<char>(c.in[pos]);
        const int size = vp::PayloadSize(type);
        if (size < 0)
            return false;
        // An incomplete message stays in the buffer until more bytes arrive: a type with 8 payload
        // bytes needs 9, so with 5 present the loop stops here.
        if (c.in.size() - pos < static_cast<std::size_t>(1 + size))
            break;
        const uint8_t* p = c.in.data() + pos + 1;
        pos += 1 + size;
        if (c.role == 0) {
            if (type != vp::kHello)
                return false;
            const char role = static_cast<char>(p[0]);
            if (role != vp::kRoleMonitor && role != vp::kRoleFeature && role != vp::kRoleReport)
                return false;
            // The ids arrive high byte first: 0x12 followed by 0x34 reads as 0x1234.
            const int vid = (p[1] << 8) | p[2], pid = (p[3] << 8) | p[4];
            const bool ours =
                vid == (mouse_.identity().vendorId & 0xFFFF) && pid == (mouse_.identity().productId & 0xFFFF);
            // The order sets which reason is reported: a wrong id hides the unplugged state, and
            // that in turn hides a denial.
            const uint8_t status = !ours               ? vp::kStatusOtherDevice
                                   : !mouse_.plugged() ? vp::kStatusUnplugged
                                   : denied_           ? vp::kStatusDenied
                                                       : vp::kStatusOpen;
            const uint8_t reply[3] = {static_cast<uint8_t>(vp::kHelloReply), status,
                                      mouse_.plugged() ? uint8_t{1} : uint8_t{0}};
            if (!kestrun::WriteAll(c.fd, reply, sizeof reply))
                return false;
            c.role = role;
            // The reply has already gone out, so a refused channel learns the reason before it is
            // closed. A monitor stays connected whatever the status, so it can wait for the mouse
            // to be plugged in.
            if (role != vp::kRoleMonitor && status != vp::kStatusOpen)
                keep = false;
            continue;
        }
        if (c.role == vp::kRoleMonitor)
            return false; // monitors only listen
        uint8_t buf[8];
        switch (type) {
        case vp::kSet: {
            // The request is copied because p points into the receive buffer, while the mouse gets
            // a separate 8-byte block to work on.
            std::memcpy(buf, p, 8);
            const uint8_t reply[2] = {static_cast<uint8_t>(vp::kSetReply),
                                      mouse_.SetFeature(buf) ? uint8_t{1} : uint8_t{0}};
            if (!kestrun::WriteAll(c.fd, reply, sizeof reply))
                return false;
            break;
        }
        case vp::kGet: {
            std::memcpy(buf, p, 8);
            // The reply is the type, a success byte and the 8 bytes of buf, which are sent even
            // when GetFeature reports failure.
            uint8_t reply[10] = {static_cast<uint8_t>(vp::kGetReply)};
            reply[1] = mouse_.GetFeature(buf) ? 1 : 0;
            std::memcpy(reply + 2, buf, 8);
            if (!kestrun::WriteAll(c.fd, reply, sizeof reply))
                return false;
            break;
        }
        case vp::kWrite: {
            const uint8_t reply[2] = {static_cast<uint8_t>(vp::kWriteReply),
                                      mouse_.Write(p) ? uint8_t{1} : uint8_t{0}};
            if (!kestrun::WriteAll(c.fd, reply, sizeof reply))
                return false;
            break;
        }
        default:
            // A second hello also ends up here, as the role is fixed once for the life of the
            // connection.
            return false;
        }
    }
    // Removes the handled messages in one step; until now p had to point into unchanged data.
    c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(pos));
    return keep;
}

// Runs one command line and writes its answer to out. False is returned for quit alone; a wrong
// command gets an error line and the server carries on.
bool MouseServer::Command(const std::string& line, std::FILE* out) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    auto reply = [&](const std::string& text) {
        std::fprintf(out, "%s\n", text.c_str());
        std::fflush(out);
    };
    // Announces a change to the monitors and returns true only if it was sent, so the callers
    // below change the mouse only for a valid value on a plugged mouse.
    auto event = [&](unsigned cls, long value, long lo, long hi) {
        if (!mouse_.plugged()) {
            reply("error: the mouse is unplugged");
            return false;
        }
        if (value < lo || value > hi) {
            reply("error: " + cmd + " takes " + std::to_string(lo) + ".." + std::to_string(hi));
            return false;
        }
        // Class and value are both sent high byte first: "dpi 3" gives 0x07, 0x00, 0x00, 0x03
        // after the type byte.
        const uint8_t msg[5] = {static_cast<uint8_t>(vp::kEvent), static_cast<uint8_t>(cls >> 8),
                                static_cast<uint8_t>(cls), static_cast<uint8_t>(value >> 8),
                                static_cast<uint8_t>(value)};
        Broadcast(msg, sizeof msg);
        return true;
    };
    if (cmd.empty())
        return true;
    if (cmd == "quit") {
        reply("ok quit");
        return false;
    }
    if (cmd == "state") {
        reply(mouse_.StateJson());
        return true;
    }
    if (cmd == "plug" || cmd == "unplug") {
        const bool plug = cmd == "plug";
        // Repeating the current state still answers ok, but closes no channel and sends no
        // message.
        if (plug != mouse_.plugged()) {
            mouse_.SetPlugged(plug);
            if (!plug)
                DropChannels();
            const uint8_t msg[2] = {static_cast<uint8_t>(vp::kPlug), plug ? uint8_t{1} : uint8_t{0}};
            Broadcast(msg, sizeof msg);
        }
        reply("ok " + cmd);
        return true;
    }
    if (cmd == "deny" || cmd == "allow") {
        // Opening the channels is refused as the system refuses a node without permission.
        denied_ = cmd == "deny";
        reply("ok " + cmd);
        return true;
    }
    if (cmd == "dpi" || cmd == "rate" || cmd == "mode") {
        long value = 0;
        // Text that is not a number, and a number too large for long, both fail here. Anything
        // after the number is ignored, so "dpi 3 x" counts as "dpi 3".
        if (!(in >> value)) {
            reply("error: " + cmd + " needs a number");
            return true;
        }
        bool sent = false;
        // Monitors are told first and the mouse changes after. As one thread does everything, no
        // client request can be served between the two.
        if (cmd == "dpi" && (sent = event(0x0700, value, 1, 8)))
            mouse_.SwitchDpiStage(static_cast<int>(value));
        if (cmd == "rate" && (sent = event(0x0500, value, 1, 255)))
            mouse_.SwitchReportInterval(static_cast<int>(value));
        if (cmd == "mode" && (sent = event(0x0800, value, 1, 2)))
            mouse_.SwitchButtonMode(static_cast<int>(value));
        if (sent)
            reply("ok " + cmd + " " + std::to_string(value));
        return true;
    }
    reply("error: unknown command " + cmd + " (plug, unplug, dpi N, rate MS, mode N, state, quit)");
    return true;
}

void MouseServer::Run(int commandFd, int signalFd, std::FILE* out) {
    std::string pending;
    bool running = true;
    while (running && listenFd_ >= 0) {
        // Rebuilt every round because clients come and go. Slots 0 to 2 are the listener, the
        // commands and the signals; clients start at 3.
        std::vector<pollfd> fds = {{listenFd_, POLLIN, 0}, {commandFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
        for (const auto& c : clients_)
            fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[2].revents)
            break; // SIGINT or SIGTERM
        // Clients first, so that transfers already sent are served before a command changes the mouse.
        std::vector<int> dead;
        for (std::size_t i = 3; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            auto it = std::find_if(clients_.begin(), clients_.end(),
                                   [&](const Client& c) { return c.fd == fds[i].fd; });
            if (it == clients_.end())
                continue;
            uint8_t buf[4096];
            // Reads at most 4096 bytes a round; poll reports the socket again if more is waiting.
            // A result of 0 means the peer has closed.
            const ssize_t n = recv(it->fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                dead.push_back(it->fd);
                continue;
            }
            it->in.insert(it->in.end(), buf, buf + n);
            if (!Serve(*it))
                dead.push_back(it->fd);
        }
        // Done before Accept, so a new connection that is given a freed descriptor number cannot
        // be mistaken for a dead one.
        for (int fd : dead) {
            auto it =
                std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.fd == fd; });
            if (it != clients_.end()) {
                close(it->fd);
                clients_.erase(it);
            }
        }
        if (fds[0].revents & POLLIN)
            Accept();
        if (fds[1].revents) {
            char buf[1024];
            const ssize_t n = read(commandFd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // End of input: a last line without its newline still counts.
                if (!pending.empty())
                    Command(pending, out);
                break;
            }
            pending.append(buf, static_cast<std::size_t>(n));
            std::size_t nl;
            // One read may hold several commands or part of one: "plug\nsta" runs plug and keeps
            // "sta" for the next read. After quit the remaining lines are not run.
            while (running && (nl = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                running = Command(line, out);
            }
        }
    }
    // Every way out of the loop passes here, so the clients are closed and the socket file removed
    // after quit, a signal, end of input or a poll error.
    Shutdown();
}

} // namespace pl::vm

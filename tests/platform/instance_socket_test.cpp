// The single-instance socket between two ends in one process: the request, the acknowledgement,
// the socket file's mode, stale and foreign files at the path, and requests it does not know.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/instance_socket.h"

namespace pl {
namespace {

class InstanceSocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pl-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/pointlark.sock";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Serves the running end until stop is set: accepts and reads, counting the requests.
    void Serve(InstanceSocket& server) {
        std::vector<int> fds;
        while (!stop) {
            std::vector<pollfd> polls{{server.ListenFd(), POLLIN, 0}};
            for (int fd : fds)
                polls.push_back({fd, POLLIN, 0});
            if (::poll(polls.data(), polls.size(), 20) <= 0)
                continue;
            if (polls[0].revents & POLLIN)
                for (int fd : server.AcceptConnections())
                    fds.push_back(fd);
            for (size_t i = 1; i < polls.size(); ++i) {
                if (!polls[i].revents)
                    continue;
                const auto r = server.ReadConnection(polls[i].fd);
                wakes += r.wake ? 1 : 0;
                if (r.closed)
                    std::erase(fds, polls[i].fd);
            }
        }
    }
    // A connection to the path; returns the fd (or -1).
    int Connect() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // True when the peer ends the connection within the time (closed, or reset when it left
    // bytes unread).
    static bool ClosedByPeer(int fd, int ms = 2000) {
        pollfd p{fd, POLLIN, 0};
        char c;
        return ::poll(&p, 1, ms) == 1 && ::recv(fd, &c, 1, 0) <= 0;
    }

    std::string dir, path;
    std::atomic<bool> stop{false};
    std::atomic<int> wakes{0};
};

TEST_F(InstanceSocketTest, SecondStartWakesTheFirstWhichKeepsItsSocket) {
    InstanceSocket first;
    ASSERT_EQ(first.Acquire(path), InstanceSocket::Outcome::First);
    ASSERT_GE(first.ListenFd(), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the shared name is left, not the one it was bound under.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    std::thread server([&] { Serve(first); });
    for (int i = 0; i < 2; ++i) {
        InstanceSocket second;
        EXPECT_EQ(second.Acquire(path), InstanceSocket::Outcome::OtherRunning);
        EXPECT_EQ(second.ListenFd(), -1);
    }
    stop = true;
    server.join();
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(InstanceSocketTest, EndingTheInstanceRemovesItsSocket) {
    {
        InstanceSocket first;
        ASSERT_EQ(first.Acquire(path), InstanceSocket::Outcome::First);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(InstanceSocketTest, StaleSocketIsReplaced) {
    // A socket file nobody listens on, as a crashed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);

    InstanceSocket first;
    EXPECT_EQ(first.Acquire(path), InstanceSocket::Outcome::First);
    const int client = Connect();
    EXPECT_GE(client, 0); // the new listener is behind the path
    if (client >= 0)
        ::close(client);
}

TEST_F(InstanceSocketTest, OtherFileAtThePathIsNeverRemoved) {
    std::ofstream(path) << "not a socket";
    InstanceSocket s;
    EXPECT_EQ(s.Acquire(path), InstanceSocket::Outcome::Failed);
    EXPECT_EQ(s.ListenFd(), -1);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a socket");
}

TEST_F(InstanceSocketTest, BusyListenerIsNotTakenOver) {
    // A listener that accepts nothing within the wait: the later start still counts it as the
    // running instance and leaves its socket alone.
    InstanceSocket first;
    ASSERT_EQ(first.Acquire(path), InstanceSocket::Outcome::First);
    InstanceSocket second;
    second.timeoutMs = 100;
    EXPECT_EQ(second.Acquire(path), InstanceSocket::Outcome::OtherRunning);
    EXPECT_EQ(second.ListenFd(), -1);
    // The request is still delivered once the first gets to it.
    const auto fds = first.AcceptConnections();
    ASSERT_EQ(fds.size(), 1u);
    EXPECT_TRUE(first.ReadConnection(fds[0]).wake);
}

TEST_F(InstanceSocketTest, UnknownOrOverlongRequestsEndTheConnection) {
    InstanceSocket first;
    ASSERT_EQ(first.Acquire(path), InstanceSocket::Outcome::First);
    const std::string cases[] = {"quit\n", "wake now\n", std::string(200, 'w'), "WAKE\n"};
    for (const std::string& request : cases) {
        SCOPED_TRACE(request.substr(0, 20));
        const int client = Connect();
        ASSERT_GE(client, 0);
        ASSERT_EQ(::send(client, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
        const auto fds = first.AcceptConnections();
        ASSERT_EQ(fds.size(), 1u);
        pollfd p{fds[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        const auto r = first.ReadConnection(fds[0]);
        EXPECT_FALSE(r.wake);
        EXPECT_TRUE(r.closed);
        EXPECT_TRUE(ClosedByPeer(client));
        ::close(client);
    }
}

TEST_F(InstanceSocketTest, RequestInPiecesIsUnderstood) {
    InstanceSocket first;
    ASSERT_EQ(first.Acquire(path), InstanceSocket::Outcome::First);
    const int client = Connect();
    ASSERT_GE(client, 0);
    const auto fds = first.AcceptConnections();
    ASSERT_EQ(fds.size(), 1u);
    ASSERT_EQ(::send(client, "wa", 2, 0), 2);
    ::usleep(20 * 1000);
    auto r = first.ReadConnection(fds[0]);
    EXPECT_FALSE(r.wake);
    EXPECT_FALSE(r.closed);
    ASSERT_EQ(::send(client, "ke\n", 3, 0), 3);
    ::usleep(20 * 1000);
    r = first.ReadConnection(fds[0]);
    EXPECT_TRUE(r.wake);
    char ack[4] = {};
    EXPECT_EQ(::recv(client, ack, sizeof ack, 0), 3);
    EXPECT_STREQ(ack, "ok\n");
    // The client hanging up ends the connection.
    ::close(client);
    ::usleep(20 * 1000);
    EXPECT_TRUE(first.ReadConnection(fds[0]).closed);
}

TEST(InstanceSocketPath, RuntimeDirectoryOrTmp) {
    const std::string uid = std::to_string(::getuid());
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", "/tmp", 1);
    EXPECT_EQ(InstanceSocket::DefaultPath(), "/tmp/pointlark-" + uid + ".sock");
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent/pl-runtime", 1);
    EXPECT_EQ(InstanceSocket::DefaultPath(), "/tmp/pointlark-" + uid + "-run/instance.sock");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceSocket::DefaultPath(), "/tmp/pointlark-" + uid + "-run/instance.sock");
    if (old)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(InstanceSocketPath, TooLongPathFails) {
    InstanceSocket s;
    EXPECT_EQ(s.Acquire("/tmp/" + std::string(200, 'x')), InstanceSocket::Outcome::Failed);
}

} // namespace
} // namespace pl

namespace pl {
namespace {

// Without XDG_RUNTIME_DIR the socket lives in a directory of this user, mode 0700. One that
// someone else made first (or a link, or one open to others) is refused, so the start can say
// it cannot take part instead of failing quietly at the same path every time.
TEST(InstanceSocketPath, FallbackDirectoryIsOurOwn) {
    char tmpl[] = "/tmp/pl-instance-base-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string base = tmpl;
    const std::string own = base + "/pointlark-" + std::to_string(::getuid()) + "-run";

    const std::string path = InstanceSocket::DefaultPath(nullptr, base);
    EXPECT_EQ(path, own + "/instance.sock");
    struct stat st {};
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    InstanceSocket first;
    EXPECT_EQ(first.Acquire(path), InstanceSocket::Outcome::First);

    // XDG_RUNTIME_DIR wins when it names a directory.
    EXPECT_EQ(InstanceSocket::DefaultPath(base.c_str(), base), base + "/pointlark-" + std::to_string(::getuid()) + ".sock");

    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"open to others", [&] { ::mkdir(own.c_str(), 0777); ::chmod(own.c_str(), 0777); }},
        {"a link to a directory", [&] { std::filesystem::create_symlink(base, own); }},
        {"another user's", [&] {
             ::mkdir(own.c_str(), 0700);
             if (::geteuid() == 0)
                 [[maybe_unused]] int rc = ::chown(own.c_str(), 65534, 65534);
             else
                 ::chmod(own.c_str(), 0755); // cannot give it away: at least not ours alone
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(own);
        c.make();
        EXPECT_EQ(InstanceSocket::DefaultPath(nullptr, base), "");
        InstanceSocket s;
        EXPECT_EQ(s.Acquire(InstanceSocket::DefaultPath(nullptr, base)), InstanceSocket::Outcome::Failed);
    }
    std::filesystem::remove_all(base);
}

} // namespace
} // namespace pl

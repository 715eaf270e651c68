#pragma once
// The local socket that keeps one running copy of the program per user. The first start listens
// on a fixed per-user path; a later start connects, checks that the listener runs as the same
// user, asks it to come up with the line "wake" and waits for its "ok". Both ends check the
// user of the other end (SO_PEERCRED). The caller watches ListenFd() and every connection it is
// given for readability in its own event loop; nothing here polls or blocks on the listening end.
#include <map>
#include <string>
#include <vector>

namespace pl {

class InstanceSocket {
  public:
    InstanceSocket() = default;
    ~InstanceSocket();
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    // $XDG_RUNTIME_DIR/pointlark-<uid>.sock when XDG_RUNTIME_DIR names a directory (only its
    // user can enter it), otherwise instance.sock in <tmpBase>/pointlark-<uid>-run, a directory of
    // this user made with mode 0700. Empty when that directory is not this user's own (made
    // first by someone else, a link, open to others): no path can then be trusted.
    static std::string DefaultPath();
    static std::string DefaultPath(const char* runtimeDir, const std::string& tmpBase);

    enum class Outcome {
        First,        // listening: this process is the running instance
        OtherRunning, // another instance of this user took the request to come up
        Failed,       // neither: no instance answered and the path could not be taken
    };
    // Asks a running instance to come up; when none listens, removes a socket file of this
    // user that a crashed instance left behind, and listens.
    Outcome Acquire(const std::string& path = DefaultPath());

    // The listening socket (-1 when not listening), non-blocking.
    int ListenFd() const { return listenFd_; }
    const std::string& Path() const { return path_; }

    // Call when ListenFd() is readable. Accepts the waiting connections; those whose peer runs
    // as another user are closed at once. Returns the accepted ones, to be watched for reading.
    std::vector<int> AcceptConnections();

    struct ReadResult {
        bool wake = false;   // a request to come up arrived (and was acknowledged)
        bool closed = false; // the connection is finished and closed: stop watching it
    };
    // Call when a connection from AcceptConnections() is readable. Only the one request is
    // understood; anything else ends the connection.
    ReadResult ReadConnection(int fd);

    // How long a later start waits for the connection and for the acknowledgement.
    int timeoutMs = 2000;

  private:
    bool AskRunning(const std::string& path, bool& refused);
    bool Listen(const std::string& path);
    void CloseConnection(int fd);

    int listenFd_ = -1;
    std::string path_;
    std::map<int, std::string> pending_;             // bytes of an unfinished line per connection
    unsigned long long boundDev_ = 0, boundIno_ = 0; // the socket file this instance made
};

// True when the other end of the connected local socket fd runs as this process's user.
bool PeerIsThisUser(int fd);

} // namespace pl

#pragma once
// Serves a VirtualMouse on a Unix socket (the protocol of kestrun/virtual_protocol.h) and takes
// its commands, one per line, from a file descriptor (standard input for the program).
#include <cstdio>
#include <string>
#include <vector>

#include "virtualmouse/virtual_mouse.h"

namespace pl::vm {

class MouseServer {
  public:
    explicit MouseServer(VirtualMouse& mouse) : mouse_(mouse) {}
    ~MouseServer();

    // Creates the socket (mode 0600) at path. Refuses to replace anything but a stale socket.
    bool Listen(const std::string& path, std::string* error);
    // Serves until "quit", end of input or SIGINT/SIGTERM (blocked by the caller and delivered
    // through signalFd, or -1). Answers go to out, one line each. Removes the socket at the end.
    void Run(int commandFd, int signalFd, std::FILE* out);

    // One command line; false when it asks to stop.
    bool Command(const std::string& line, std::FILE* out);

  private:
    struct Client {
        int fd = -1;
        char role = 0; // 0 until the hello
        std::vector<uint8_t> in;
    };

    void Accept();
    // Handles the complete messages of a client; false when it must be dropped.
    bool Serve(Client& c);
    void Broadcast(const uint8_t* msg, std::size_t n);
    void DropChannels(); // unplugging closes every feature and report channel
    void Shutdown();

    VirtualMouse& mouse_;
    bool denied_ = false; // "deny": opening the channels is refused
    std::string path_;
    int listenFd_ = -1;
    unsigned long inode_ = 0;
    std::vector<Client> clients_;
};

} // namespace pl::vm

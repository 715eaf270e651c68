// The device module's parsers of what the mouse and the system send: for the hidraw backend the
// event input reports, feature answers, HID_ID properties and interface lists; for the virtual
// backend every answer of the socket protocol, from a stand-in mouse that sends the fuzz bytes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "fuzz/fuzz_support.h"
#include "kestrun/hid_layout.h"
#include "kestrun/virtual_backend.h"

namespace {

void HidrawParsers(const uint8_t* data, std::size_t size) {
    if (const auto ev = kestrun::ParseEventReport(data, size)) {
        // An accepted report is one a mouse could have sent for that event.
        const auto again = kestrun::ParseEventReport(kestrun::BuildEventReport(*ev).data(), 8);
        PLFUZZ_CHECK(again && again->eventClass == ev->eventClass && again->value == ev->value);
    }
    uint8_t out[8];
    if (kestrun::UnpackFeatureAnswer(data, static_cast<int>(size), out))
        PLFUZZ_CHECK(size >= 9);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto id = kestrun::ParseHidId(text))
        kestrun::MatchesIds(*id, static_cast<int>(id->vendorId), static_cast<int>(id->productId));
    std::vector<kestrun::HidCollection> collections;
    for (std::size_t i = 0; i + 5 <= size && collections.size() < 8; i += 5) {
        kestrun::HidCollection c;
        c.path = "/dev/hidraw" + std::to_string(data[i]);
        c.usagePage = static_cast<unsigned>(data[i + 1] << 8 | data[i + 2]);
        c.usage = data[i + 3];
        c.interfaceNumber = static_cast<int8_t>(data[i + 4]);
        collections.push_back(c);
    }
    if (const auto nodes = kestrun::SelectLinkNodes(collections))
        PLFUZZ_CHECK(!nodes->feature.empty() && !nodes->report.empty());
}

// A stand-in mouse: every connection gets the fuzz bytes as its answers, then the end.
class StandInMouse {
  public:
    StandInMouse() {
        path_ = std::string(plfuzz::ScratchDir()) + "/mouse.sock";
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
        ::unlink(path_.c_str());
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 8) != 0)
            std::abort();
    }
    const std::string& path() const { return path_; }

    void Serve(const uint8_t* data, std::size_t size) {
        stop_ = false;
        thread_ = std::thread([this, data, size] {
            while (!stop_) {
                pollfd p{listen_, POLLIN, 0};
                if (::poll(&p, 1, 5) <= 0)
                    continue;
                const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    continue;
                std::size_t done = 0;
                while (done < size) {
                    const ssize_t n = ::send(c, data + done, size - done, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    done += static_cast<std::size_t>(n);
                }
                ::shutdown(c, SHUT_WR);
                // Drain what the client sent so that closing does not reset the connection.
                char sink[256];
                while (::recv(c, sink, sizeof sink, MSG_DONTWAIT) > 0) {
                }
                ::close(c);
            }
        });
    }
    void Stop() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::string path_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void VirtualAnswers(const uint8_t* data, std::size_t size) {
    static StandInMouse mouse;
    mouse.Serve(data, size);
    {
        kestrun::VirtualBackend backend(mouse.path());
        backend.SetIds(0x1209, 0x0001);
        if (backend.OpenFeature()) {
            uint8_t report[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x7F};
            backend.GetFeature(report, 8);
            backend.SetFeature(report, 8);
            backend.GetFeature(report, 8);
        }
        if (backend.OpenReport()) {
            uint8_t frame[32] = {};
            backend.Write(frame, 32);
            backend.Write(frame, 32);
        }
        backend.CloseFeature();
        backend.CloseReport();
    }
    mouse.Stop();
}

} // namespace

// Byte 0 bit 0 chooses the backend.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    if (data[0] & 1)
        VirtualAnswers(data + 1, size - 1);
    else
        HidrawParsers(data + 1, size - 1);
    return 0;
}

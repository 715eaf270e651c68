// The device module's parsers of what the mouse and the system send: for the hidraw backend the
// event input reports, feature answers, HID_ID properties and interface lists; for the virtual
// backend every answer of the socket protocol, from a stand-in mouse that sends the fuzz bytes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "fuzz/fuzz_support.h"
#include "kestrun/hid_layout.h"
#include "kestrun/virtual_backend.h"
#include "platform/window_handle.h"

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
    explicit StandInMouse(const char* name) {
        path_ = std::string(plfuzz::ScratchDir()) + "/" + name;
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
        ::unlink(path_.c_str());
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 8) != 0)
            std::abort();
    }
    const std::string& path() const { return path_; }

    // untilClosed: wait for the client to close each connection (the monitor's reader is done
    // with the bytes once it has dropped the connection).
    void Serve(const uint8_t* data, std::size_t size, bool untilClosed = false) {
        stop_ = false;
        closed_ = 0;
        thread_ = std::thread([this, data, size, untilClosed] {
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
                if (untilClosed) {
                    for (int waited = 0; waited < 2000; waited += 5) {
                        pollfd q{c, POLLIN, 0};
                        if (::poll(&q, 1, 5) > 0 && ::recv(c, sink, sizeof sink, MSG_DONTWAIT) <= 0)
                            break;
                    }
                }
                ::close(c);
                ++closed_;
            }
        });
    }
    void Stop() {
        stop_ = true;
        thread_.join();
    }
    int Closed() const { return closed_; }

  private:
    std::string path_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> closed_{0};
    std::thread thread_;
};

// The monitor channel: a hello answer, then plug and event messages, until the end.
void VirtualEvents(const uint8_t* data, std::size_t size) {
    static StandInMouse mouse("events.sock");
    struct Posts {
        std::atomic<int> events{0}, arrivals{0};
    } posts;
    PlWindowHandle wnd{&posts, [](void* context, unsigned msg, uintptr_t, intptr_t) {
                           auto* p = static_cast<Posts*>(context);
                           (msg == 1325 ? p->events : p->arrivals)++;
                       }};
    mouse.Serve(data, size, true);
    {
        kestrun::VirtualBackend backend(mouse.path());
        backend.SetIds(0x1209, 0x0001);
        backend.StartMonitor(&wnd, 1325, 1326);
        // Until the monitor has read the bytes and dropped the connection.
        for (int waited = 0; waited < 3000 && mouse.Closed() == 0; ++waited)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        backend.StopMonitor();
    }
    mouse.Stop();
}

void VirtualAnswers(const uint8_t* data, std::size_t size) {
    static StandInMouse mouse("answers.sock");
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

// Byte 0 chooses: the hidraw parsers, the virtual backend's answers, or its monitor's events.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        HidrawParsers(data + 1, size - 1);
        break;
    case 1:
        VirtualAnswers(data + 1, size - 1);
        break;
    default:
        VirtualEvents(data + 1, size - 1);
        break;
    }
    return 0;
}

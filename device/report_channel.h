#pragma once
// 8-byte feature reports and 32-byte frames: checksum, link scrambling, and the waits that pace
// the device. Sleeps go through IClock so tests and the trace record waits instead of sleeping.
#include <array>
#include <atomic>
#include <cstdint>

#include "device/device_functions.h"

namespace pl {

using FeatureReport = std::array<uint8_t, 8>;
using Frame = std::array<uint8_t, 32>;

class IClock {
  public:
    virtual ~IClock() = default;
    virtual void SleepMs(int ms) = 0;
};

class SystemClock final : public IClock {
  public:
    void SleepMs(int ms) override;
};

struct LinkKey {
    bool enabled = false;
    uint8_t key[6] = {};
};

// (0xFF - sum of bytes 0..6) mod 256: the eight bytes then sum to 0xFF.
uint8_t ReportChecksum(const FeatureReport& report);
void ScrambleReport(FeatureReport& block, const uint8_t key[6]);
void UnscrambleReport(FeatureReport& block, const uint8_t key[6]);

namespace detail {
// The rotation stage of scrambling on its own: the block as one 64-bit number, byte 0 most
// significant, rotated by the link's bit count.
void RotateLeft(FeatureReport& block);
void RotateRight(FeatureReport& block);
} // namespace detail

// What a frame carries decides the wait after it.
enum class FrameKind { ColourTable, DpiTable, ButtonTable };

class ReportChannel {
  public:
    ReportChannel(IDeviceFunctions& device, const LinkKey& key, IClock& clock)
        : device_(device), key_(key), clock_(clock) {}

    // Fills byte 7 with the checksum, scrambles when the key is on, SetFeature, then waits as the
    // command byte demands. Returns SetFeature's result.
    int SendReport(FeatureReport report);
    // The block is the caller's request (command and, where wanted, checksum). Scrambled when the
    // key is on, GetFeature, then the answer unscrambled. Returns GetFeature's result.
    int ReadReport(FeatureReport& block);
    int SendFrame(const Frame& frame, FrameKind kind);
    void Wait(int ms) { clock_.SleepMs(ms); }
    // Reports and frames the device refused (SetFeature or WriteUSB returned 0) so far.
    int Refused() const { return refused_.load(); }

    IDeviceFunctions& device() { return device_; }
    const LinkKey& key() const { return key_; }

    // The wait after a report: fixed, or only after a successful send. Exposed for tests.
    struct WaitRule {
        int ms;
        bool onlyIfSent;
    };
    static WaitRule ReportWait(const FeatureReport& report);

  private:
    IDeviceFunctions& device_;
    LinkKey key_;
    IClock& clock_;
    std::atomic<int> refused_{0};
};

} // namespace pl

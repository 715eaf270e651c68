#pragma once
// A stand-in device that records every transfer and every wait of an upload, in order, instead
// of talking to a mouse or sleeping. Used by the trace command, tests and benchmarks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/report_channel.h"

namespace pl {

struct UploadEvent {
    enum class Kind { Set, Get, Write, Wait } kind;
    std::vector<uint8_t> bytes; // as handed to the device (scrambled when the key is on)
    int ms = 0;                 // Wait only
};

class RecordingDevice final : public IDeviceFunctions, public IClock {
  public:
    // Results of the transfers: by default every write is accepted and no read is answered.
    int setFeatureResult = 1;
    int writeResult = 1;
    int getFeatureResult = 0;
    // When set (and getFeatureResult is nonzero), GetFeature fills the buffer with these bytes.
    std::optional<FeatureReport> getAnswer;
    // Record the transfers (off: only count them, for benchmarks).
    bool keepEvents = true;

    std::vector<UploadEvent> events;
    long transfers = 0;
    long waitedMs = 0;

    void Clear();

    void Set_VIDPID(int, int) override {}
    void Open_DevMonitor(const PlWindowHandle*, unsigned, unsigned) override {}
    int Open_FeatureDevice() override { return 1; }
    int Open_ReportDevice() override { return 1; }
    void Close_FeatureDevice() override {}
    void Close_ReportDevice() override {}
    int SetFeature(uint8_t* buffer, int length) override;
    int GetFeature(uint8_t* buffer, int length) override;
    int WriteUSB(uint8_t* buffer, int length) override;
    void SleepMs(int ms) override;

  private:
    void Add(UploadEvent::Kind kind, const uint8_t* buffer, int length);
};

// One line per event: "set b0 .. b7", "get b0 .. b7", "write b0 .. b31", "wait N", bytes as two
// lowercase hex digits. With plain set, 8-byte reports are shown unscrambled with the key.
std::string FormatUploadEvent(const UploadEvent& e, const LinkKey& key, bool plain);

} // namespace pl

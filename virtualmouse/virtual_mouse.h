#pragma once
// The mouse's side of the link: what its firmware does with the reports and frames it is sent.
// It unscrambles with its own link key, rejects a report whose checksum is wrong, keeps every
// register, table and block, answers the version and register reads and raises the events of its
// own buttons.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "device/report_channel.h"

namespace pl::vm {

// What the mouse is: its ids, link key and firmware version.
struct MouseIdentity {
    int vendorId = 0;
    int productId = 0;
    LinkKey key;
    uint8_t firmwareHigh = 1;
    uint8_t firmwareLow = 0;
};

// From a Data.ini, as the program reads it; the firmware version is Ver_H.Ver_L (01.00 when the
// file lacks them), so the program's start-up check passes.
MouseIdentity IdentityFromIni(const std::string& iniPath);

// Everything the mouse holds. Byte sequences as they were sent.
struct MouseState {
    // Register 3, bytes 1..6 (the factory value until the program rewrites it).
    std::array<uint8_t, 6> register3 = {0x01, 0x21, 0x08, 0x40, 0x00, 0x10};
    int buttonMode = 1;     // 1 first set, 2 second set
    int reportInterval = 1; // ms
    int dpiStage = 1;       // 1-based, as sent with 0x0B
    int dpiStageCount = 0;  // 0 until a DPI table arrives
    std::array<uint8_t, 8> dpiCodes = {};
    std::array<uint8_t, 24> dpiColors = {};
    std::array<uint8_t, 24> cycleColors = {};
    std::array<uint8_t, 3> singleColor = {};
    std::array<uint8_t, 3> lightEffect = {}; // mode, byte 2, byte 3
    int liftOffCode = 0;
    int keyResponse = 0;
    bool confirmationSeen = false;
    int highRangeMask = 0;
    std::array<uint8_t, 128> buttonTable = {};
    std::map<int, std::array<uint8_t, 128>> blocks; // macro blocks 1..3, gun blocks 5..10
    std::array<uint8_t, 12> gunColors = {};
    int accepted = 0; // reports and frames taken
    int rejected = 0; // reports and frames refused
};

class VirtualMouse {
  public:
    explicit VirtualMouse(const MouseIdentity& identity);

    // Receives each transfer unscrambled, one line: "set b0 .. b7", "get ..", "write b0 .. b31".
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    const MouseIdentity& identity() const { return identity_; }
    bool plugged() const { return plugged_; }
    void SetPlugged(bool plugged);

    // The transfers as the program sends them (scrambled when the key is on). False: refused.
    bool SetFeature(const uint8_t report[8]);
    // In: the request block; out: the answer, scrambled with the key. False: no answer.
    bool GetFeature(uint8_t block[8]);
    bool Write(const uint8_t frame[32]);

    // The mouse's own buttons switching DPI stage (1..8), report interval (ms) or button set (1..2).
    void SwitchDpiStage(int stage) { state_.dpiStage = stage; }
    void SwitchReportInterval(int ms) { state_.reportInterval = ms; }
    void SwitchButtonMode(int mode) { state_.buttonMode = mode; }

    const MouseState& state() const { return state_; }
    // The state as one JSON object on one line (keys in virtualmouse/README.md).
    std::string StateJson() const;

  private:
    bool Accept(const FeatureReport& r);
    bool Refuse();
    void Log(const char* what, const uint8_t* bytes, int n) const;

    // What the next frames are for, as the last announcement said.
    enum class Target { None, CycleColors, DpiColors, GunColors, DpiTable, ButtonTable, Block };
    struct Pending {
        Target target = Target::None;
        int index = 0; // button table half (0/1) or block number
        int framesLeft = 0;
        int offset = 0; // bytes already received
    };

    MouseIdentity identity_;
    MouseState state_;
    bool plugged_ = true;
    Pending pending_;
    uint8_t pendingRead_ = 0; // 0x80 or 0x83 after the matching request, else 0
    std::function<void(const std::string&)> log_;
};

} // namespace pl::vm

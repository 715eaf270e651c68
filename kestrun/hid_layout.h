#pragma once
// How the mouse's HID interfaces are chosen and how reports are laid out on them. Pure functions,
// so that matching and layout are tested without hardware.
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrun {

// One top-level collection of a HID interface, as an enumeration reports it.
struct HidCollection {
    std::string path; // the hidraw node, e.g. /dev/hidraw3
    unsigned usagePage = 0;
    unsigned usage = 0;
    int interfaceNumber = -1;
};

// The nodes the link uses: feature reports (and the mouse's event input reports) on one,
// 32-byte frames as output reports on the other (often the same node).
struct LinkNodes {
    std::string feature;
    std::string report;
};

inline bool IsVendorDefinedPage(unsigned usagePage) {
    return usagePage >= 0xFF00 && usagePage <= 0xFFFF;
}

// Among the collections of the matching device: the vendor-defined ones. The lowest interface
// number carries feature reports; a vendor-defined collection on a second interface, if there is
// one, carries the frames, else the same node does. No vendor-defined collection: no link.
std::optional<LinkNodes> SelectLinkNodes(const std::vector<HidCollection>& collections);

struct HidId {
    unsigned bus = 0;
    unsigned vendorId = 0;
    unsigned productId = 0;
};
// Parses the kernel's HID_ID property, "BBBB:VVVVVVVV:PPPPPPPP" in hexadecimal.
std::optional<HidId> ParseHidId(const std::string& text);
bool MatchesIds(const HidId& id, int vendorId, int productId);

// Feature reports and frames travel without a report id: hidapi wants a leading 0 byte.
std::array<uint8_t, 9> PackFeatureReport(const uint8_t report[8]);
// The answer of a feature read as hidapi returns it (report id first, n bytes in all). False when
// it is too short to hold the 8 bytes.
bool UnpackFeatureAnswer(const uint8_t* data, int n, uint8_t out[8]);
std::array<uint8_t, 33> PackFrame(const uint8_t frame[32]);

// The mouse's own events arrive as 8-byte input reports on the feature node:
// byte 0 = 0xE5 (event marker), byte 1 = event class high byte (0x05 report rate, 0x07 DPI stage,
// 0x08 button set), bytes 2..3 = value (big-endian), bytes 4..6 = 0, byte 7 = checksum (the eight
// bytes sum to 0xFF). A leading report id 0 is accepted and skipped.
inline constexpr uint8_t kEventMarker = 0xE5;
struct DeviceEvent {
    unsigned eventClass = 0; // e.g. 0x0700
    unsigned value = 0;
};
std::optional<DeviceEvent> ParseEventReport(const uint8_t* data, std::size_t n);
// The report a mouse sends for an event (used by tests and by anyone modelling the mouse).
std::array<uint8_t, 8> BuildEventReport(const DeviceEvent& event);

// Whether an open failure means the node is there but not ours to open.
inline bool IsPermissionError(int err) {
    return err == EACCES || err == EPERM;
}

} // namespace kestrun

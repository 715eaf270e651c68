/*
 * Picks the device nodes to talk to and converts between payloads and the bytes on the wire. The
 * Pack functions put a zero report id in front of a payload, and UnpackFeatureAnswer drops it
 * again. ParseEventReport and BuildEventReport mirror each other, so an event built by one is read
 * back by the other as long as its class has a zero low byte and fits 16 bits, as must its value.
 */
#include "kestrun/hid_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace kestrun {

std::optional<LinkNodes> SelectLinkNodes(const std::vector<HidCollection>& collections) {
    // One node may appear once per top-level collection; a node is usable when any of its
    // collections is vendor-defined. Keep the lowest interface number seen for each node.
    std::map<std::string, int> nodes;
    for (const auto& c : collections) {
        if (c.path.empty() || !IsVendorDefinedPage(c.usagePage))
            continue;
        auto it = nodes.find(c.path);
        if (it == nodes.end())
            nodes.emplace(c.path, c.interfaceNumber);
        else
            it->second = std::min(it->second, c.interfaceNumber);
    }
    if (nodes.empty())
        return std::nullopt;
    std::vector<std::pair<int, std::string>> ordered;
    for (const auto& [path, iface] : nodes)
        ordered.emplace_back(iface, path);
    // Orders by interface number, then by path. Interface 1 on hidraw3 and interface 2 on hidraw2
    // give hidraw3 for features and hidraw2 for frames.
    std::sort(ordered.begin(), ordered.end());
    LinkNodes link{ordered[0].second, ordered[0].second};
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        // A further node with the same interface number is passed over; without a different number
        // both roles stay on the first node.
        if (ordered[i].first != ordered[0].first) {
            link.report = ordered[i].second;
            break;
        }
    }
    return link;
}

std::optional<HidId> ParseHidId(const std::string& text) {
    unsigned bus = 0, vid = 0, pid = 0;
    char tail = 0;
    // The extra %c catches trailing text: anything after the third number makes the count 4 and
    // the string is refused.
    if (std::sscanf(text.c_str(), "%x:%x:%x%c", &bus, &vid, &pid, &tail) != 3)
        return std::nullopt;
    if (vid > 0xFFFF || pid > 0xFFFF)
        return std::nullopt;
    return HidId{bus, vid, pid};
}

bool MatchesIds(const HidId& id, int vendorId, int productId) {
    return id.vendorId == static_cast<unsigned>(vendorId & 0xFFFF) &&
           id.productId == static_cast<unsigned>(productId & 0xFFFF);
}

std::array<uint8_t, 9> PackFeatureReport(const uint8_t report[8]) {
    std::array<uint8_t, 9> out{};
    std::memcpy(out.data() + 1, report, 8);
    return out;
}

bool UnpackFeatureAnswer(const uint8_t* data, int n, uint8_t out[8]) {
    if (data == nullptr || n < 9)
        return false;
    std::memcpy(out, data + 1, 8);
    return true;
}

std::array<uint8_t, 33> PackFrame(const uint8_t frame[32]) {
    std::array<uint8_t, 33> out{};
    std::memcpy(out.data() + 1, frame, 32);
    return out;
}

std::optional<DeviceEvent> ParseEventReport(const uint8_t* data, std::size_t n) {
    if (data == nullptr)
        return std::nullopt;
    // Length and first byte are both tested, so an 8-byte report without the id is not shifted.
    if (n == 9 && data[0] == 0) {
        ++data;
        --n;
    }
    if (n != 8 || data[0] != kEventMarker)
        return std::nullopt;
    unsigned sum = 0;
    for (std::size_t i = 0; i < 8; ++i)
        sum += data[i];
    if ((sum & 0xFF) != 0xFF)
        return std::nullopt;
    if (data[4] != 0 || data[5] != 0 || data[6] != 0)
        return std::nullopt;
    // E5 07 00 02 00 00 00 11 sums to 0xFF and yields class 0x0700, value 2.
    return DeviceEvent{static_cast<unsigned>(data[1]) << 8, (static_cast<unsigned>(data[2]) << 8) | data[3]};
}

std::array<uint8_t, 8> BuildEventReport(const DeviceEvent& event) {
    std::array<uint8_t, 8> r{kEventMarker,
                             static_cast<uint8_t>(event.eventClass >> 8),
                             static_cast<uint8_t>(event.value >> 8),
                             static_cast<uint8_t>(event.value),
                             0,
                             0,
                             0,
                             0};
    unsigned sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += r[i];
    // For class 0x0700 and value 2 the first seven bytes sum to 0xEE, so the checksum is 0x11.
    r[7] = static_cast<uint8_t>(0xFF - (sum & 0xFF));
    return r;
}

} // namespace kestrun

/*
 * Logs an upload in memory: transfers and waits go into one event list in call order, while the
 * running totals grow even when event recording is off. The formatter turns single events into
 * text lines.
 */
#include "settings/upload_recorder.h"

#include <algorithm>
#include <cstring>

namespace pl {

// The configured results, getAnswer and keepEvents survive, so a prepared device can be reused.
void RecordingDevice::Clear() {
    events.clear();
    transfers = 0;
    waitedMs = 0;
}

void RecordingDevice::Add(UploadEvent::Kind kind, const uint8_t* buffer, int length) {
    ++transfers;
    if (!keepEvents)
        return;
    // A negative length is recorded as no bytes.
    UploadEvent e{kind, std::vector<uint8_t>(buffer, buffer + std::max(length, 0)), 0};
    events.push_back(std::move(e));
}

int RecordingDevice::SetFeature(uint8_t* buffer, int length) {
    Add(UploadEvent::Kind::Set, buffer, length);
    return setFeatureResult;
}

int RecordingDevice::GetFeature(uint8_t* buffer, int length) {
    // Logged before the answer is copied in, so the event holds the request, not the reply.
    Add(UploadEvent::Kind::Get, buffer, length);
    if (getFeatureResult != 0 && getAnswer && length >= 8)
        std::memcpy(buffer, getAnswer->data(), 8);
    return getFeatureResult;
}

int RecordingDevice::WriteUSB(uint8_t* buffer, int length) {
    Add(UploadEvent::Kind::Write, buffer, length);
    return writeResult;
}

void RecordingDevice::SleepMs(int ms) {
    waitedMs += ms;
    if (keepEvents)
        events.push_back(UploadEvent{UploadEvent::Kind::Wait, {}, ms});
}

std::string FormatUploadEvent(const UploadEvent& e, const LinkKey& key, bool plain) {
    // Indexed by the value of Kind, so the order must match the enum.
    static const char* const kNames[] = {"set", "get", "write", "wait"};
    std::string line = kNames[static_cast<int>(e.kind)];
    if (e.kind == UploadEvent::Kind::Wait)
        return line + " " + std::to_string(e.ms);
    std::vector<uint8_t> bytes = e.bytes;
    // Write frames and reports of other lengths stay as recorded.
    if (plain && key.enabled && e.kind != UploadEvent::Kind::Write && bytes.size() == 8) {
        FeatureReport r;
        std::copy(bytes.begin(), bytes.end(), r.begin());
        UnscrambleReport(r, key.key);
        std::copy(r.begin(), r.end(), bytes.begin());
    }
    static const char kHex[] = "0123456789abcdef";
    for (uint8_t b : bytes) {
        line += ' ';
        // High digit first: 0x0a prints as 0a.
        line += kHex[b >> 4];
        line += kHex[b & 0xF];
    }
    return line;
}

} // namespace pl

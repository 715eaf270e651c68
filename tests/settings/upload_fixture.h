#pragma once
// Shared pieces of the upload tests: a fresh profile, a configuration and the recorded events.
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "settings/upload_recorder.h"
#include "storage/profile_defaults.h"
#include "storage/profile_record.h"

namespace pl::test {

inline ProfileData NewProfile(int sensorId) {
    ProfileData p;
    std::memset(&p, 0, sizeof p);
    ApplyProfileDefaults(p, sensorId);
    return p;
}

// Every slot takes its function from the profile.
inline Config ProfileButtonsConfig(int sensorId) {
    Config c;
    c.SensorId = sensorId;
    for (auto& e : c.buttonOverride)
        e[4] = 1;
    return c;
}

inline std::vector<std::string> Lines(const RecordingDevice& dev, const LinkKey& key = {},
                                      bool plain = true) {
    std::vector<std::string> out;
    for (const UploadEvent& e : dev.events)
        out.push_back(FormatUploadEvent(e, key, plain));
    return out;
}

// "set 12 01", "write", "wait 10": command and first argument, enough to check a sequence.
inline std::vector<std::string> Outline(const RecordingDevice& dev, const LinkKey& key = {}) {
    std::vector<std::string> out;
    for (const UploadEvent& e : dev.events) {
        std::string line = FormatUploadEvent(e, key, true);
        if (e.kind == UploadEvent::Kind::Write)
            line = "write";
        else if (e.kind != UploadEvent::Kind::Wait)
            line = line.substr(0, line.find(' ') + 6);
        out.push_back(line);
    }
    return out;
}

inline long SumOfWaits(const RecordingDevice& dev) {
    long sum = 0;
    for (const UploadEvent& e : dev.events)
        if (e.kind == UploadEvent::Kind::Wait)
            sum += e.ms;
    return sum;
}

} // namespace pl::test

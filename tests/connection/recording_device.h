/*
 * Replaces the device module and the clock in connection tests. Device calls append a short text
 * to one shared log, which gives their order across both channels, while reports and frames are
 * also kept byte for byte. Readers get copies taken under the mutex, so a test can inspect them
 * while a worker goes on sending. The answer fields are plain members written without that mutex,
 * so they should be set before another thread uses the device.
 */
#pragma once
// A device that records what it is asked and answers as told; thread-safe so that the upload
// worker and the test thread may both use it.
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "device/device_functions.h"
#include "device/report_channel.h"

namespace pl::test {

class RecordingDevice final : public IDeviceFunctions {
  public:
    int reportOpens = 1; // what Open_ReportDevice returns
    int featureAnswers = 1;
    std::array<uint8_t, 8> answer{}; // what GetFeature gives back

    void Set_VIDPID(int v, int p) override { Log("vidpid " + std::to_string(v) + " " + std::to_string(p)); }
    void Open_DevMonitor(const PlWindowHandle*, unsigned e, unsigned a) override {
        Log("monitor " + std::to_string(e) + " " + std::to_string(a));
    }
    int Open_FeatureDevice() override {
        Log("open feature");
        return 1;
    }
    int Open_ReportDevice() override {
        Log("open report");
        return reportOpens;
    }
    void Close_FeatureDevice() override { Log("close feature"); }
    void Close_ReportDevice() override { Log("close report"); }
    int SetFeature(uint8_t* b, int n) override {
        // Bytes and log entry are added under one lock, so both lists agree on the order. Log
        // cannot be called here, since it takes the same non-recursive mutex.
        std::lock_guard<std::mutex> l(m_);
        sent_.emplace_back(b, b + n);
        calls_.push_back("set");
        return 1;
    }
    int GetFeature(uint8_t* b, int n) override {
        // Must come before the lock below: Log locks m_ itself and would deadlock inside it.
        Log("get");
        std::lock_guard<std::mutex> l(m_);
        // Copies at most 8 bytes, and does so even when featureAnswers reports failure.
        for (int i = 0; i < n && i < 8; ++i)
            b[i] = answer[i];
        return featureAnswers;
    }
    int WriteUSB(uint8_t* b, int n) override {
        std::lock_guard<std::mutex> l(m_);
        frames_.emplace_back(b, b + n);
        calls_.push_back("frame");
        return 1;
    }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> l(m_);
        return calls_;
    }
    std::vector<std::vector<uint8_t>> Sent() {
        std::lock_guard<std::mutex> l(m_);
        return sent_;
    }
    // Empties the records only; the configured answers stay.
    void Clear() {
        std::lock_guard<std::mutex> l(m_);
        calls_.clear();
        sent_.clear();
        frames_.clear();
    }

  private:
    void Log(std::string s) {
        std::lock_guard<std::mutex> l(m_);
        calls_.push_back(std::move(s));
    }
    std::mutex m_;
    std::vector<std::string> calls_;
    std::vector<std::vector<uint8_t>> sent_;
    std::vector<std::vector<uint8_t>> frames_;
};

class RecordingClock final : public IClock {
  public:
    // Notes the wait and returns at once, so tests take no real time.
    void SleepMs(int ms) override {
        std::lock_guard<std::mutex> l(m_);
        waits.push_back(ms);
    }
    std::vector<int> Waits() {
        std::lock_guard<std::mutex> l(m_);
        return waits;
    }

  private:
    std::mutex m_;
    std::vector<int> waits;
};

} // namespace pl::test

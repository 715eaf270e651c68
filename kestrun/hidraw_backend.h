#pragma once
#include <mutex>
#include <string>

#include "kestrun/backend.h"

struct hid_device_;

namespace kestrun {

// Real mice through hidapi's hidraw flavour; arrival and removal from the kernel's uevents,
// the mouse's own events from input reports read on the feature node.
class HidrawBackend final : public Backend {
  public:
    HidrawBackend();
    ~HidrawBackend() override;

    int OpenFeature() override;
    int OpenReport() override;
    void CloseFeature() override;
    void CloseReport() override;
    int SetFeature(uint8_t* buffer, int length) override;
    int GetFeature(uint8_t* buffer, int length) override;
    int Write(uint8_t* buffer, int length) override;
    int Read(uint8_t* buffer, int length) override;

  private:
    void MonitorLoop(int wakeFd) override;
    // Opens path into *handle, recording why when it fails.
    bool OpenNode(const std::string& path, hid_device_** handle);

    std::mutex mutex_; // guards the handles; transfers come from the upload worker
    hid_device_* feature_ = nullptr;
    hid_device_* report_ = nullptr;
    bool reportShared_ = false; // frames go to the feature node
};

} // namespace kestrun

#pragma once
#include <mutex>
#include <string>

#include "kestrun/backend.h"

namespace kestrun {

// The mouse behind the socket of a running pointlark-virtual-mouse (see virtual_protocol.h).
class VirtualBackend final : public Backend {
  public:
    explicit VirtualBackend(std::string socketPath) : socketPath_(std::move(socketPath)) {}
    ~VirtualBackend() override;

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
    // Connects and says hello; returns the fd or -1, with the hello status in *status.
    int OpenChannel(char role, uint8_t* status, uint8_t* plugged);
    int OpenOne(char role, int& fd);
    // One request and its fixed-size answer on fd; closes fd when the mouse went away.
    bool Exchange(int& fd, const uint8_t* request, std::size_t n, uint8_t* answer, std::size_t m);

    const std::string socketPath_;
    std::mutex mutex_; // guards the two channels; transfers come from the upload worker
    int featureFd_ = -1;
    int reportFd_ = -1;
};

} // namespace kestrun

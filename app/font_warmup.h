#pragma once
// Loads the system's font configuration on a thread of its own while start-up does other work:
// reading it takes longer than anything else before the first text can be laid out, and the
// toolkit would otherwise read it on the user-interface thread when the first control is made.
#include <thread>

namespace pl {

class FontConfigWarmUp {
  public:
    FontConfigWarmUp();  // starts loading
    ~FontConfigWarmUp(); // waits for it
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Waits until the configuration is loaded (at once when it is, or when there is nothing to load).
    void Wait();

  private:
    std::thread thread_;
};

} // namespace pl

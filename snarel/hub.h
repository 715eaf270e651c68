#pragma once
// The module's state: which windows the two hooks post to, whether each delivers, and the event
// source both share. One instance per loaded module.
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/window_handle.h"

namespace snarel {

class SystemSource;

enum class Hook { Keyboard, Mouse };

class Hub {
  public:
    Hub();
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    void Install(Hook hook, const PlWindowHandle* wnd);
    void Remove(Hook hook);
    void Enable(Hook hook, bool on);
    int Source() const;

    // An event from the program's own windows (the toolkit's feed).
    void Feed(unsigned msg, uintptr_t wparam, intptr_t lparam);
    // An event from the system-wide source's thread.
    void Deliver(unsigned msg, uintptr_t wparam, intptr_t lparam);

  private:
    struct Target {
        bool installed = false;
        bool enabled = false;
        PlWindowHandle wnd{};
    };
    Target& TargetOf(Hook hook) { return hook == Hook::Keyboard ? keyboard_ : mouse_; }
    void DeliverLocked(unsigned msg, uintptr_t wparam, intptr_t lparam);
    // Tells the system-wide source which event kinds are wanted; stops it when none are.
    void UpdateSourceLocked(std::unique_lock<std::mutex>& lock);

    // Serialises install, remove and enable (callers may be on any thread); held while the
    // system-wide source is started, changed or stopped.
    std::mutex control_;
    // Guards the targets and the source kind; the source's thread takes it to deliver, so after
    // Remove returns nothing more reaches that window.
    mutable std::mutex delivery_;
    Target keyboard_;
    Target mouse_;
    int source_ = 0;
    std::unique_ptr<SystemSource> system_;
};

Hub& TheHub();

// The system-wide source: the X display's raw input on a thread of its own.
class SystemSource {
  public:
    virtual ~SystemSource() = default;
    // Selects which raw events the source listens to; returns once the display applies it.
    virtual void Listen(bool keys, bool buttons) = 0;
};

// Null when this session has no system-wide source (no X display, Wayland, a non-X toolkit
// platform, or an X server without the input extension).
std::unique_ptr<SystemSource> StartSystemSource(Hub& hub);

} // namespace snarel

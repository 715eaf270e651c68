#pragma once
// The input hook module (libSnarel.so), loaded at run time, behind one small class.
//
//   pl::HookLibrary hook;
//   if (!hook.Load(exeDirectory)) { /* say "no capture" in your own words; calls are no-ops */ }
//   hook.installhook(window.Handle());  hook.enablehook(1);   // key field gains focus
//   ... the window receives 0x500 (wparam virtual-key code, lparam 0 down / 1 up) ...
//   hook.removehook();  hook.enablehook(0);                    // focus lost
//   if (hook.Source() == pl::HookSource::ProgramOnly) { /* only keys pressed in our windows */ }
//
// Messages reach the window given at install through PlWindowHandle's thread-safe post
// (ui/window.h: WindowImplBase::Handle()), so they arrive on its own thread:
//   0x500 keyboard: wparam = Windows virtual-key code (turn it into a key code with
//                   VirtualKeyToUsage), lparam = 0 key down, 1 key up;
//   0x501 mouse:    wparam = 0x201/0x202 left down/up, 0x204/0x205 right, 0x207/0x208 middle,
//                   0x20B/0x20C extra button down/up, 0x20A wheel turn;
//                   lparam = 1 back / 2 forward for 0x20B/0x20C, else 0.
// Messages come through the window's queue: a test processes events before it looks.
// Delivery is on right after an install. The module is one per process: a second HookLibrary
// shares it, and the last install of a hook names the window for that hook.
//
// Where the session has no system-wide source (no X display, Wayland, the offscreen platform),
// the module sees only the events that reach the program's own windows; this class then has the
// toolkit hand them over (platform/input_feed.h) while a hook is installed, and Source() says
// ProgramOnly. A module that is missing or lacks an entry point leaves available() false; every
// call then does nothing, and no missing entry point is ever called.
#include <string>

#include "platform/window_handle.h"
#include "snarel/snarel_api.h"

namespace pl {

enum class HookSource {
    Inactive,    // no hook installed, or no module (not "None": X11 headers define that)
    SystemWide,  // every key and button, whichever program has the focus
    ProgramOnly, // only what reaches this program's own windows
};

class HookLibrary {
  public:
    static constexpr const char* kModuleName = "libSnarel.so";

    HookLibrary() = default;
    // Removes the hooks this object installed and left installed, then frees the module.
    ~HookLibrary();
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    // Loads programDirectory + "libSnarel.so" (programDirectory absolute, with or without the
    // trailing slash) and resolves every entry point. False when the path is not absolute, the
    // file cannot be loaded or an entry point is missing; LoadError() then says why.
    bool Load(const std::string& programDirectory);
    // The same with the module's own absolute path.
    bool LoadFile(const std::string& absolutePath);
    bool available() const { return handle_ != nullptr; }
    const std::string& LoadError() const { return loadError_; }

    void installhook(const PlWindowHandle* wnd);
    void removehook();
    void enablehook(int on);
    void installmousehook(const PlWindowHandle* wnd);
    void removemousehook();
    void enablemousehook(int on);

    // Which source the installed hooks use (Inactive when no hook is installed).
    HookSource Source() const;

  private:
    struct EntryPoints {
        Snarel_installhook installhook = nullptr;
        Snarel_removehook removehook = nullptr;
        Snarel_enablehook enablehook = nullptr;
        Snarel_installmousehook installmousehook = nullptr;
        Snarel_removemousehook removemousehook = nullptr;
        Snarel_enablemousehook enablemousehook = nullptr;
        Snarel_MouseMoveHook mouseMoveHook = nullptr; // resolved, never called
        Snarel_GetSource_Fn getSource = nullptr;
        Snarel_FeedEvent_Fn feedEvent = nullptr;
    };

    void Unload();
    // Starts or stops the toolkit's event feed to match the module's source.
    void SyncFeed();

    void* handle_ = nullptr;
    EntryPoints fn_;
    std::string path_;
    bool keyboardInstalled_ = false;
    bool mouseInstalled_ = false;
    std::string loadError_;
};

} // namespace pl

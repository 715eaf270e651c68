/*
 * Loads the hook module at run time, forwards calls to its entry points and keeps the program's
 * input feed in step with it. LoadFile fills handle_ and fn_ together, and the forwarding methods
 * do nothing while handle_ is null. Installing or removing a hook ends in SyncFeed, which names or
 * clears the module's feed function.
 */
#include "macros/hook_library.h"

#include <dlfcn.h>

#include <type_traits>

#include "platform/input_feed.h"
#include "platform/module_loader.h"

namespace pl {

HookLibrary::~HookLibrary() {
    Unload();
}

// Installed hooks are removed while the module's code is still mapped. Calling it with nothing
// loaded has no effect.
void HookLibrary::Unload() {
    if (handle_ == nullptr)
        return;
    if (keyboardInstalled_)
        removehook();
    if (mouseInstalled_)
        removemousehook();
    // Copied before fn_ is cleared, since the comparison below still needs the address.
    const InputFeedFn feed = fn_.feedEvent;
    dlclose(handle_);
    handle_ = nullptr;
    fn_ = {};
    // Another user may still hold the module; when it is gone, its feed must not stay named.
    if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        // A successful RTLD_NOLOAD open adds a reference, which is given back here.
        dlclose(still);
    } else if (CurrentInputFeed() == feed) {
        SetInputFeed(nullptr);
    }
}

bool HookLibrary::Load(const std::string& programDirectory) {
    std::string path = programDirectory;
    // "/opt/app" and "/opt/app/" both lead to the same module path.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return LoadFile(path + kModuleName);
}

// The previous module goes first, so a failed load leaves nothing loaded and the reason in
// loadError_.
bool HookLibrary::LoadFile(const std::string& absolutePath) {
    Unload();
    loadError_.clear();
    void* h = OpenModuleByAbsolutePath(absolutePath, &loadError_);
    if (h == nullptr)
        return false;
    EntryPoints fn;
    const char* missing = nullptr;
    // Keeps the first missing name for the error text. Pointers go into a local fn, so the members
    // never hold a partly resolved set.
    auto resolve = [&](auto& slot, const char* name) {
        void* sym = dlsym(h, name);
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(sym);
        if (sym == nullptr && missing == nullptr)
            missing = name;
    };
    resolve(fn.installhook, "installhook");
    resolve(fn.removehook, "removehook");
    resolve(fn.enablehook, "enablehook");
    resolve(fn.installmousehook, "installmousehook");
    resolve(fn.removemousehook, "removemousehook");
    resolve(fn.enablemousehook, "enablemousehook");
    resolve(fn.mouseMoveHook, "MouseMoveHook");
    resolve(fn.getSource, "Snarel_GetSource");
    resolve(fn.feedEvent, "Snarel_FeedEvent");
    if (missing != nullptr) {
        loadError_ = absolutePath + " lacks the entry point " + missing;
        dlclose(h);
        return false;
    }
    handle_ = h;
    fn_ = fn;
    path_ = absolutePath;
    return true;
}

void HookLibrary::installhook(const PlWindowHandle* wnd) {
    if (!handle_)
        return;
    fn_.installhook(wnd);
    keyboardInstalled_ = true;
    // The source is asked again after the call, as installing a hook can change it.
    SyncFeed();
}

void HookLibrary::removehook() {
    if (!handle_)
        return;
    fn_.removehook();
    keyboardInstalled_ = false;
    SyncFeed();
}

void HookLibrary::enablehook(int on) {
    if (handle_)
        fn_.enablehook(on);
}

void HookLibrary::installmousehook(const PlWindowHandle* wnd) {
    if (!handle_)
        return;
    fn_.installmousehook(wnd);
    mouseInstalled_ = true;
    SyncFeed();
}

void HookLibrary::removemousehook() {
    if (!handle_)
        return;
    fn_.removemousehook();
    mouseInstalled_ = false;
    SyncFeed();
}

void HookLibrary::enablemousehook(int on) {
    if (handle_)
        fn_.enablemousehook(on);
}

// Values the switch doesn't know count as Inactive, which also keeps the feed off.
HookSource HookLibrary::Source() const {
    if (!handle_)
        return HookSource::Inactive;
    switch (fn_.getSource()) {
    case SNAREL_SOURCE_SYSTEM:
        return HookSource::SystemWide;
    case SNAREL_SOURCE_PROGRAM:
        return HookSource::ProgramOnly;
    default:
        return HookSource::Inactive;
    }
}

void HookLibrary::SyncFeed() {
    // The toolkit's filter runs only while a hook of the program-only source is installed.
    SetInputFeed(Source() == HookSource::ProgramOnly ? fn_.feedEvent : nullptr);
}

} // namespace pl

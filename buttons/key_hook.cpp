#include "buttons/shortcut_window.h"
#include "macros/hook_library.h"

namespace pl {
namespace {

// The keyboard half of the input hook module, in the order the shortcut dialog calls it.
class HookKeyCapture final : public KeyCapture {
  public:
    explicit HookKeyCapture(const std::string& exeDirectory) { hook_.Load(exeDirectory); }
    bool Available() const override { return hook_.available(); }
    void Start(const PlWindowHandle* wnd) override {
        hook_.installhook(wnd);
        hook_.enablehook(1);
    }
    void Stop() override {
        hook_.removehook();
        hook_.enablehook(0);
    }
    bool ProgramOnly() const override { return hook_.Source() == HookSource::ProgramOnly; }

  private:
    HookLibrary hook_; // frees the module with the dialog
};

} // namespace

std::unique_ptr<KeyCapture> MakeKeyHook(const std::string& exeDirectory) {
    return std::make_unique<HookKeyCapture>(exeDirectory);
}

} // namespace pl

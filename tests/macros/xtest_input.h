#pragma once
// Presses keys and mouse buttons on a test's own X server through XTEST (kept apart from the
// toolkit's headers: Xlib's macros clash with them).
#include <string>

namespace pl::test {

class XtestInput {
  public:
    explicit XtestInput(const std::string& display);
    ~XtestInput();
    XtestInput(const XtestInput&) = delete;
    XtestInput& operator=(const XtestInput&) = delete;
    bool Ready() const { return dpy_ != nullptr; }
    void Key(char letter, bool down); // 'a'..'z'
    void Button(unsigned button, bool down);

  private:
    void* dpy_ = nullptr;
};

} // namespace pl::test

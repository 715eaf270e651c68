/*
 * Sends fake key and button events over its own X connection, which is kept only if the server has
 * XTEST; check Ready() before sending.
 */
#include "tests/macros/xtest_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pl::test {

XtestInput::XtestInput(const std::string& display) {
    dpy_ = XOpenDisplay(display.c_str());
    int ev, err, major, minor;
    if (dpy_ && !XTestQueryExtension(static_cast<Display*>(dpy_), &ev, &err, &major, &minor)) {
        XCloseDisplay(static_cast<Display*>(dpy_));
        dpy_ = nullptr;
    }
}

XtestInput::~XtestInput() {
    if (dpy_)
        XCloseDisplay(static_cast<Display*>(dpy_));
}

void XtestInput::Key(char letter, bool down) {
    auto* d = static_cast<Display*>(dpy_);
    // The keysyms for a to z are consecutive: 'c' gives XK_a + 2.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_a + (letter - 'a')), down, CurrentTime);
    // Waits until the server has processed the event, so events keep their order and timing.
    XSync(d, False);
}

void XtestInput::Button(unsigned button, bool down) {
    auto* d = static_cast<Display*>(dpy_);
    XTestFakeButtonEvent(d, button, down, CurrentTime);
    XSync(d, False);
}

} // namespace pl::test

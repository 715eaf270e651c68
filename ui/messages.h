#pragma once
// Window message numbers and the toolkit's result codes. Messages carry two parameters,
// wparam (uintptr_t) and lparam (intptr_t), as posted through PlWindowHandle.
#include <cstdint>

namespace pl::ui {

constexpr unsigned kWmDestroy = 0x0002; // delivered to HandleCustomMessage when a window goes away
constexpr unsigned kWmTimer = 0x0113;   // window timers (SetWindowTimer): wparam = timer id
constexpr unsigned kWmUser = 0x0400;

constexpr unsigned kMsgTrayIcon = kWmUser + 1;         // 1025: lparam = 0x202 left / 0x205 right release
constexpr unsigned kMsgMenuCommand = kWmUser + 3;      // 1027: lparam = menu command id (TakeMenuCommand)
constexpr unsigned kMsgWakeUp = kWmUser + 13;          // 1037: a second start of the program
constexpr unsigned kMsgRefreshButtons = kWmUser + 103; // 1127
constexpr unsigned kMsgDpiPopup = kWmUser + 105;       // 1129: lparam = dpi level
constexpr unsigned kMsgHookKey = kWmUser + 256;        // 0x500
constexpr unsigned kMsgHookMouse = kWmUser + 257;      // 0x501
constexpr unsigned kMsgDeviceEvent = kWmUser + 301;    // 1325
constexpr unsigned kMsgDeviceChange = kWmUser + 302;   // 1326

constexpr intptr_t kTrayLeftButtonUp = 0x202;
constexpr intptr_t kTrayRightButtonUp = 0x205;

// Results of a modal run.
constexpr int kResultOk = 1;
constexpr int kResultCancel = 0;
// Closing by the system (title-bar close, Escape, window manager) ends a modal run with this.
constexpr int kResultSystemClose = 0;

} // namespace pl::ui

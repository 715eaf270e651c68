// Windows: the system's own pointer, wheel and double-click settings.
#ifdef _WIN32

#include <windows.h>

#include <cstdint>

#include "platform/pointer_settings.h"

namespace pl {

namespace {
// Stores the change in the user's profile and broadcasts it, so it survives logoff and running
// programs hear of it.
constexpr UINT kFlags = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

class WindowsPointerSettings final : public IPointerSettings {
  public:
    // The leading :: selects the Win32 function; without it the name would resolve to this method
    // and recurse.
    void SetDoubleClickTime(int ms) override {
        ::SetDoubleClickTime(static_cast<UINT>(ms));
        SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, static_cast<UINT>(ms), nullptr, kFlags);
    }
    void SetMouseAcceleration(int t1, int t2, int accel) override {
        // SPI_SETMOUSE reads three ints in this order through the pointer.
        int values[3] = {t1, t2, accel};
        SystemParametersInfoW(SPI_SETMOUSE, 0, values, kFlags);
    }
    void SetMouseSpeed(int speed) override {
        // SPI_SETMOUSESPEED takes the speed itself in the pointer parameter, not the address of a
        // variable, hence the cast.
        SystemParametersInfoW(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(speed)),
                              kFlags);
    }
    void SetWheelScrollLines(int lines) override {
        // -1 (WHEEL_PAGESCROLL) scrolls one screen per notch; passed in both parameters.
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, static_cast<UINT>(lines),
                              reinterpret_cast<PVOID>(static_cast<intptr_t>(lines)), kFlags);
    }
};
} // namespace

std::unique_ptr<IPointerSettings> CreateSystemPointerSettings() {
    return std::make_unique<WindowsPointerSettings>();
}

} // namespace pl

#endif // _WIN32

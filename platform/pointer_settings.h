#pragma once
// The system's pointer, wheel and double-click settings, as the profile drives them. Every
// setter writes the user's stored settings and tells running programs about the change.
#include <memory>
#include <string>
#include <vector>

namespace pl {

class IPointerSettings {
  public:
    virtual ~IPointerSettings() = default;
    virtual void SetDoubleClickTime(int milliseconds) = 0;
    // The two acceleration thresholds and the acceleration (1, 6, 10 on; 0, 0, 0 off).
    virtual void SetMouseAcceleration(int threshold1, int threshold2, int acceleration) = 0;
    // System pointer speed 1..20.
    virtual void SetMouseSpeed(int speed) = 0;
    // Lines per wheel notch; -1 scrolls one screen per notch.
    virtual void SetWheelScrollLines(int lines) = 0;
};

// Keeps every call in order as a line of text, for tests and diagnostics.
class RecordingPointerSettings final : public IPointerSettings {
  public:
    void SetDoubleClickTime(int ms) override;
    void SetMouseAcceleration(int t1, int t2, int accel) override;
    void SetMouseSpeed(int speed) override;
    void SetWheelScrollLines(int lines) override;

    std::vector<std::string> calls; // "double_click 550", "mouse 1 6 10", "speed 10", "wheel -1"
};

// The settings of the desktop this program runs on: the Windows system settings, on Linux the
// desktop's own pointer settings where it has them (GNOME-like desktops through gsettings),
// otherwise only a debug trace.
std::unique_ptr<IPointerSettings> CreateSystemPointerSettings();

} // namespace pl

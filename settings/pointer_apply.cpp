/*
 * Converts the pointer fields of a profile into system mouse settings and sends those that
 * changed. The applied copy is read but not updated here, so the caller must record the new state
 * itself or the same changes are sent again.
 */
#include "settings/pointer_apply.h"

#include <cstdint>

#include "storage/profile_record.h"

namespace pl {

int PointerSpeedTable(int pointerSpeed) {
    static constexpr int kSpeeds[11] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    return (pointerSpeed >= 1 && pointerSpeed <= 11) ? kSpeeds[pointerSpeed - 1] : 10;
}

// A higher speed means a shorter time: 1 gives 830 ms, 5 gives 550 ms.
int DoubleClickTimeOf(int doubleClickSpeed) {
    // In 64 bits, so that a foreign value cannot overflow; the result is cut to int as a system
    // call would take it.
    return static_cast<int>(900 - 70 * int64_t{doubleClickSpeed});
}

void ApplyPointerSettings(const ProfileData& current, const ProfileData& applied, IPointerSettings& system) {
    if (current.doubleClickSpeed != applied.doubleClickSpeed)
        system.SetDoubleClickTime(DoubleClickTimeOf(current.doubleClickSpeed));
    // Speed and acceleration go out as a pair when either one changes.
    if (current.pointerSpeed != applied.pointerSpeed ||
        current.enhancePrecision != applied.enhancePrecision) {
        if (current.enhancePrecision != 0)
            system.SetMouseAcceleration(1, 6, 10);
        else
            system.SetMouseAcceleration(0, 0, 0);
        system.SetMouseSpeed(PointerSpeedTable(current.pointerSpeed));
    }
    // A line count of -1 asks for scrolling by whole pages.
    if (current.scrollLines != applied.scrollLines || current.scrollByPage != applied.scrollByPage)
        system.SetWheelScrollLines(current.scrollByPage != 0 ? -1 : current.scrollLines);
}

} // namespace pl

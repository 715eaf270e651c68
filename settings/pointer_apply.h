#pragma once
// The five profile fields that are settings of the system rather than of the mouse.
#include "platform/pointer_settings.h"

namespace pl {

struct ProfileData;

// Profile pointer speed level (1..11) -> system speed (1..20); any other level gives 10.
int PointerSpeedTable(int pointerSpeed);
// Double-click time in ms of the profile's double-click speed.
int DoubleClickTimeOf(int doubleClickSpeed);

// Changes only the system settings whose fields differ between the current profile and the copy
// that was last applied.
void ApplyPointerSettings(const ProfileData& current, const ProfileData& applied, IPointerSettings& system);

} // namespace pl

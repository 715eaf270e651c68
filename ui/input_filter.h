#pragma once
// Hands the key and mouse-button events that reach the program's windows to the input hook
// module, while a hook that needs them is installed (platform/input_feed.h). No filter runs at
// other times.
#include <QtCore/Qt>
#include <cstdint>

namespace pl::ui {

// Registers the toolkit's switch with the platform layer (InitToolkit does it).
void RegisterInputFilter();
// Whether the filter is installed now.
bool InputFilterActive();

// The Windows virtual-key code of a toolkit key event: by the key typed for letters, digits and
// the keys named alike everywhere; by position (nativeScanCode, an X key code, where the
// platform gives it) for modifiers' sides and keys of other scripts; 0 when unknown.
int VirtualKeyOfKeyEvent(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode);

} // namespace pl::ui

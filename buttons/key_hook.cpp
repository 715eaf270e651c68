#include "buttons/shortcut_window.h"

namespace pl {

std::unique_ptr<KeyCapture> MakeKeyHook(const std::string&) {
    return nullptr;
}

} // namespace pl

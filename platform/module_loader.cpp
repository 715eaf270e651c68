/*
 * Wraps dlopen behind a check that the path starts with '/', reporting failures through an
 * optional error string.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>

namespace pl {

void* OpenModuleByAbsolutePath(const std::string& absolutePath, std::string* error) {
    if (absolutePath.empty() || absolutePath[0] != '/') {
        if (error)
            *error = "not an absolute path: " + absolutePath;
        return nullptr;
    }
    void* h = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr && error) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* err = dlerror();
        *error = err ? err : absolutePath;
    }
    return h;
}

} // namespace pl

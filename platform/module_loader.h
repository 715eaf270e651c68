#pragma once
// Run-time modules (the device-access and input hook modules) are opened by absolute path only,
// so that no search path or working directory can put another file in their place.
#include <string>

namespace pl {

// dlopen of an absolute path with every symbol bound now and kept local; nullptr with the reason
// in *error when the path is relative or the module cannot be opened.
void* OpenModuleByAbsolutePath(const std::string& absolutePath, std::string* error);

} // namespace pl

// The .mbin / .mbins / .gbin / .gbins imports of the macro and recoil-pattern library.
#include "macros/library_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return pl::FuzzLibraryImport(data, size);
}

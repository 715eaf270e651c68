#pragma once
// A fuzzing entry for the library's import of .mbin / .mbins / .gbin / .gbins files: a plain
// function over bytes (libFuzzer's LLVMFuzzerTestOneInput can call it as it stands).
#include <cstddef>
#include <cstdint>

namespace pl {

// Byte 0 chooses the kind (bit 0: guns), item or folder file (bit 1) and whether a folder is
// selected (bit 2); byte 1 how many whole records of the rest form the library already held
// (a macro.bin / gun.bin); the remaining bytes are the imported file. Imports, exports the
// result and imports that again, checking the library's invariants after each step; aborts
// when one does not hold. Returns 0.
int FuzzLibraryImport(const uint8_t* data, std::size_t size);

} // namespace pl

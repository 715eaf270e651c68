// Build-time generator of Data/Default.pbin: one profile record with the built-in defaults for
// the sensor named by the shipped Data.ini, and an empty name.
//   pl_make_default_pbin <Data.ini> <output file>
#include <cstdio>
#include <memory>

#include "config/config.h"
#include "storage/file_io.h"
#include "storage/profile_defaults.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_INI OUTPUT\n", argv[0]);
        return 2;
    }
    const pl::Config config = pl::ReadConfiguration(argv[1]);
    auto record = std::make_unique<pl::ProfileData>(); // all zero
    pl::ApplyProfileDefaults(*record, config.SensorId);
    if (!pl::WriteFileAtomically(argv[2], record.get(), sizeof(pl::ProfileData))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}

// The import fuzzing entry over generated inputs: every mode, sizes around whole records, and
// foreign bytes in every field (names without NUL, counts over the limits, markers).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "macros/library_fuzz.h"
#include "storage/macro_gun_records.h"

TEST(LibraryFuzzEntry, GeneratedInputsKeepTheInvariants) {
    std::mt19937 rng(9);
    for (int mode = 0; mode < 8; ++mode) {
        const std::size_t record = (mode & 1) ? sizeof(pl::GunData) : sizeof(pl::MacroData);
        for (std::size_t records : {0u, 1u, 3u})
            for (int extra : {-1, 0, 1}) {
                for (int held : {0, 1, 2}) {
                    std::size_t size = 2 + (records + held) * record;
                    if (extra < 0 && size > 2)
                        --size;
                    else if (extra > 0)
                        size += 17;
                    std::vector<uint8_t> in(size);
                    for (auto& b : in)
                        b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : (rng() % 3 == 0 ? 0 : 'a' + rng() % 3));
                    in[0] = static_cast<uint8_t>(mode);
                    in[1] = static_cast<uint8_t>(held);
                    EXPECT_EQ(pl::FuzzLibraryImport(in.data(), in.size()), 0);
                }
            }
    }
    EXPECT_EQ(pl::FuzzLibraryImport(nullptr, 0), 0);
}

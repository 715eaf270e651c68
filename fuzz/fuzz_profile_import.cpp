// The profile import (.pbin): any bytes against a list of profiles with colliding names.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "storage/names.h"
#include "storage/profile_manager.h"
#include "storage/record_store.h"

// Byte 0: how many profiles the list holds, each named from the imported record's own name
// with a suffix, so that the name-making loops run; the rest is the imported file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    pl::ProfileList list;
    const int count = data[0] % 8;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<pl::ProfileData>();
        if (bytes.size() == sizeof(pl::ProfileData))
            std::memcpy(r.get(), bytes.data(), sizeof(pl::ProfileData));
        if (i > 0)
            pl::WriteName(r->profileName, pl::ReadName(r->profileName) + u"_" + std::u16string(1, u'0' + i));
        list.push_back(std::move(r));
    }
    const auto before = list.size();
    const pl::ImportOutcome outcome = pl::ImportProfileRecord(list, bytes);
    if (bytes.size() != sizeof(pl::ProfileData)) {
        PLFUZZ_CHECK(outcome == pl::ImportOutcome::WrongSize);
        PLFUZZ_CHECK(list.size() == before);
        return 0;
    }
    PLFUZZ_CHECK(outcome == pl::ImportOutcome::Added);
    PLFUZZ_CHECK(list.size() == before + 1);
    // The new record's name is terminated, fits and is not taken by another profile.
    const std::u16string name = pl::ReadName(list.back()->profileName);
    PLFUZZ_CHECK(name.size() <= pl::kNameMaxChars);
    auto last = std::move(list.back());
    list.pop_back();
    PLFUZZ_CHECK(!pl::ProfileNameExists(name, list));
    return 0;
}

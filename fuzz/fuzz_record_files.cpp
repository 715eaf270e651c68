// The record-file loaders: Data.bin, profile.bin, macro.bin, gun.bin and Default.pbin of any
// contents, read as start-up reads them.
#include "fuzz/fuzz_support.h"
#include "storage/record_store.h"

namespace {
struct NoText : pl::ITextLookup {
    std::string GetText(std::string_view) const override { return "Profile"; }
};
} // namespace

// Byte 0 chooses the file the rest becomes (the others are missing).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const char* const kFiles[] = {"Data.bin", "profile.bin", "macro.bin", "gun.bin", "Default.pbin"};
    const std::string dataDir = std::string(plfuzz::ScratchDir()) + "/Data";
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    const char* file = kFiles[data[0] % 5];
    plfuzz::WriteFile(dataDir + "/" + file, data + 1, size - 1);

    pl::RecordStore store(plfuzz::ScratchDir(), dataDir);
    NoText text;
    store.LoadDefaultTemplate();
    store.LoadState();
    store.LoadProfiles(data[0] >> 3, text);
    store.LoadMacros();
    store.LoadGuns();
    // What the rest of the program relies on after loading.
    PLFUZZ_CHECK(!store.profileList.empty());
    PLFUZZ_CHECK(store.currentProfile == store.profileList[static_cast<std::size_t>(store.appState.currentIndex)].get());
    PLFUZZ_CHECK(store.UnreadableFiles().empty());
    const std::size_t rest = size - 1;
    if (std::string(file) == "macro.bin")
        PLFUZZ_CHECK(store.macroList.size() == rest / sizeof(pl::MacroData));
    if (std::string(file) == "gun.bin")
        PLFUZZ_CHECK(store.gunList.size() == rest / sizeof(pl::GunData));
    if (std::string(file) == "profile.bin" && rest >= sizeof(pl::ProfileData))
        PLFUZZ_CHECK(store.profileList.size() == rest / sizeof(pl::ProfileData));
    // Names of any bytes are read and compared without running past their fields.
    store.ProfileNameExists(u"Profile1");
    pl::NameExists(u"x", store.macroList);
    pl::ItemExists(u"x", u"y", store.gunList);
    return 0;
}

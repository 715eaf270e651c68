// The configuration reader: Data.ini as the program reads it, from arbitrary bytes.
#include "config/config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The text layer on its own, then the whole reading through a file.
    pl::IniFile ini;
    ini.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* key : {"VID", "PID", "Sensor", "Password", "Distance_Value", "1", "32"}) {
        const auto v = ini.Find("Default", key);
        if (v)
            PLFUZZ_CHECK(v->size() <= 4095);
        ini.ReadIniInt("BUTTON", key);
    }
    const std::string path = std::string(plfuzz::ScratchDir()) + "/Data.ini";
    plfuzz::WriteFile(path, data, size);
    [[maybe_unused]] const pl::Config c = pl::ReadConfiguration(path);
    return 0;
}

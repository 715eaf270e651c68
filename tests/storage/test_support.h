/*
 * Gives each storage test a directory of its own: a store is built on the path from Exe(),
 * WriteBytes and ReadBytes seed and check the files that Data() names, and FakeText answers text
 * lookups from a map.
 */
#pragma once
// Helpers of the storage tests: a temporary program directory and raw file access.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/text_lookup.h"

namespace pltest {

// Declare it before the store that uses it: the store is then destroyed first, and its last write
// ends before the directory is removed.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/pl_storage_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string Exe() const { return path.string() + "/"; }
    std::string Data(const std::string& name) const { return (path / "Data" / name).string(); }
};

// A file that cannot be opened reads as empty.
inline std::vector<uint8_t> ReadBytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

struct FakeText : pl::ITextLookup {
    std::map<std::string, std::string, std::less<>> texts{{"profile_text", "Profile"}};
    std::string GetText(std::string_view key) const override {
        auto it = texts.find(key);
        return it == texts.end() ? std::string() : it->second;
    }
};

} // namespace pltest

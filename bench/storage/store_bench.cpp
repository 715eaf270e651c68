// Loading and saving a large store (100 profiles, 2000 macros, 2000 guns) beside reading and
// writing the same bytes raw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "storage/file_io.h"
#include "storage/record_store.h"

namespace {

// Gives LoadProfiles the text lookup it requires, with one fixed word for each key, so no language
// file is read.
struct Text : pl::ITextLookup {
    std::string GetText(std::string_view) const override { return "Profile"; }
};

// Saves the store once and keeps the files' paths and bytes for the raw benchmarks. dir is
// declared before store because members are initialised in that order and the store is built from
// dir's path.
struct Fixture {
    std::filesystem::path dir;
    pl::RecordStore store;
    std::vector<std::string> files;
    std::vector<std::vector<uint8_t>> bytes;
    std::size_t total = 0;

    static std::string MakeDir() {
        // mkdtemp writes the unique suffix over the X characters, so this must be a writable
        // array, not a pointer to a literal.
        char tmpl[] = "/tmp/pl_bench_XXXXXX";
        return std::string(mkdtemp(tmpl)) + "/";
    }

    Fixture() : dir(MakeDir()), store(dir.string()) {
        for (int i = 0; i < 100; ++i) {
            auto p = std::make_unique<pl::ProfileData>();
            std::memset(p.get(), i, sizeof *p);
            store.profileList.push_back(std::move(p));
        }
        for (int i = 0; i < 2000; ++i) {
            auto m = std::make_unique<pl::MacroData>();
            // The mask keeps the fill value within one byte: macro 300 is filled with 44, and gun
            // 300 below with 900 & 0xFF = 132.
            std::memset(m.get(), i & 0xFF, sizeof *m);
            store.macroList.push_back(std::move(m));
            auto g = std::make_unique<pl::GunData>();
            std::memset(g.get(), (i * 3) & 0xFF, sizeof *g);
            store.gunList.push_back(std::move(g));
        }
        store.SaveProfiles();
        store.SaveMacros();
        store.SaveGuns();
        for (const char* f : {pl::kProfileFileName, pl::kMacroFileName, pl::kGunFileName}) {
            files.push_back(store.FilePath(f));
            std::vector<uint8_t> b;
            pl::ReadWholeFile(files.back(), b);
            total += b.size();
            bytes.push_back(std::move(b));
        }
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

// Built at the first call, which each benchmark makes before its timing loop, so the set-up is not
// measured. It is destroyed at program exit, which removes the directory.
Fixture& F() {
    static Fixture f;
    return f;
}

// Fills buf, which the caller must have sized to the file. read may return less than asked, hence
// the loop; it ends on 0, at the end of the file or once no room is left.
void RawRead(const std::string& path, std::vector<uint8_t>& buf) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data() + got, buf.size() - got)) > 0)
        got += static_cast<std::size_t>(n);
    ::close(fd);
}

// With durable, writes a temporary file and renames it over the target; otherwise writes the
// target directly. The .raw and .plain suffixes keep the store's own files out of the way.
void RawWrite(const std::string& path, const std::vector<uint8_t>& b, bool durable) {
    const std::string target = durable ? path + ".raw" : path + ".plain";
    const std::string tmp = durable ? target + ".tmp" : target;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < b.size()) {
        ssize_t n = ::write(fd, b.data() + done, b.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that after a crash the target name does not lead to contents
    // that never reached the disk.
    if (durable)
        ::fsync(fd);
    ::close(fd);
    if (durable) {
        ::rename(tmp.c_str(), target.c_str());
        // The rename changes the directory, so the directory needs its own fsync to make the new
        // name durable.
        int dfd = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dfd);
        ::close(dfd);
    }
}

void BM_StoreLoad(benchmark::State& state) {
    Fixture& f = F();
    Text text;
    pl::RecordStore store(f.dir.string());
    for (auto _ : state) {
        store.LoadProfiles(3335, text);
        store.LoadMacros();
        store.LoadGuns();
        benchmark::DoNotOptimize(store.gunList.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total));
}

void BM_RawRead(benchmark::State& state) {
    Fixture& f = F();
    std::vector<std::vector<uint8_t>> bufs;
    // Buffers get their full size before the timing, so the loop measures reads without
    // allocation.
    for (const auto& b : f.bytes)
        bufs.emplace_back(b.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < f.files.size(); ++i)
            RawRead(f.files[i], bufs[i]);
        benchmark::DoNotOptimize(bufs.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total));
}

void BM_StoreSave(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state) {
        f.store.SaveProfiles();
        f.store.SaveMacros();
        f.store.SaveGuns();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total));
}

void BM_RawWriteFsyncRename(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state)
        for (std::size_t i = 0; i < f.files.size(); ++i)
            RawWrite(f.files[i], f.bytes[i], true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total));
}

void BM_RawWritePlain(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state)
        for (std::size_t i = 0; i < f.files.size(); ++i)
            RawWrite(f.files[i], f.bytes[i], false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total));
}

} // namespace

BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteFsyncRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Importing a 200-macro folder file beside a plain copy of the same file (read it, write it
// atomically elsewhere), in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "macros/library.h"
#include "macros/macro_record.h"
#include "storage/file_io.h"
#include "storage/names.h"
#include "storage/record_store.h"

namespace {

struct Fixture {
    std::filesystem::path dir;
    std::string file, copy;

    Fixture() {
        char tmpl[] = "/tmp/pl_libbench_XXXXXX";
        dir = mkdtemp(tmpl);
        file = (dir / "Pack.mbins").string();
        copy = (dir / "Copy.mbins").string();
        std::vector<pl::MacroData> records;
        records.push_back(pl::NewMacroFolderMarker(u"Pack"));
        for (int i = 1; i < 200; ++i) {
            pl::MacroData m = pl::NewMacroRecord(u"Pack", pl::Utf8ToUtf16("macro " + std::to_string(i)));
            m.actionCount = 40;
            records.push_back(m);
        }
        pl::WriteFileAtomically(file, records.data(), records.size() * sizeof(pl::MacroData));
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& Files() {
    static Fixture f;
    return f;
}

// A library of `existing` macros in 20 folders (one of them named like the file, so the
// naming loop runs).
void Fill(pl::MacroList& list, int existing) {
    for (int f = 0; f < 20 && existing > 0; ++f) {
        const std::u16string folder = f == 0 ? u"Pack" : pl::Utf8ToUtf16("Folder " + std::to_string(f));
        list.push_back(std::make_unique<pl::MacroData>(pl::NewMacroFolderMarker(folder)));
        for (int i = 0; i < existing / 20; ++i)
            list.push_back(std::make_unique<pl::MacroData>(
                pl::NewMacroRecord(folder, pl::Utf8ToUtf16("m" + std::to_string(i)))));
    }
}

// The library operation alone: read the file, name the folder, append its records, list them.
void BM_ImportFolderFile(benchmark::State& state) {
    Fixture& f = Files();
    pl::MacroList list;
    pl::ProfileList profiles;
    Fill(list, static_cast<int>(state.range(0)));
    const std::size_t before = list.size();
    pl::MacroLibrary lib(list, profiles);
    lib.Load();
    for (auto _ : state) {
        pl::LibraryChange c = lib.ImportFolderFile(f.file);
        benchmark::DoNotOptimize(c);
        state.PauseTiming();
        list.resize(before);
        lib.Load();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportFolderFile)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

// What the page does: the import and the save of macro.bin (atomic, flushed to disk).
void BM_ImportFolderFileAndSave(benchmark::State& state) {
    Fixture& f = Files();
    std::filesystem::create_directories(f.dir / "exe");
    pl::RecordStore store((f.dir / "exe").string());
    Fill(store.macroList, static_cast<int>(state.range(0)));
    const std::size_t before = store.macroList.size();
    pl::MacroLibrary lib(store.macroList, store.profileList);
    lib.Load();
    for (auto _ : state) {
        pl::LibraryChange c = lib.ImportFolderFile(f.file);
        if (!c.ok() || !store.SaveMacros()) {
            state.SkipWithError("import or save failed");
            break;
        }
        state.PauseTiming();
        store.macroList.resize(before);
        lib.Load();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportFolderFileAndSave)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same file read and written to another place, atomically and flushed like every save.
void BM_PlainCopy(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        if (!pl::ReadWholeFile(f.file, bytes) || !pl::WriteFileAtomically(f.copy, bytes.data(), bytes.size())) {
            state.SkipWithError("copy failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);

// Reading the file alone, the part of the plain copy the core's import compares with.
void BM_PlainRead(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        pl::ReadWholeFile(f.file, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

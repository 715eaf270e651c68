/*
 * Loads the record files into the store's lists and writes them back, either directly or through a
 * saver thread once StartSaver has run. Each load records its error per file, and each save
 * consults that record first, so a file that could not be read is not overwritten. With the saver
 * running, a save brings a mirror of shared copies up to date and hands over a snapshot, leaving
 * the live records free to change. LoadState has to come before LoadProfiles, which uses the
 * loaded index to choose the current profile, and StartSaver after the loads, so that the mirrors
 * start from the loaded records.
 */
#include "storage/record_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "storage/file_io.h"
#include "storage/record_saver.h"
#include "storage/names.h"
#include "storage/profile_defaults.h"

namespace pl {

namespace {

// Compares a record's name (up to its NUL) with a name already shortened as it would be stored.
bool FieldEquals(const NameField& field, std::u16string_view fitted) {
    std::size_t n = 0;
    // The bound keeps the scan inside the field when it holds no NUL at all.
    while (n < kNameUnits && field[n] != 0)
        ++n;
    return NamesEqualNoCase(std::u16string_view(field, n), fitted);
}

// Stored names are at most 49 units, so a lookup compares what the name would be once stored.
template <class List> bool AnyFolder(std::u16string_view name, const List& list) {
    const std::u16string key = FitName(name);
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return FieldEquals(r->folder, key); });
}

template <class List> bool AnyItem(std::u16string_view folder, std::u16string_view name, const List& list) {
    const std::u16string f = FitName(folder), n = FitName(name);
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& r) { return FieldEquals(r->folder, f) && FieldEquals(r->name, n); });
}

template <class List> bool RemoveFolder(std::u16string_view folder, List& list) {
    const std::u16string key = FitName(folder);
    // Erasing an element frees its record, so pointers to the removed records become invalid;
    // pointers to the remaining ones still hold, since only their owners move within the vector.
    return std::erase_if(list, [&](const auto& r) { return FieldEquals(r->folder, key); }) > 0;
}

// Loads whole records straight into newly allocated records (no intermediate buffer); a trailing
// partial record is dropped. Only a regular file of at most kMaxDataFileSize bytes is read, and
// no more than its size. False when the file could not be opened or a read failed (errnoOut
// tells why); the records read before a failure are kept.
template <class T>
bool LoadList(const std::string& path, std::vector<std::unique_ptr<T>>& list, int* errnoOut) {
    // Emptied before the open, so a file that cannot be opened leaves an empty list, not the
    // previous contents.
    list.clear();
    std::size_t size = 0;
    const int fd = OpenDataFile(path, kMaxDataFileSize, &size, errnoOut);
    if (fd < 0)
        return false;
    int err = 0;
    try {
        // Integer division drops the partial tail: a 130000-byte profile file gives 130000 / 59088
        // = 2 records, and the 11824 bytes after them are not read.
        const std::size_t total = size / sizeof(T);
        list.reserve(total);
        // Bounds both the records allocated ahead of the data and the entries passed to one readv,
        // which the system limits.
        constexpr std::size_t kBatch = 256;
        std::vector<std::unique_ptr<T>> batch;
        while (list.size() < total && err == 0) {
            const std::size_t want = std::min(total - list.size(), kBatch);
            batch.clear();
            for (std::size_t k = 0; k < want; ++k)
                batch.emplace_back(new T); // filled by the read
            const std::size_t bytesWanted = want * sizeof(T);
            std::size_t got = 0;
            bool eof = false;
            while (got < bytesWanted) {
                iovec iov[kBatch];
                int count = 0;
                // Resumes after a short read. With 59088-byte records and got = 60000, k starts at
                // 1 and skip is 912, so the first entry covers the remaining 58176 bytes of record
                // 1 and later entries cover whole records.
                for (std::size_t k = got / sizeof(T); k < want; ++k, ++count) {
                    std::size_t skip = (k == got / sizeof(T)) ? got % sizeof(T) : 0;
                    iov[count].iov_base = reinterpret_cast<char*>(batch[k].get()) + skip;
                    iov[count].iov_len = sizeof(T) - skip;
                }
                ssize_t n = ::readv(fd, iov, count);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    err = errno;
                    break;
                }
                if (n == 0) {
                    eof = true; // the file shrank meanwhile
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
            // Only completely filled records move to the list, also after an error or early end of
            // file; a half-filled one is freed with the batch.
            for (std::size_t k = 0; k < got / sizeof(T); ++k)
                list.push_back(std::move(batch[k]));
            // An early end is not an error: err stays 0 and the load succeeds with fewer records.
            if (eof)
                break;
        }
    } catch (const std::bad_alloc&) {
        // Turned into an ordinary error so that the descriptor is still closed and nothing is
        // thrown. The loaders then record it, which blocks saves that would replace the file with
        // an incomplete list.
        err = ENOMEM;
    }
    ::close(fd);
    if (errnoOut)
        *errnoOut = err;
    return err == 0;
}

// The first maxUnits units of s, never ending in the first half of a surrogate pair.
std::u16string Prefix(const std::u16string& s, std::size_t maxUnits) {
    std::size_t n = std::min(s.size(), maxUnits);
    // If 50 units are cut to 49 and unit 48 is a high surrogate, its partner would be lost, so n
    // drops to 48. The n < s.size() test leaves a string that is not cut unchanged.
    if (n > 0 && n < s.size() && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF)
        --n;
    return s.substr(0, n);
}

// head followed by tail, head shortened so that the whole fits a record name.
std::u16string Compose(const std::u16string& head, const std::string& tail) {
    std::u16string t(tail.begin(), tail.end()); // ASCII digits and '_'
    // The tail has priority: "_12" takes 3 of the 49 units, leaving 46 for the head.
    std::size_t room = t.size() >= kNameMaxChars ? 0 : kNameMaxChars - t.size();
    return Prefix(head, room) + t;
}

} // namespace

bool ProfileNameExists(std::u16string_view name, const ProfileList& list) {
    const std::u16string key = FitName(name);
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& r) { return FieldEquals(r->profileName, key); });
}
bool NameExists(std::u16string_view name, const MacroList& list) {
    return AnyFolder(name, list);
}
bool NameExists(std::u16string_view name, const GunList& list) {
    return AnyFolder(name, list);
}
bool ItemExists(std::u16string_view folder, std::u16string_view name, const MacroList& list) {
    return AnyItem(folder, name, list);
}
bool ItemExists(std::u16string_view folder, std::u16string_view name, const GunList& list) {
    return AnyItem(folder, name, list);
}

std::u16string DefaultProfileName(std::string_view baseUtf8, const ProfileList& list) {
    const std::u16string base = Utf8ToUtf16(baseUtf8);
    // The count can point to a name still in use. With Profile1, Profile2 and Profile3, deleting
    // Profile1 leaves two records, so the candidate is Profile3 again and the loop below yields
    // Profile3_1.
    const std::u16string candidate = Compose(base, std::to_string(list.size() + 1));
    if (!ProfileNameExists(candidate, list))
        return candidate;
    for (unsigned long n = 1;; ++n) {
        std::u16string name = Compose(candidate, "_" + std::to_string(n));
        if (!ProfileNameExists(name, list))
            return name;
    }
}

// The saver thread with the copies of the lists last handed to it (owner thread only).
struct RecordStore::Saver {
    // Declared first, so it is destroyed last, after the mirrors. Writes still pending then keep
    // working because their snapshots share ownership of the copies.
    RecordSaver thread;
    SnapshotMirror<ProfileData> profiles;
    SnapshotMirror<MacroData> macros;
    SnapshotMirror<GunData> guns;
    // Picks the mirror by record type, so that SaveRecords can be one template for the three
    // lists.
    template <class T> SnapshotMirror<T>& Mirror();
};
template <> SnapshotMirror<ProfileData>& RecordStore::Saver::Mirror<ProfileData>() {
    return profiles;
}
template <> SnapshotMirror<MacroData>& RecordStore::Saver::Mirror<MacroData>() {
    return macros;
}
template <> SnapshotMirror<GunData>& RecordStore::Saver::Mirror<GunData>() {
    return guns;
}

RecordStore::RecordStore(std::string exeDirectory) : exeDir_(std::move(exeDirectory)) {
    // An empty directory stays empty, so the data path becomes the relative "Data" and not
    // "/Data".
    if (!exeDir_.empty() && exeDir_.back() != '/')
        exeDir_.push_back('/');
}

RecordStore::RecordStore(std::string exeDirectory, std::string dataDirectory)
    : RecordStore(std::move(exeDirectory)) {
    // FilePath adds its own separator, so "/x//" is cut to "/x"; a lone "/" is kept. An empty
    // dataDirectory falls back to the "Data" directory under exeDir_.
    while (dataDirectory.size() > 1 && dataDirectory.back() == '/')
        dataDirectory.pop_back();
    dataDir_ = std::move(dataDirectory);
}

RecordStore::~RecordStore() = default; // the saver writes what is pending, then ends

void RecordStore::StartSaver() {
    if (saver_)
        return;
    // What a save killed mid-write left behind goes first.
    for (DataFile f : {DataFile::State, DataFile::Profiles, DataFile::Macros, DataFile::Guns})
        RemoveStaleTemporaries(FilePath(DataFileName(f)));
    // Created only after the cleanup above, so that cleanup cannot remove a temporary belonging to
    // one of this thread's own writes.
    saver_ = std::make_unique<Saver>();
    saver_->profiles.Update(profileList);
    saver_->macros.Update(macroList);
    saver_->guns.Update(gunList);
}

void RecordStore::SetSaveResultHandler(SaveResultFn fn) {
    // Without a saver the handler is dropped, not remembered, so StartSaver has to be called
    // first.
    if (!saver_)
        return;
    // A slot number is the DataFile value that the save methods passed to Request, so the cast
    // recovers the file.
    saver_->thread.SetResultHandler([fn = std::move(fn)](int slot, bool ok, int err) {
        if (fn)
            fn(static_cast<DataFile>(slot), ok, err);
    });
}

void RecordStore::WaitForSaves() const {
    if (saver_)
        saver_->thread.Flush();
}

template <class T>
bool RecordStore::SaveRecords(DataFile file, const std::vector<std::unique_ptr<T>>& list) const {
    // Checked before anything is copied or queued, so a refused save leaves the mirror and the
    // pending job as they were.
    if (!Writable(file))
        return false;
    const std::string path = FilePath(DataFileName(file));
    if (!saver_) {
        if (!EnsureDirectory(DataDir()))
            return false;
        // The pieces point straight at the live records, which works because this write finishes
        // before the method returns.
        std::vector<ByteSpan> pieces;
        pieces.reserve(list.size());
        for (const auto& r : list)
            pieces.push_back({r.get(), sizeof(T)});
        return WriteFileAtomically(path, pieces);
    }
    std::shared_ptr<SaveSnapshot> snapshot;
    SnapshotMirror<T>& mirror = saver_->Mirror<T>();
    // The address tells the store's own list from a caller's copy. Updating the mirror from a copy
    // would replace its record pointers, and the next save of the own list would then find no
    // match and copy every record again.
    const void* own = &list;
    if (own == &profileList) {
        // A full update compares every profile, so earlier current profiles need no further
        // tracking; the present one stays because it can still be edited.
        wasCurrent_.assign(1, currentProfile);
    }
    if (own == &profileList || own == &macroList || own == &gunList) {
        mirror.Update(list); // the store's own list: only what changed is copied
        snapshot = mirror.Snapshot();
    } else {
        SnapshotMirror<T> once; // a list of the caller's: copied whole
        once.Update(list);
        snapshot = once.Snapshot();
    }
    // The directory path is captured by value, so the job needs nothing from the store when it
    // runs later on the saver thread.
    saver_->thread.Request(static_cast<int>(file), path, std::move(snapshot),
                           [dir = DataDir()] { return EnsureDirectory(dir); });
    return true;
}

std::string RecordStore::DataDir() const {
    return dataDir_.empty() ? exeDir_ + "Data" : dataDir_;
}

std::string RecordStore::FilePath(std::string_view fileName) const {
    return DataDir() + "/" + std::string(fileName);
}

void RecordStore::LoadDefaultTemplate() {
    // Missing: all zero; short: the bytes after its end zero.
    defaultTemplate = ProfileData{};
    std::size_t got = 0;
    ReadFilePrefix(FilePath(kDefaultTemplateFileName), &defaultTemplate, sizeof defaultTemplate, &got);
}

const char* DataFileName(DataFile file) {
    switch (file) {
    case DataFile::State:
        return kStateFileName;
    case DataFile::Profiles:
        return kProfileFileName;
    case DataFile::Macros:
        return kMacroFileName;
    case DataFile::Guns:
        return kGunFileName;
    }
    return "";
}

std::vector<DataFile> RecordStore::UnreadableFiles() const {
    std::vector<DataFile> files;
    for (DataFile f : {DataFile::State, DataFile::Profiles, DataFile::Macros, DataFile::Guns})
        if (!Writable(f))
            files.push_back(f);
    return files;
}

void RecordStore::LoadState() {
    // A short file leaves the fields it does not cover as they were.
    AppState read = appState;
    std::size_t got = 0;
    int err = 0;
    // Cleared before the read because SaveState below tests it; an error left from an earlier load
    // would stop a missing file from being created.
    readError_[static_cast<int>(DataFile::State)] = 0;
    // The read goes into a local copy, so a failure part of the way through does not leave mixed
    // bytes in appState.
    if (ReadFilePrefix(FilePath(kStateFileName), &read, sizeof read, &got, &err)) {
        appState = read;
        return;
    }
    appState = AppState{};
    // Only a missing file is created; one that exists but cannot be read is left alone.
    if (err == ENOENT)
        SaveState();
    else
        readError_[static_cast<int>(DataFile::State)] = err;
}

void RecordStore::LoadProfiles(int sensorId, const ITextLookup& text) {
    // LoadList frees the old records, so the pointer to one of them is dropped first.
    currentProfile = nullptr;
    int err = 0;
    bool read = LoadList(FilePath(kProfileFileName), profileList, &err);
    // A missing file counts as no error. This must be set before MakeDefaultProfile, whose save is
    // refused while an error is recorded.
    readError_[static_cast<int>(DataFile::Profiles)] = read || err == ENOENT ? 0 : err;
    // A failed read that still delivered some records skips this branch: those records are shown,
    // but the recorded error keeps them from being saved over the fuller file.
    if (profileList.empty()) {
        // Missing or empty: one default profile, saved. Unreadable: the same profile in memory
        // only, so that start-up does not replace a file it could not read.
        if (read || err == ENOENT) {
            MakeDefaultProfile(sensorId, text);
        } else {
            auto r = std::make_unique<ProfileData>();
            ApplyProfileDefaults(*r, sensorId);
            WriteName(r->profileName, DefaultProfileName(text.GetText("profile_text"), profileList));
            profileList.push_back(std::move(r));
        }
    }
    // The list holds at least one record by now, so this leaves currentProfile non-null.
    ValidateCurrentProfile();
}

void RecordStore::LoadMacros() {
    int err = 0;
    const bool read = LoadList(FilePath(kMacroFileName), macroList, &err);
    // After a read error the list may hold the records that came before it, while the recorded
    // error blocks saves of the file.
    readError_[static_cast<int>(DataFile::Macros)] = read || err == ENOENT ? 0 : err;
}
void RecordStore::LoadGuns() {
    int err = 0;
    const bool read = LoadList(FilePath(kGunFileName), gunList, &err);
    readError_[static_cast<int>(DataFile::Guns)] = read || err == ENOENT ? 0 : err;
}

bool RecordStore::SaveState(const AppState& state) const {
    if (!Writable(DataFile::State))
        return false;
    if (saver_) {
        // A private copy lets the caller change its state at once while the saver thread writes
        // the old values.
        auto copy = std::make_shared<const AppState>(state);
        auto snapshot = std::make_shared<SaveSnapshot>();
        // Has to precede the move into keep, which empties copy and would leave a null pointer
        // here.
        snapshot->pieces.push_back({copy.get(), sizeof state});
        snapshot->keep.push_back(std::move(copy));
        saver_->thread.Request(static_cast<int>(DataFile::State), FilePath(kStateFileName), std::move(snapshot),
                               [dir = DataDir()] { return EnsureDirectory(dir); });
        return true;
    }
    if (!EnsureDirectory(DataDir()))
        return false;
    return WriteFileAtomically(FilePath(kStateFileName), &state, sizeof state);
}
bool RecordStore::SaveCurrentProfileEdits() const {
    if (!saver_)
        return SaveProfiles();
    if (!Writable(DataFile::Profiles))
        return false;
    // If A was edited, then B made current and edited too, both are in the list and both are
    // compared. A duplicate entry is harmless, since UpdateOnly walks the profiles and only looks
    // each one up here.
    wasCurrent_.push_back(currentProfile);
    saver_->profiles.UpdateOnly(profileList, wasCurrent_);
    // The mirror now matches every tracked record, so tracking starts again with the current one.
    wasCurrent_.assign(1, currentProfile);
    saver_->thread.Request(static_cast<int>(DataFile::Profiles), FilePath(kProfileFileName),
                           saver_->profiles.Snapshot(), [dir = DataDir()] { return EnsureDirectory(dir); });
    return true;
}

bool RecordStore::SaveProfiles(const ProfileList& list) const {
    return SaveRecords(DataFile::Profiles, list);
}
bool RecordStore::SaveMacros(const MacroList& list) const {
    return SaveRecords(DataFile::Macros, list);
}
bool RecordStore::SaveGuns(const GunList& list) const {
    return SaveRecords(DataFile::Guns, list);
}

bool RecordStore::SetCurrentIndex(int index) {
    ProfileData* r = RecordByIndex(index, profileList);
    // Returns before any assignment, so a bad index leaves both the index and the current profile
    // alone.
    if (!r)
        return false;
    appState.currentIndex = index;
    wasCurrent_.push_back(currentProfile); // its edits may not be saved yet
    currentProfile = r;
    wasCurrent_.push_back(r);
    return true;
}

void RecordStore::ValidateCurrentProfile() {
    if (!SetCurrentIndex(appState.currentIndex)) {
        appState.currentIndex = 0;
        wasCurrent_.push_back(currentProfile);
        // On an empty list this gives nullptr with index 0; otherwise it is the first record.
        currentProfile = RecordByIndex(0, profileList);
    }
}

ProfileData* RecordStore::MakeDefaultProfile(int sensorId, const ITextLookup& text) {
    auto r = std::make_unique<ProfileData>(); // all bytes zero
    ApplyProfileDefaults(*r, sensorId);
    // Named before it is appended, so the count in the name leaves out the new record: the first
    // profile gets number 1.
    WriteName(r->profileName, DefaultProfileName(text.GetText("profile_text"), profileList));
    ProfileData* p = r.get();
    // The list takes ownership, but p stays valid when the vector grows because only the owning
    // pointers are moved.
    profileList.push_back(std::move(r));
    SaveProfiles();
    return p;
}

bool RecordStore::RemoveByFolder(std::u16string_view folder, MacroList& list) {
    // The removal in memory stands even when the save returns false, and the save is requested
    // even when no record matched.
    RemoveFolder(folder, list);
    return SaveMacros(list);
}

bool RecordStore::RemoveByFolder(std::u16string_view folder, GunList& list) {
    RemoveFolder(folder, list);
    return SaveGuns(list);
}

} // namespace pl

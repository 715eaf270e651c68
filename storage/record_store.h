#pragma once
// The record files of the Data directory and the in-memory lists that mirror them.
//
// A RecordStore is given the program's directory (ExeDirectory() in the program, a temporary
// directory in tests); its files are that directory's "Data/Data.bin", "Data/profile.bin",
// "Data/macro.bin", "Data/gun.bin" and "Data/Default.pbin". Loads never throw: failures show as
// defaults. A file that exists but could not be read (permissions, an I/O error, not a regular
// file, too large) is remembered: it is never written by this store, its saves fail, and
// UnreadableFiles() tells the caller which files to tell the user about. Saves rewrite the whole file atomically and return false when it
// could not be written (the old file then stays as it was). Saves of one file are serialised
// across threads; the lists themselves are not locked, so a thread other than the user-interface
// thread saves a copy (CopyList) taken on the user-interface thread.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_lookup.h"
#include "storage/record_lists.h"

namespace pl {

inline constexpr const char* kStateFileName = "Data.bin";
inline constexpr const char* kProfileFileName = "profile.bin";
inline constexpr const char* kMacroFileName = "macro.bin";
inline constexpr const char* kGunFileName = "gun.bin";
inline constexpr const char* kDefaultTemplateFileName = "Default.pbin";

// The four files the program writes.
enum class DataFile { State, Profiles, Macros, Guns };
inline constexpr int kDataFileCount = 4;
const char* DataFileName(DataFile file); // "Data.bin", "profile.bin", ...

// Lookups; names are compared without regard to case, each record's names read up to their NUL.
bool ProfileNameExists(std::u16string_view name, const ProfileList& list);
// True when some record's folder field (offset 0) equals name.
bool NameExists(std::u16string_view name, const MacroList& list);
bool NameExists(std::u16string_view name, const GunList& list);
// True when some record has folder field == folder and name field (offset 100) == name.
bool ItemExists(std::u16string_view folder, std::u16string_view name, const MacroList& list);
bool ItemExists(std::u16string_view folder, std::u16string_view name, const GunList& list);

// The record at index, or nullptr when index is negative or not below the list size.
template <class T> T* RecordByIndex(int index, const std::vector<std::unique_ptr<T>>& list) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// A deep copy of a list (for saving from another thread while the original keeps changing).
template <class T> std::vector<std::unique_ptr<T>> CopyList(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<std::unique_ptr<T>> copy;
    copy.reserve(list.size());
    for (const auto& r : list)
        copy.push_back(std::make_unique<T>(*r));
    return copy;
}

// Splits raw file bytes into whole records in file order; a trailing partial record is dropped.
template <class T> std::vector<std::unique_ptr<T>> RecordsFromBytes(const uint8_t* data, std::size_t size) {
    std::vector<std::unique_ptr<T>> list;
    const std::size_t count = size / sizeof(T);
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto r = std::make_unique<T>();
        std::memcpy(r.get(), data + i * sizeof(T), sizeof(T));
        list.push_back(std::move(r));
    }
    return list;
}

// The name MakeDefaultProfile gives a new profile: base followed by (profile count + 1); when
// taken, that candidate followed by "_1", "_2", ... until free. Base and candidate are shortened
// so that the number always fits in the 49 characters of a record name.
std::u16string DefaultProfileName(std::string_view baseUtf8, const ProfileList& list);

class RecordStore {
  public:
    // exeDirectory: the program's directory; a trailing '/' is added when missing.
    explicit RecordStore(std::string exeDirectory);
    // The same with the record files in dataDirectory instead of exeDirectory's "Data".
    RecordStore(std::string exeDirectory, std::string dataDirectory);
    ~RecordStore(); // waits for the last write of the saver thread, if one runs
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    const std::string& ExeDir() const { return exeDir_; }
    std::string DataDir() const;                           // ExeDir() + "Data" (or the one given)
    std::string FilePath(std::string_view fileName) const; // DataDir() + "/" + fileName

    // Loads, in the start-up order: Default.pbin, Data.bin, profile.bin, macro.bin, gun.bin.
    // Default.pbin into defaultTemplate (missing: all zero; short: the rest zero).
    void LoadDefaultTemplate();
    // Data.bin into appState; a missing file gives 0/0 and is created.
    void LoadState();
    // profile.bin into profileList; a missing or empty file gives one default profile (saved).
    // Then validates appState.currentIndex (out of range -> 0) and sets currentProfile.
    void LoadProfiles(int sensorId, const ITextLookup& text);
    // macro.bin / gun.bin; a missing file gives an empty list and creates nothing.
    void LoadMacros();
    void LoadGuns();

    // From here on the saves below are handed to a saver thread: the calling thread (the one
    // that owns the lists) copies only the records that changed since the last save of that
    // file, the saver thread writes and flushes, and saves requested while a write runs become
    // one more write of the newest contents. Each save then returns true when it was handed
    // over; its result comes to the save result handler. Takes the first copies of the lists as
    // they are now, so call it where the files were loaded (off the user-interface thread).
    void StartSaver();
    bool SaverRunning() const { return saver_ != nullptr; }
    // Called on the saver thread after each write with the file, whether it was written and the
    // error (an errno, or kErrNotRegularFile) when not.
    using SaveResultFn = std::function<void(DataFile file, bool ok, int err)>;
    void SetSaveResultHandler(SaveResultFn fn);
    // Waits until every save requested so far is on disk (or has failed).
    void WaitForSaves() const;

    // Saves of the whole file. Without a saver thread they write at once: true when the file
    // now holds exactly the given contents.
    bool SaveState() const { return SaveState(appState); }
    bool SaveState(const AppState& state) const;
    bool SaveProfiles() const { return SaveProfiles(profileList); }
    bool SaveProfiles(const ProfileList& list) const;
    bool SaveMacros() const { return SaveMacros(macroList); }
    bool SaveMacros(const MacroList& list) const;
    bool SaveGuns() const { return SaveGuns(gunList); }
    bool SaveGuns(const GunList& list) const;
    // profile.bin after edits made through the current profile only (the mouse's own buttons):
    // compares just the records that have been current since the last save of profile.bin, so
    // that the cost does not grow with the store. Records added, removed or moved meanwhile make
    // it a full SaveProfiles(). Without a saver thread it is SaveProfiles().
    bool SaveCurrentProfileEdits() const;

    // The files that exist but could not be read at load (in DataFile order); their saves fail.
    std::vector<DataFile> UnreadableFiles() const;
    // The error that kept file from being read; 0 when it was read or is missing.
    int ReadError(DataFile file) const { return readError_[static_cast<int>(file)]; }

    // Makes the profile at index current (appState.currentIndex and currentProfile); false and
    // no change when index is out of range.
    bool SetCurrentIndex(int index);
    // Keeps currentProfile valid: an out-of-range appState.currentIndex falls back to 0.
    void ValidateCurrentProfile();

    bool ProfileNameExists(std::u16string_view name) const {
        return pl::ProfileNameExists(name, profileList);
    }

    // A new profile with the built-in defaults for sensorId, named from the language text of
    // "profile_text" (see DefaultProfileName), appended to profileList and saved.
    ProfileData* MakeDefaultProfile(int sensorId, const ITextLookup& text);

    // Removes every record whose folder field equals folder (marker and items), keeping the
    // order of the others, then saves list to macro.bin / gun.bin. Button slots are not touched.
    bool RemoveByFolder(std::u16string_view folder, MacroList& list);
    bool RemoveByFolder(std::u16string_view folder, GunList& list);

    AppState appState;
    ProfileList profileList;
    MacroList macroList;
    GunList gunList;
    ProfileData* currentProfile = nullptr; // element of profileList, not a copy
    ProfileData appliedCopy{};             // the record last handed to an upload; never saved
    ProfileData defaultTemplate{};         // Default.pbin; never written by the program

  private:
    bool Writable(DataFile file) const { return ReadError(file) == 0; }
    struct Saver;
    template <class T> bool SaveRecords(DataFile file, const std::vector<std::unique_ptr<T>>& list) const;

    std::string exeDir_;
    std::string dataDir_; // empty: exeDir_ + "Data"
    int readError_[kDataFileCount] = {};
    std::unique_ptr<Saver> saver_;
    // The records that have been current since profile.bin was last handed to the saver.
    mutable std::vector<const ProfileData*> wasCurrent_;
};

} // namespace pl

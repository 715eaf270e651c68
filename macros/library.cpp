// The library rules shared by both record kinds, and the macro library's instantiation.
#include "macros/library_impl.h"

#include <cctype>

#include "macros/macro_record.h"

namespace pl {

// Filled by position, so the entries must keep the order of LibraryNames' fields; nearly all are
// plain strings, and two swapped ones would still compile. The braced lists are indexed by
// NameMode, and renaming shares its prompts with adding, so entries 2 and 3 of the second list
// repeat 0 and 1.
const LibraryNames kMacroLibraryNames = {
    "macros",
    sizeof(MacroData),
    "macro_combo",
    "macro_list",
    "btn_add_macro_floder",
    "btn_delete_macro_floder",
    "btn_menu_macro_floder",
    "btn_add_macro",
    "btn_delete_macro",
    "btn_menu_macro",
    "edit_macro_name",
    "macrodirmenu.xml",
    "macromenu.xml",
    "rename_macro_dir",
    "import_macro_dir",
    "export_macro_dir",
    "export_pw_macro_dir",
    "rename_macro",
    "import_macro",
    "export_macro",
    "export_pw_macro",
    "delete_macro_dir_text",
    "delete_macro_text",
    "EditMacroName",
    {"add_macro_dir_text", "add_macro_text", "rename_macro_dir_text", "rename_macro_text"},
    {"input_macro_dir_text", "input_macro_text", "input_macro_dir_text", "input_macro_text"},
    "Macro Data",
    "*.mbin;*.MBIN",
    "*.mbins;*.MBINS",
    "mbin",
    "mbins",
    "macro_file_short_text",
    "macro_folder_file_empty_text",
};

// The header writes the function code as a bare number. AnySlotHolds compares slots against it, so
// a value that drifts from kMacroFunction must stop the build.
static_assert(RecordKind<MacroData>::kFunction == kMacroFunction);

MacroData RecordKind<MacroData>::NewItem(std::u16string_view folder, std::u16string_view name) {
    return NewMacroRecord(folder, name);
}
MacroData RecordKind<MacroData>::NewMarker(std::u16string_view folder) {
    return NewMacroFolderMarker(folder);
}
bool RecordKind<MacroData>::UpdateButtons(ProfileList& profiles, const MacroList& list, int index, int current,
                                          bool reset) {
    return UpdateMacroButtons(profiles, list, index, current, reset);
}

// The switch names every status and has no default, so a compiler that checks enum switches can
// point out a new one; the return after it serves values outside the enumeration.
const char* LibraryMessageKey(LibraryStatus status, const LibraryNames& names) {
    switch (status) {
    case LibraryStatus::EmptyName: return kNoNameText;
    case LibraryStatus::DuplicateFolder: return kSameFolderText;
    case LibraryStatus::DuplicateItem: return kSameItemText;
    case LibraryStatus::NameTooLong: return kNameTooLongText;
    case LibraryStatus::FileTooShort: return names.fileTooShortText;
    case LibraryStatus::FileEmpty: return names.fileEmptyText;
    case LibraryStatus::ReadFailed: return kFileReadErrorText;
    case LibraryStatus::WriteFailed: return kFileWriteErrorText;
    case LibraryStatus::Ok:
    case LibraryStatus::Unchanged:
    case LibraryStatus::NoSelection:
    case LibraryStatus::NoSuchFolder:
    case LibraryStatus::NoSuchItem: return nullptr;
    }
    return nullptr;
}

namespace {
// The first test that hits decides. The comparison with the initial name comes before the
// duplicate tests because a record being renamed is itself in the list and would otherwise count
// as its own duplicate.
template <class List>
NameCheck CheckNameIn(const List& list, NameMode mode, std::u16string_view folder, std::u16string_view initial,
                      std::u16string_view text) {
    // The macro table serves guns too: none of the statuses used below takes its key from the
    // table.
    auto result = [](LibraryStatus s) { return NameCheck{s, LibraryMessageKey(s, kMacroLibraryNames)}; };
    if (NamesEqualNoCase(text, initial))
        return result(LibraryStatus::Unchanged);
    if (text.empty())
        return result(LibraryStatus::EmptyName);
    if (text.size() > kNameMaxChars)
        return result(LibraryStatus::NameTooLong);
    if (mode == NameMode::AddFolder || mode == NameMode::RenameFolder) {
        if (library_detail::FolderTaken(list, text))
            return result(LibraryStatus::DuplicateFolder);
    } else if (library_detail::ItemTaken(list, folder, text)) {
        return result(LibraryStatus::DuplicateItem);
    }
    return result(LibraryStatus::Ok);
}
} // namespace

NameCheck CheckName(const MacroList& list, NameMode mode, std::u16string_view folder, std::u16string_view initial,
                    std::u16string_view text) {
    return CheckNameIn(list, mode, folder, initial, text);
}
NameCheck CheckName(const GunList& list, NameMode mode, std::u16string_view folder, std::u16string_view initial,
                    std::u16string_view text) {
    return CheckNameIn(list, mode, folder, initial, text);
}

// Example: 49 units are wanted of a 60-unit name and the 49th is the first half of a surrogate
// pair, so 48 are kept. A name that already fits is copied whole.
std::u16string ShortenName(std::u16string_view name, std::size_t maxUnits) {
    std::size_t n = std::min(name.size(), maxUnits);
    if (n > 0 && n < name.size() && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF)
        --n; // keep surrogate pairs whole
    return std::u16string(name.substr(0, n));
}

// The directory goes first, so that a dot in a directory name is not taken for the extension. Only
// the last dot counts: "/a.b/x.y.mbin" gives "x.y".
std::u16string FileBaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos)
        file = file.substr(0, dot);
    return Utf8ToUtf16(file);
}

bool HasExtension(std::string_view path, std::string_view extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view ext = file.substr(dot + 1);
    // The sizes are compared first because std::equal gets no end for its second range. The casts
    // keep bytes above 127 from reaching tolower as negative values, which it does not accept.
    return ext.size() == extension.size() && std::equal(ext.begin(), ext.end(), extension.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

SlotRenumbering RenumberSlots(ProfileList& profiles, int32_t ButtonData::*indexField, std::span<const int> removed,
                              int currentProfileIndex) {
    // The indices may come in any order; the count below needs them sorted and without repeats,
    // since a repeated one would shift later slots twice.
    std::vector<int> sorted(removed.begin(), removed.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    SlotRenumbering result;
    if (sorted.empty())
        return result;
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        if (!profiles[p])
            continue;
        for (ButtonData& slot : profiles[p]->buttons) {
            int32_t& index = slot.*indexField;
            if (index < 0)
                continue;
            // The position found is the number of removed records before index. With 2 and 5
            // removed, index 1 stays, 2 becomes -1, 4 becomes 3 and 7 becomes 5.
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), index);
            const int32_t next = (at != sorted.end() && *at == index)
                                     ? -1
                                     : index - static_cast<int32_t>(at - sorted.begin());
            if (next == index)
                continue;
            index = next;
            result.profilesChanged = true;
            if (static_cast<int>(p) == currentProfileIndex)
                result.currentProfileChanged = true;
        }
    }
    return result;
}

// library.h declares this instantiation extern and the member bodies are in library_impl.h, so
// users of MacroLibrary link against what is generated here.
template class Library<MacroData>;

} // namespace pl

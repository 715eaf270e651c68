// The recoil-pattern library: the macro library's code over GunData.
#include "macros/library_impl.h"

#include "guns/gun_record.h"

namespace pl {

const LibraryNames kGunLibraryNames = {
    "guns",
    sizeof(GunData),
    "gun_combo",
    "gun_list",
    "btn_add_gun_floder",
    "btn_delete_gun_floder",
    "btn_menu_gun_floder",
    "btn_add_gun",
    "btn_delete_gun",
    "btn_menu_gun",
    "edit_gun_name",
    "gundirmenu.xml",
    "gunmenu.xml",
    "rename_gun_dir",
    "import_gun_dir",
    "export_gun_dir",
    "export_pw_gun_dir",
    "rename_gun",
    "import_gun",
    "export_gun",
    "export_pw_gun",
    "delete_gun_dir_text",
    "delete_gun_text",
    "EditGunName",
    {"add_gun_dir_text", "add_gun_text", "rename_gun_dir_text", "rename_gun_text"},
    {"input_gun_dir_text", "input_gun_text", "input_gun_dir_text", "input_gun_text"},
    "Gun Data",
    "*.gbin;*.GBIN",
    "*.gbins;*.GBINS",
    "gbin",
    "gbins",
    "gun_file_short_text",
    "gun_folder_file_empty_text",
};

static_assert(RecordKind<GunData>::kFunction == kGunFunction);

GunData RecordKind<GunData>::NewItem(std::u16string_view folder, std::u16string_view name) {
    return NewGunRecord(folder, name);
}
GunData RecordKind<GunData>::NewMarker(std::u16string_view folder) {
    return NewGunFolderMarker(folder);
}
bool RecordKind<GunData>::UpdateButtons(ProfileList& profiles, const GunList& list, int index, int current,
                                        bool reset) {
    return UpdateGunButtons(profiles, list, index, current, reset);
}

template class Library<GunData>;

} // namespace pl

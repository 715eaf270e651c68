#pragma once
// CGunPage: the recoil-pattern tab of the main window. Its library half (folder combo, gun
// list, buttons, menus, name dialog, import and export) is the LibraryPage shared with the macro
// page; its editor half is laid out in res/gunpage.xml inside "gun_editor_box": the name edit
// edit_gun_name (the library's), the bullet count combo zidan_combo (empty: the editor fills its
// 30 items), the scroll area "gun_bullet_rows" for the thirty bullet rows and the empty
// "gun_pattern_box" for the pattern picture. The gun editor plugs in through SetEditor (see
// macros/library_page.h): ShowRecord(index) loads or clears it, Notify gets its controls'
// notifications, RecordRenamed is the write-back after a rename.
#include "macros/library_page.h"

namespace pl {

class CGunPage : public LibraryPage<GunData> {
  public:
    explicit CGunPage(LibraryHost host);
};

} // namespace pl

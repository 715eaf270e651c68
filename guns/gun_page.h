#pragma once
// CGunPage: the recoil-pattern tab of the main window. Its library half (folder combo, gun
// list, buttons, menus, name dialog, import and export) is the LibraryPage shared with the macro
// page; its editor half is laid out in res/gunpage.xml as the named, empty container
// "gun_editor_box" (with "gun_count_box" for the bullet count, "gun_bullets_box" for the thirty
// bullet rows and "gun_pattern_box" for the pattern picture inside it) for the gun editor, which
// plugs in through SetEditor (see macros/library_page.h): ShowRecord(index) loads or clears it,
// Notify gets its controls' notifications, RecordRenamed is the write-back after a rename.
#include "macros/library_page.h"

namespace pl {

class CGunPage : public LibraryPage<GunData> {
  public:
    explicit CGunPage(LibraryHost host);
};

} // namespace pl

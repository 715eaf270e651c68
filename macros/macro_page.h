#pragma once
// CMacroPage: the macro tab of the main window. Its library half (folder combo, macro list,
// buttons, menus, name dialog, import and export) is the shared LibraryPage; its editor half is
// laid out in res/macropage.xml as the named, empty container "macro_editor_box" (with
// "macro_actions_box", "macro_action_editor_box", "macro_record_box" and "macro_insert_box"
// inside it) for the macro editor, which plugs in through SetEditor (see library_page.h).
#include "macros/library_page.h"

namespace pl {

class CMacroPage : public LibraryPage<MacroData> {
  public:
    explicit CMacroPage(LibraryHost host);
};

} // namespace pl

#pragma once
// The gun page's editor half: the bullet editor (CGunEditor) plugged into the library page.
// The page tells it which gun to show and hands it the notifications of its controls; the
// editor saves through the page and has it redraw the button page.
#include <memory>

#include "guns/gun_editor.h"
#include "macros/library_page.h"

namespace pl {

class CGunPageEditor : public ILibraryEditor {
  public:
    explicit CGunPageEditor(LibraryPage<GunData>& page);

    void Init() override;
    void ShowRecord(int index) override;
    void RecordRenamed() override;
    void Notify(ui::TNotify& msg) override;

    CGunEditor& Editor() { return editor_; }

  private:
    LibraryPage<GunData>& page_;
    CGunEditor editor_;
};

// Gives the gun page its editor.
void AttachGunEditor(LibraryPage<GunData>& page);

} // namespace pl

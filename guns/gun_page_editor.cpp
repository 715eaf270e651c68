#include "guns/gun_page_editor.h"

#include <QtCore/QTimer>

#include "storage/record_store.h"
#include "ui/notify.h"

namespace pl {

namespace {
GunEditorHooks PageHooks(LibraryPage<GunData>& page) {
    GunEditorHooks hooks;
    hooks.saveGuns = [&page] { return page.SaveRecords(); };
    hooks.buttonsChanged = [&page] { page.ButtonsChanged(); };
    hooks.showsName = false; // the library shows and renames through edit_gun_name
    return hooks;
}
constexpr int kPrebuildDelayMs = 300; // after the window is up: nobody opens a page sooner
} // namespace

CGunPageEditor::CGunPageEditor(LibraryPage<GunData>& page)
    : page_(page), editor_(*page.Host().store, page.WindowHandle(), PageHooks(page)) {
    // The page and its thirty rows cost tens of milliseconds to build: not during start-up and
    // not when the user first opens the page, but soon after start-up, the rows a few at a time.
    QTimer::singleShot(kPrebuildDelayMs, &editor_, [this] {
        page_.Build();
        editor_.BuildRowsInBackground();
    });
}

void CGunPageEditor::Init() {
    editor_.Init(page_.PaintMgr());
}

void CGunPageEditor::ShowRecord(int index) {
    editor_.LoadGun(index);
}

// Renaming ends with the editor's write-back (it stores the bullets shown and saves).
void CGunPageEditor::RecordRenamed() {
    editor_.WriteBack();
}

void CGunPageEditor::Notify(ui::TNotify& msg) {
    const QString& type = msg.type;
    if (type == QLatin1String(ui::notify::kClick))
        editor_.OnClick(msg);
    else if (type == QLatin1String(ui::notify::kItemSelect))
        editor_.OnItemSelect(msg);
    else if (type == QLatin1String(ui::notify::kKillFocus))
        editor_.OnKillFocus(msg);
    else if (type == QLatin1String(ui::notify::kTextChanged))
        editor_.OnTextChanged(msg);
    else if (type == QLatin1String(ui::notify::kSetFocus))
        editor_.OnSetFocus(msg);
}

void AttachGunEditor(LibraryPage<GunData>& page) {
    page.SetEditor(std::make_unique<CGunPageEditor>(page));
}

} // namespace pl

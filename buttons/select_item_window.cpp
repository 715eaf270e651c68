/*
 * Lets the user choose one library item: a combo picks the folder, a list shows its items, and the
 * result is a record index with a repeat mode. InitWindow fills the combo but lists nothing; the
 * timer tick calls Preselect, which selects a folder, and the combo's item-select notification
 * leads to ListFolder. ListFolder keeps positions_ in step with the list rows, and Notify turns a
 * selected row into chosen_ through it. The derived classes supply the folders and records and
 * decide whether listing a folder drops the choice.
 */
#include "buttons/select_item_window.h"

#include "settings/select_color_window.h"
#include "storage/names.h"

namespace pl {
namespace {

constexpr int kComboItemHeight = 25;
constexpr int kListRowHeight = 30;
const char kLockImage[] = "res='skins/lock.png' dest='160,0,190,30'";

QString Q(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

} // namespace

// Swaps the outer colour bytes, keeps green in place and sets full alpha: 0x000000FF becomes
// 0xFFFF0000.
uint32_t ArgbFromBgr(int32_t bgr) {
    const auto c = static_cast<uint32_t>(bgr);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The alpha byte is dropped: 0xFF102030 becomes 0x00302010.
int32_t BgrFromArgb(uint32_t argb) {
    return static_cast<int32_t>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

void CSelectItemWnd::InitWindow() {
    okBtn_ = FindControl(QStringLiteral("ok_btn"));
    cancelBtn_ = FindControl(QStringLiteral("cancel_btn"));
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    list_ = FindControl(listName_);
    combo_ = FindControl(comboName_);
    for (int n = 0; n < kRepeatOptions; ++n)
        repeat_[n] = FindControl(QStringLiteral("repeat_%1").arg(n + 1));
    // A stored mode outside the three options selects none of them.
    if (repeatMode_ >= 0 && repeatMode_ < kRepeatOptions)
        repeat_[repeatMode_].Select(true, false);
    // A combo index is used directly as an index into folders_ and as the argument of ItemsOf, so
    // all three must keep the same order.
    for (const std::u16string& name : LoadFolders()) {
        folders_.push_back(Q(name));
        combo_.AddItem(folders_.back(), kComboItemHeight);
    }
    // An empty library: say where items come from instead of showing an empty list.
    FindControl(QStringLiteral("empty_hint")).SetVisible(folders_.empty());
}

void CSelectItemWnd::Notify(ui::TNotify& msg) {
    const QString& s = msg.sender;
    if (msg.type == QLatin1String(ui::notify::kClick)) {
        OnClick(msg);
    } else if (msg.type == QLatin1String(ui::notify::kSelectChanged)) {
        for (int n = 0; n < kRepeatOptions; ++n)
            if (s == repeat_[n].Name())
                repeatMode_ = n;
    } else if (msg.type == QLatin1String(ui::notify::kItemSelect)) {
        // A row number is not a record index: with positions_ {4, 7, 9}, selecting row 1 chooses
        // record 7.
        if (s == comboName_)
            ListFolder(static_cast<int>(msg.wParam));
        else if (s == listName_ && msg.wParam < positions_.size())
            chosen_ = positions_[msg.wParam];
    } else if (msg.type == QLatin1String(ui::notify::kTimer) && s == listName_ &&
               msg.wParam == static_cast<uintptr_t>(kPreselectTimer)) {
        Preselect();
    }
}

void CSelectItemWnd::OnClick(ui::TNotify& msg) {
    if (msg.sender == QLatin1String("ok_btn"))
        Close(ui::kResultOk);
    else if (msg.sender == QLatin1String("cancel_btn") || msg.sender == QLatin1String("exit_btn"))
        Close(ui::kResultCancel);
}

void CSelectItemWnd::ListFolder(int folder) {
    if (folder < 0 || static_cast<std::size_t>(folder) >= folders_.size())
        return;
    selectedFolder_ = folder;
    list_.RemoveAll();
    // Replaced as a whole and in the order the rows are added below, because Notify and Preselect
    // look up records by row number.
    positions_ = ItemsOf(folder);
    for (int i : positions_) {
        const Item r = RecordAt(i);
        const int row = list_.AddItem(Q(r.name), kListRowHeight);
        if (r.locked)
            list_.SetItemBkImage(row, QString::fromLatin1(kLockImage));
    }
    // The gun dialog forgets the choice on each listing, so Chosen() is -1 until a row is picked.
    // The macro dialog does so only after Preselect has finished.
    if (ForgetChoiceOnList())
        chosen_ = -1;
}

void CSelectItemWnd::Preselect() {
    list_.KillTimer(kPreselectTimer);
    if (preselected_)
        return;
    // Set before any selection is made, so a further tick cannot move the user away from a folder
    // opened since.
    preselected_ = true;
    // A copy, because listing the folder below can reset chosen_ to -1 before the row search needs
    // it.
    const int chosen = chosen_;
    bool shown = false;
    if (chosen >= 0 && chosen < RecordCount()) {
        const std::u16string folder = RecordAt(chosen).folder;
        for (std::size_t f = 0; f < folders_.size() && !shown; ++f) {
            if (!NamesEqualNoCase(folders_[f].toStdU16String(), folder))
                continue;
            combo_.SelectItem(static_cast<int>(f));
            shown = true;
            // Relies on the combo selection having already run ListFolder, so that positions_
            // describes this folder. Selecting the row then sets chosen_ again through Notify.
            for (std::size_t row = 0; row < positions_.size(); ++row) {
                if (positions_[row] == chosen) {
                    list_.SelectItem(static_cast<int>(row));
                    list_.EnsureVisible(static_cast<int>(row));
                    break;
                }
            }
        }
    }
    // Nothing to show: open the first folder rather than an empty list; this chooses nothing
    // and forgets nothing.
    if (!shown && !folders_.empty() && combo_.GetCurSel() < 0) {
        const int keep = chosen_;
        combo_.SelectItem(0);
        chosen_ = keep;
    }
    AfterPreselect();
}

// The index is not checked here: Preselect tests it against RecordCount first, and ListFolder
// takes it from ItemsOf.
CSelectItemWnd::Item CSelectMacroWnd::RecordAt(int index) const {
    const MacroData& m = *macros_[index];
    return {m.locked != 0, FitName(ReadName(m.folder)), ReadName(m.name)};
}

std::vector<std::u16string> CSelectMacroWnd::LoadFolders() {
    library_.Load();
    return library_.FolderNames();
}

std::vector<int> CSelectMacroWnd::ItemsOf(int folder) {
    // Positions depends on the folder selected in the library, so the selection has to come first.
    library_.SelectFolder(folder);
    return library_.Positions();
}

std::vector<std::u16string> CSelectGunWnd::LoadFolders() {
    library_.Load();
    return library_.FolderNames();
}

std::vector<int> CSelectGunWnd::ItemsOf(int folder) {
    library_.SelectFolder(folder);
    return library_.Positions();
}

CSelectItemWnd::Item CSelectGunWnd::RecordAt(int index) const {
    const GunData& g = *guns_[index];
    return {g.locked != 0, FitName(ReadName(g.folder)), ReadName(g.name)};
}

void CSelectGunWnd::InitWindow() {
    CSelectItemWnd::InitWindow();
    colorBtn_ = FindControl(QStringLiteral("btn_gun_color"));
    colorBtn_.SetBkColor(ArgbFromBgr(color_));
}

void CSelectGunWnd::OnClick(ui::TNotify& msg) {
    if (msg.sender != QLatin1String("btn_gun_color")) {
        CSelectItemWnd::OnClick(msg);
        return;
    }
    CSelectColorWnd picker;
    picker.SetColor(ArgbFromBgr(color_));
    if (!picker.Create(this, QStringLiteral("SelectColorWnd"), ui::kWindowTool))
        return;
    picker.CenterWindow();
    if (picker.ShowModal() != ui::kResultOk)
        return;
    // The button gets an opaque colour whatever alpha the picker returns, while color_ keeps none.
    // Both change only after OK, so a cancelled picker leaves the old colour.
    colorBtn_.SetBkColor(picker.GetColor() | 0xFF000000u);
    color_ = BgrFromArgb(picker.GetColor());
}

} // namespace pl

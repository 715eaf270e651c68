/*
 * Runs the editor of one macro: it shows the record's actions as rows, edits them in the working
 * copy copy_ and writes each change back through Commit, which also updates the button slots
 * holding the macro. Widget events enter at Notify and are told apart by type and sender name. The
 * recorder works on the same copy_ and gets hook messages from OnHookMessage. index_ names the
 * shown record and selected_ the action in the fields, with -1 for none. Init must come before any
 * of this, as it looks up the controls.
 */
#include "macros/macro_editor.h"

#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "macros/library_impl.h"
#include "macros/macro_record.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/notify.h"
#include "ui/toolkit.h"

namespace pl {

namespace {

constexpr uint8_t kFirstMouseCode = 240;
constexpr uint8_t kLastMouseCode = 244;
constexpr uint8_t kMoveCode = 246;
constexpr unsigned kKeyboardMessage = 0x500;
constexpr unsigned kMouseMessage = 0x501;

const char kMouseImage[] = "res='skins/mouse.png' dest='2,2,28,28'";
const char kKeyImage[] = "res='skins/keyboard_key_action.png' dest='5,6,35,24'";
const char kDownImage[] = "res='skins/macro_key_down.png' dest='5,6,21,24'";
const char kUpImage[] = "res='skins/macro_key_up.png' dest='5,6,21,24'";
const char kMoveImage[] = "res='skins/move.png' dest='2,2,28,28'";

// The five items of macro_mouse_action_combo: item i is code 240 + i.
const char* const kMouseButtonKeys[] = {"L_Button", "R_Button", "M_Button", "Backward_Button", "Forward_Button"};

// True for 240 to 244 only. The move code 246 is outside the range, so ShowAction has to test for
// it separately.
bool IsMouseCode(uint8_t code) {
    return code >= kFirstMouseCode && code <= kLastMouseCode;
}

bool Is(const QString& sender, const char* name) {
    return sender == QLatin1String(name);
}

QString MoveText(const MacroAction& a) {
    return QStringLiteral("X: %1 Y: %2").arg(a.x).arg(a.y);
}

// The module's calls a recording and the key capture make, with the main window as target.
class ModuleHooks : public IRecorderHooks {
  public:
    // The page's window handle is asked for at each install: the page gets it after the editor.
    ModuleHooks(HookLibrary& lib, const ui::Page& page) : lib_(lib), page_(page) {}
    bool Available() const override { return lib_.available(); }
    void InstallKeyboard() override { lib_.installhook(page_.WindowHandle()); }
    void RemoveKeyboard() override { lib_.removehook(); }
    void EnableKeyboard(bool on) override { lib_.enablehook(on ? 1 : 0); }
    void InstallMouse() override { lib_.installmousehook(page_.WindowHandle()); }
    void RemoveMouse() override { lib_.removemousehook(); }
    void EnableMouse(bool on) override { lib_.enablemousehook(on ? 1 : 0); }

  private:
    // Both are borrowed: the library is the editor's own library_ and the page is the one given to
    // its constructor, so both have to exist as long as these hooks are used.
    HookLibrary& lib_;
    const ui::Page& page_;
};

} // namespace

CMacroEditor::CMacroEditor(LibraryPage<MacroData>& page, MacroKeyTables keys, std::unique_ptr<IRecorderHooks> hooks,
                           std::unique_ptr<IRecordingClock> clock)
    : page_(page), keys_(std::move(keys)), hooks_(std::move(hooks)), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = std::make_unique<MonotonicRecordingClock>();
    // library_ is created only when the caller brings no hooks of its own. Init relies on that: a
    // null library_ means there is no module to load.
    if (!hooks_) {
        library_ = std::make_unique<HookLibrary>();
        hooks_ = std::make_unique<ModuleHooks>(*library_, page_);
    }
    // Built last, because it is handed the objects behind hooks_ and clock_, and both pointers are
    // sure to be set only after the two checks above.
    recorder_ = std::make_unique<MacroRecorder>(copy_, *this, *hooks_, *clock_, keys_.fromVirtualKey);
}

CMacroEditor::~CMacroEditor() {
    // Spare rows have been taken off the list, so they are deleted here. A QPointer whose row is
    // already gone gives null, and deleting null does nothing.
    for (const QPointer<QWidget>& row : spareRows_)
        delete row.data();
    // The window is closing: a recording in progress ends in its own record (saved); the
    // button page is not told any more.
    closing_ = true;
    recorder_->StopIfRecording();
    // This flag stands for the key field's own hook, set in OnFocusKeyField. It can still be
    // installed if the window closes while that field has the focus.
    if (keyHookInstalled_ && HooksAvailable())
        hooks_->RemoveKeyboard();
}

ui::Control CMacroEditor::C(const char* name) const {
    return page_.Find(QString::fromLatin1(name));
}

void CMacroEditor::Init() {
    if (library_ && !library_->available() && page_.Host().store)
        library_->Load(page_.Host().store->ExeDir());
    list_ = C("macro_action_list");
    loopEdit_ = C("edit_loop_time");
    defaultDelayEdit_ = C("edit_default_delay");
    recordBtn_ = C("btn_record");
    keyRow_ = C("macro_key_hor");
    keyEdit_ = C("edit_macro_action");
    mouseCombo_ = C("macro_mouse_action_combo");
    delayRow_ = C("macro_delay_hor");
    delayEdit_ = C("edit_macro_delay");
    moveRow_ = C("macro_mouse_move_hor");
    moveX_ = C("edit_macro_action_x");
    moveY_ = C("edit_macro_action_y");
    insertX_ = C("edit_insert_x");
    insertY_ = C("edit_insert_y");
    // macro_delay_option_1 lands in options_[0], so an index into options_ is at the same time the
    // delay mode that Notify passes to the recorder.
    for (int n = 1; n <= 3; ++n)
        options_[n - 1] = page_.Find(QStringLiteral("macro_delay_option_%1").arg(n));
    mouseCombo_.RemoveAll();
    for (const char* key : kMouseButtonKeys)
        mouseCombo_.AddItem(QString::fromLatin1(key), -1, true);
    // The key field shows the captured key; typing must not change its text.
    if (auto* e = keyEdit_.as<QLineEdit>())
        e->setReadOnly(true);
    // Six characters are one more than 65535 needs, so a number that is too large can be typed;
    // OnKillFocus clamps the delay and loop fields when they are left.
    for (ui::Control* e : {&delayEdit_, &loopEdit_, &defaultDelayEdit_})
        e->SetMaxChar(6);
    for (ui::Control* e : {&moveX_, &moveY_, &insertX_, &insertY_})
        e->SetMaxChar(5);
    actionHint_ = C("macro_action_hint");
    lockedHint_ = C("macro_locked_hint");
    lockedHint_.SetVisible(false);
    options_[recorder_->DelayMode()].Select(true, false);
    ShowRecording(false);
    ShowAction(-1);
    PrepareRows();
}

// The rows of a full list are built a few at a time while the program is idle, so that even
// the first long macro shown needs no row built from the row skin.
void CMacroEditor::PrepareRows() {
    // The timer is bound to this object: once it is destroyed, Qt drops the pending call, so the
    // lambda doesn't run with a dangling this.
    if (!rowContext_)
        rowContext_ = std::make_unique<QObject>();
    // A zero timer runs when control is back in the event loop, and each turn adds at most six
    // rows before queueing the next. Starting from no rows, 40 rows take seven turns: six of 6 and
    // one of 4.
    QTimer::singleShot(0, rowContext_.get(), [this] {
        constexpr int kRowsPerTurn = 6;
        for (int i = 0; i < kRowsPerTurn && BuiltRows() < kMaxMacroActions; ++i) {
            QWidget* row = ui::LoadSkin(QStringLiteral("macrolistitem.xml"));
            if (!row)
                return;
            // Placed on the list once (parented and styled there), then kept aside.
            const int at = list_.AddRow(row, kActionItemHeight);
            if (QWidget* kept = at >= 0 ? list_.TakeRow(at) : nullptr)
                spareRows_.emplace_back(kept);
            else
                return; // not a painted row: nothing to keep
        }
        if (BuiltRows() < kMaxMacroActions)
            PrepareRows();
    });
}

// Counts the rows in the list and the spare ones that still exist. Rows RefreshList built in the
// meantime count too, so PrepareRows doesn't build more than a full list needs.
int CMacroEditor::BuiltRows() const {
    int n = list_.GetCount();
    for (const QPointer<QWidget>& r : spareRows_)
        n += r ? 1 : 0;
    return n;
}

// ---- the record ----------------------------------------------------------------------------

MacroData* CMacroEditor::Record() const {
    MacroList& list = page_.Host().store->macroList;
    // Checked on every call, not just in Load, since the list may have changed length after index_
    // was set. Callers have to expect nullptr, which also stands for "no record shown".
    if (index_ < 0 || index_ >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<std::size_t>(index_)].get();
}

bool CMacroEditor::HasRecord() const {
    return Record() != nullptr;
}

bool CMacroEditor::RecordLocked() const {
    const MacroData* r = Record();
    return r && r->locked != 0;
}

void CMacroEditor::ShowRecord(int index) {
    // Stopped before Load, while index_ and copy_ still belong to the old record; afterwards the
    // recording's end would be committed to the newly shown one.
    recorder_->StopIfRecording();
    Load(index);
}

void CMacroEditor::BeforeLibraryChange() {
    // Must run while index_ still names the recorded macro, because Commit finds the record by its
    // position in the list.
    recorder_->StopIfRecording();
}

void CMacroEditor::ShowProfile() {
    // A profile switch, reset or import: the recording ends in its record first.
    recorder_->StopIfRecording();
}

void CMacroEditor::RecordRenamed() {
    // No action has changed, but Commit also saves the record and brings its copies in the button
    // slots up to date.
    Commit();
}

void CMacroEditor::Load(int g) {
    // An insert position counts actions of the previous record. Left in place, RefreshList below
    // would select a row by it in the new list.
    recorder_->ClearInsertState();
    MacroList& list = page_.Host().store->macroList;
    index_ = g >= 0 && g < static_cast<int>(list.size()) ? g : -1;
    const MacroData* r = Record();
    // A locked record is shown with an empty copy. That can't wipe its actions, because Commit and
    // StoreInto both refuse locked records.
    if (!r || r->locked != 0) {
        copy_.Clear();
        selected_ = -1;
        ShowAction(-1);
        loopEdit_.SetText(QStringLiteral("1"));
    } else {
        copy_.LoadFrom(*r);
        // Only the empty case resets the fields here. With actions present, RefreshList selects
        // the last row, and OnItemSelect fills the fields for a selected row.
        if (copy_.count == 0) {
            selected_ = -1;
            ShowAction(-1);
        }
        loopEdit_.SetText(QString::number(copy_.loop));
    }
    ShowEditable();
    RefreshList();
}

// What a record offers: nothing without one, and a locked one says why its list is empty.
void CMacroEditor::ShowEditable() {
    const MacroData* r = Record();
    const bool editable = r && r->locked == 0;
    lockedHint_.SetVisible(r && r->locked != 0);
    for (const char* name : {"btn_macro_move_up", "btn_macro_move_down", "btn_macro_action_delete",
                             "btn_macro_clear_all", "btn_insert_move", "btn_record", "edit_loop_time"})
        C(name).SetEnabled(editable);
}

void CMacroEditor::Commit() {
    MacroData* r = Record();
    if (!r || r->locked != 0)
        return;
    // The lock was tested above, so this refusal is for folder markers; nothing is saved and no
    // slot is updated for them.
    if (!copy_.StoreInto(*r))
        return;
    // The record in macroList has to be written before UpdateMacroButtons, which is given that
    // list to bring the slots up to date.
    page_.SaveRecords();
    RecordStore& store = *page_.Host().store;
    // The copies in button slots follow, in profile.bin too: a slot must not keep the old
    // actions after the next start.
    const bool held = library_detail::AnySlotHolds<MacroData>(store.profileList, index_);
    const bool used = UpdateMacroButtons(store.profileList, store.macroList, index_,
                                         static_cast<int>(store.appState.currentIndex), false);
    // Commit runs after every small edit, so the profiles are written only if some slot holds this
    // macro.
    if (held)
        store.SaveProfiles();
    if (used && !closing_)
        page_.ButtonsChanged();
}

// ---- the list ------------------------------------------------------------------------------

QString CMacroEditor::KeyNameKey(uint8_t code) const {
    // Gives the language key of a code's name, not the name itself; it is empty when no name table
    // was supplied. List labels look the key up themselves, while KeyText translates it for the
    // key field.
    return keys_.nameKey ? keys_.nameKey(code) : QString();
}

QString CMacroEditor::KeyText(uint8_t code) const {
    const QString key = KeyNameKey(code);
    return key.isEmpty() ? QString() : ui::GetText(key);
}

void CMacroEditor::SetLabel(ui::Control& row, const char* label, const QString& text, bool lookup, const char* image) {
    ui::Control l = row.Find(QString::fromLatin1(label));
    // Set before the text, because a reused row's label may last have held the other kind: a
    // language key to look up or literal text such as a delay.
    l.SetResourceText(lookup);
    l.SetText(text);
    // A null image leaves the label's picture alone, while an empty string replaces it. Callers
    // that refill rows depend on this difference.
    if (image)
        l.SetBkImage(QString::fromLatin1(image));
}

void CMacroEditor::SetIndent(ui::Control& row, const char* label, int indent) {
    if (auto* l = row.Find(QString::fromLatin1(label)).as<QLabel>())
        l->setIndent(indent);
}

// Rewrites every label of row i from copy_, since a reused row still shows its former action.
// lastMoveDown affects only the delay text, which becomes 0; the action's stored delay is not
// touched.
void CMacroEditor::FillItem(int i, bool lastMoveDown) {
    ui::Control row = list_.Item(i);
    const MacroAction& a = copy_.actions[i];
    const QString delay = QString::number(lastMoveDown ? 0 : a.delay);
    // Kind 1 is drawn as a press, 2 as a release and 0 as a move. The kind decides here, whereas
    // ShowAction picks its fields by the code.
    switch (a.kind) {
    case 1:
    case 2: {
        const bool mouse = IsMouseCode(a.code);
        // Rows redrawn in place after a move show the same image as a refreshed list: this row
        // skin is 30 high, where a taller placement would run out of the row.
        const char* keyImage = mouse ? kMouseImage : kKeyImage;
        SetLabel(row, "key", KeyNameKey(a.code), true, keyImage);
        SetIndent(row, "key", mouse ? 30 : 39); // the text after the key's image
        SetLabel(row, "action", QString::fromLatin1(a.kind == 1 ? "key_down_action" : "key_up_action"), true,
                 a.kind == 1 ? kDownImage : kUpImage);
        SetLabel(row, "delay", delay, false, nullptr);
        SetIndent(row, "action", 23); // after the arrow image
        break;
    }
    case 0:
        SetLabel(row, "key", QStringLiteral("mouse_move_text"), true, kMoveImage);
        SetIndent(row, "key", 30);
        SetIndent(row, "action", 6); // no image before the offsets
        SetLabel(row, "action", MoveText(a), false, ""); // a refilled row may have shown an arrow
        SetLabel(row, "delay", delay, false, nullptr);
        break;
    default:
        // Shown as the row skin is built (a refilled row is emptied again).
        SetLabel(row, "key", QString(), false, "");
        SetLabel(row, "action", QString(), false, "");
        SetLabel(row, "delay", QString(), false, nullptr);
        break;
    }
}

void CMacroEditor::RefreshList() {
    RefreshList(recorder_->InsertMode(), recorder_->InsertPosition());
}

void CMacroEditor::RefreshList(bool insertMode, int insertPosition) {
    // The rows built before are kept and refilled; only the missing ones are built from the
    // row skin. Nothing is current afterwards until the selection below, as after removing all.
    list_.SelectItem(-1, false);
    // Surplus rows go from the end into the spare pool. Going from 12 actions to 5 puts 7 rows
    // aside, and a later list of 9 takes 4 of them back without loading the skin.
    while (list_.GetCount() > copy_.count) {
        if (QWidget* row = list_.TakeRow(list_.GetCount() - 1))
            spareRows_.emplace_back(row);
    }
    while (list_.GetCount() < copy_.count) {
        QWidget* row = nullptr;
        // Entries whose row has been destroyed read as null and are dropped until a live one turns
        // up or the pool is empty.
        while (!row && !spareRows_.empty()) {
            row = spareRows_.back();
            spareRows_.pop_back();
        }
        if (!row)
            row = ui::LoadSkin(QStringLiteral("macrolistitem.xml"));
        // Without a skin the list stays shorter than copy_, which is why the filling loop below
        // runs to GetCount() and not to copy_.count.
        if (!row)
            break;
        list_.AddRow(row, kActionItemHeight);
    }
    for (int i = 0; i < list_.GetCount(); ++i)
        FillItem(i);
    if (insertMode) {
        // The insert position is one past the action added last, so the row to show is the one
        // before it: position 4 selects row 3.
        list_.SelectItem(insertPosition - 1);
        // Scrolling is left to the timer branch in Notify, which stops the timer at its first tick
        // and scrolls only if the insert position is still at least 1.
        list_.SetTimer(kScrollTimer, 50);
    } else {
        list_.SelectItem(copy_.count - 1);
        list_.ScrollToEnd();
    }
    // With no row selected, selected_ may still name an action that is gone. Resetting it keeps
    // the fields from showing, and later edits from using, a stale index.
    if (list_.GetCurSel() < 0 && selected_ >= copy_.count) {
        selected_ = -1;
        ShowAction(-1);
    }
}

void CMacroEditor::ShowAction(int i) {
    actionHint_.SetVisible(i < 0 || i >= copy_.count);
    // Any index outside the copy, -1 included, means no action: the fields are emptied and their
    // rows hidden, so callers needn't check the range first.
    if (i < 0 || i >= copy_.count) {
        keyEdit_.SetText(QString());
        delayEdit_.SetText(QString());
        keyRow_.SetVisible(false);
        delayRow_.SetVisible(false);
        moveRow_.SetVisible(false);
        mouseCombo_.SelectItem(0, false);
        return;
    }
    const MacroAction& a = copy_.actions[i];
    delayRow_.SetVisible(true);
    delayEdit_.SetText(QString::number(a.delay));
    // The code chooses the fields: 240 to 244 show the button list, 246 the two offsets, and every
    // other code the key field. Code 242, for example, selects item 2, "M_Button".
    if (IsMouseCode(a.code)) {
        keyRow_.SetVisible(true);
        moveRow_.SetVisible(false);
        keyEdit_.SetVisible(false);
        mouseCombo_.SetVisible(true);
        mouseCombo_.SelectItem(a.code - kFirstMouseCode, false);
    } else if (a.code == kMoveCode) {
        keyRow_.SetVisible(false);
        moveRow_.SetVisible(true);
        moveX_.SetText(QString::number(a.x));
        moveY_.SetText(QString::number(a.y));
    } else {
        keyRow_.SetVisible(true);
        moveRow_.SetVisible(false);
        keyEdit_.SetVisible(true);
        keyEdit_.SetText(KeyText(a.code));
        mouseCombo_.SetVisible(false);
    }
}

// ---- the edits -----------------------------------------------------------------------------

void CMacroEditor::MoveUp() {
    const int a = list_.GetCurSel();
    // The first test covers both no selection (-1) and the top row, and it keeps Swap from running
    // in those cases.
    if (a < 1 || !copy_.Swap(a, a - 1))
        return;
    FillItem(a);
    FillItem(a - 1);
    // The selection travels with the action: moving row 3 up selects row 2, so further clicks
    // carry the same action on.
    list_.SelectItem(a - 1);
    Commit();
}

void CMacroEditor::MoveDown() {
    const int a = list_.GetCurSel();
    // The last row has nothing below it to trade places with, so it is refused before Swap is
    // tried.
    if (a < 0 || a >= copy_.count - 1 || !copy_.Swap(a, a + 1))
        return;
    FillItem(a);
    FillItem(a + 1, a + 1 == copy_.count - 1);
    list_.SelectItem(a + 1);
    Commit();
}

void CMacroEditor::DeleteAction() {
    const int s = selected_;
    if (s < 0 || !copy_.Remove(s))
        return;
    // The row goes after the action has left copy_, so that a selection event raised on the way
    // reads actions already in their new places.
    list_.RemoveItem(s);
    if (copy_.count == 0) {
        selected_ = -1;
        ShowAction(-1);
    } else {
        // The action that moved up into the gap becomes selected. Removing action 2 of 5 keeps row
        // 2 selected; removing the last one, 4, selects row 3.
        list_.SelectItem(s < copy_.count ? s : copy_.count - 1);
    }
    Commit();
}

void CMacroEditor::ClearAll() {
    if (!Record())
        return;
    // The recorder fills the same copy_, so it has to finish before the copy is emptied, or its
    // actions could land in the cleared list.
    recorder_->StopIfRecording();
    // Clear sets the loop count back to 1 too. Only the actions are to go, and the loop field
    // keeps its text, so the count is put back.
    const int loop = copy_.loop;
    copy_.Clear();
    copy_.loop = loop;
    recorder_->ClearInsertState();
    selected_ = -1;
    Commit();
    RefreshList();
    ShowAction(-1);
}

void CMacroEditor::InsertMove() {
    const MacroData* r = Record();
    // Refused from 36 actions on, although Insert itself would take up to kMaxMacroActions.
    if (!r || r->locked != 0 || copy_.count >= kMaxActionsForInsertMove)
        return;
    const int x = ClampMoveOffset(FieldInteger(FieldText(insertX_).toStdString()));
    const int y = ClampMoveOffset(FieldInteger(FieldText(insertY_).toStdString()));
    const MacroAction move = MakeMoveAction(x, y);
    // The move goes directly behind the selected action, or to the end when none is selected.
    const int s = selected_;
    if (s >= 0 && s < copy_.count)
        recorder_->SetInsertState(true, s + 1);
    else
        recorder_->ClearInsertState();
    const int p = recorder_->InsertPosition();
    // Moved on by one so that RefreshList selects the new row. With action 2 selected, the move
    // goes in at 3, the state becomes 4, and row 3 is selected.
    if (copy_.Insert(p, move) && p != -1)
        recorder_->SetInsertState(true, p + 1);
    Commit();
    RefreshList();
    // The state served this one refresh. If it stayed set, a later RefreshList() would again
    // select by this position.
    recorder_->ClearInsertState();
}

QString CMacroEditor::FieldText(const ui::Control& c) const {
    return c.GetText();
}

void CMacroEditor::OnKillFocus(const QString& s) {
    if (Is(s, "edit_macro_action")) {
        OnFocusKeyField(false);
    } else if (Is(s, "edit_macro_delay")) {
        if (selected_ < 0 || selected_ >= copy_.count)
            return;
        // Typed text takes effect only here, on leaving the field or on Enter, so half-typed
        // numbers aren't saved. "5" becomes 10, "70000" becomes 65535, and an empty field becomes
        // 10.
        const int v = ClampDelay(FieldInteger(FieldText(delayEdit_).toStdString()));
        delayEdit_.SetText(QString::number(v));
        copy_.actions[selected_].delay = static_cast<uint16_t>(v);
        list_.Item(selected_).Find(QStringLiteral("delay")).SetText(QString::number(v));
        Commit();
    } else if (Is(s, "edit_loop_time")) {
        // Text without digits reads as 0 and so becomes 1, the smallest loop count; "300" becomes
        // 255. The count belongs to the whole macro, so no selected action is needed.
        const int v = ClampLoopCount(FieldInteger(FieldText(loopEdit_).toStdString()));
        loopEdit_.SetText(QString::number(v));
        copy_.loop = v;
        Commit();
    } else if (Is(s, "edit_macro_action_x") || Is(s, "edit_macro_action_y")) {
        if (selected_ < 0 || selected_ >= copy_.count)
            return;
        const bool isX = Is(s, "edit_macro_action_x");
        ui::Control& field = isX ? moveX_ : moveY_;
        const long long typed = FieldInteger(FieldText(field).toStdString());
        const int v = ClampMoveOffset(typed);
        // The field is rewritten only if clamping changed the number; otherwise the text stays as
        // typed.
        if (v != typed)
            field.SetText(QString::number(v));
        MacroAction& a = copy_.actions[selected_];
        (isX ? a.x : a.y) = v;
        ui::Control row = list_.Item(selected_);
        SetLabel(row, "action", MoveText(a), false, nullptr);
        Commit();
    }
}

void CMacroEditor::OnTextChanged(const QString& s) {
    ui::Control field;
    if (Is(s, "edit_macro_action_x"))
        field = moveX_;
    else if (Is(s, "edit_macro_action_y"))
        field = moveY_;
    else if (Is(s, "edit_insert_x"))
        field = insertX_;
    else if (Is(s, "edit_insert_y"))
        field = insertY_;
    else
        return;
    bool changed = false;
    const std::string kept = FilterMoveFieldText(field.GetText().toStdString(), &changed);
    // Setting the text below can raise another text change. The filtered text passes the filter
    // unaltered, so that second call ends here: "1a2" becomes "12", and "12" stays.
    if (!changed)
        return;
    field.SetText(QString::fromStdString(kept));
    // Puts the cursor behind the corrected text without selecting it, so further typing is
    // appended and doesn't replace it.
    if (auto* e = field.as<QLineEdit>())
        e->end(false);
}

void CMacroEditor::OnFocusKeyField(bool gained) {
    // While a recording runs the hooks are the recording's: the key field leaves them alone.
    if (recorder_->Recording())
        return;
    if (!HooksAvailable()) {
        // No box on a focus change (the focus may move here by itself): the field says it, and
        // the record button tells why.
        if (auto* e = keyEdit_.as<QLineEdit>())
            e->setPlaceholderText(ui::GetText(QStringLiteral("macro_key_capture_missing_text")));
        return;
    }
    // The flag pairs each install with one removal. A repeated focus notice doesn't install the
    // hook twice, and leaving a field that never got it removes nothing.
    if (gained && !keyHookInstalled_) {
        hooks_->InstallKeyboard();
        hooks_->EnableKeyboard(true);
        keyHookInstalled_ = true;
    } else if (!gained && keyHookInstalled_) {
        hooks_->RemoveKeyboard();
        keyHookInstalled_ = false;
    }
}

void CMacroEditor::OnItemSelect(ui::TNotify& msg) {
    const QString& s = msg.sender;
    const int index = static_cast<int>(msg.wParam);
    if (Is(s, "macro_action_list")) {
        // selected_ follows the list here, and the other fields and edits rely on it. An index of
        // -1 is passed on as well and empties the fields.
        selected_ = index;
        ShowAction(index);
    } else if (Is(s, "macro_mouse_action_combo")) {
        // The list has five items, so 0 to 4 are accepted; item 3 gives code 243. Without a
        // selected action there is nothing to write to.
        if (selected_ < 0 || selected_ >= copy_.count || index < 0 || index > 4)
            return;
        copy_.actions[selected_].code = static_cast<uint8_t>(kFirstMouseCode + index);
        ui::Control row = list_.Item(selected_);
        // One mouse button replaces another, so the row's picture still fits and null leaves it in
        // place.
        SetLabel(row, "key", KeyNameKey(copy_.actions[selected_].code), true, nullptr);
        Commit();
    }
}

void CMacroEditor::Notify(ui::TNotify& msg) {
    namespace n = ui::notify;
    const QString& s = msg.sender;
    const QString& type = msg.type;
    if (type == QLatin1String(n::kClick)) {
        if (Is(s, "btn_macro_move_up"))
            MoveUp();
        else if (Is(s, "btn_macro_move_down"))
            MoveDown();
        else if (Is(s, "btn_macro_action_delete"))
            DeleteAction();
        else if (Is(s, "btn_macro_clear_all"))
            ClearAll();
        else if (Is(s, "btn_insert_move"))
            InsertMove();
    } else if (type == QLatin1String(n::kSelectChanged)) {
        for (int i = 0; i < 3; ++i)
            if (s == options_[i].Name())
                recorder_->SetDelayMode(i);
    } else if (type == QLatin1String(n::kItemSelect)) {
        OnItemSelect(msg);
    } else if (type == QLatin1String(n::kCheckClick)) {
        // The record button is handled as a check click, not in the click branch above, because it
        // stays pressed while a recording runs.
        if (Is(s, "btn_record"))
            recorder_->OnRecordClicked();
    } else if (type == QLatin1String(n::kMouseEnter) || type == QLatin1String(n::kMouseLeave)) {
        if (Is(s, "btn_record"))
            recorder_->OnPointerOverRecordButton(type == QLatin1String(n::kMouseEnter));
    } else if (type == QLatin1String(n::kTimer)) {
        if (Is(s, "macro_action_list") && static_cast<int>(msg.wParam) == kScrollTimer) {
            // The timer would repeat otherwise; killing it makes the delayed scroll happen once
            // per refresh.
            list_.KillTimer(kScrollTimer);
            if (recorder_->InsertPosition() >= 1)
                list_.EnsureVisible(recorder_->InsertPosition() - 1);
        }
    } else if (type == QLatin1String(n::kSetFocus)) {
        if (Is(s, "edit_macro_action"))
            OnFocusKeyField(true);
    } else if (type == QLatin1String(n::kKillFocus)) {
        OnKillFocus(s);
    } else if (type == QLatin1String(n::kReturn)) {
        // Enter in a number field takes the value as leaving the field does.
        if (!Is(s, "edit_macro_action"))
            OnKillFocus(s);
    } else if (type == QLatin1String(n::kTextChanged)) {
        OnTextChanged(s);
    }
}

void CMacroEditor::OnHookMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    if (msg != kKeyboardMessage && msg != kMouseMessage)
        return;
    // Key capture only while the key field has the hook; recording takes everything.
    if (!recorder_->Recording() && !keyHookInstalled_)
        return;
    // The message number isn't passed on: the recorder has only the two parameters to tell
    // keyboard events from mouse events.
    recorder_->OnEvent(wparam, lparam);
}

// ---- the recorder's host -------------------------------------------------------------------

void CMacroEditor::ShowRecording(bool recording) {
    recordBtn_.SetText(QString::fromLatin1(recording ? "stop_recording_text" : "start_recording_text"));
    recordBtn_.SetCheck(recording, false);
}

long long CMacroEditor::DefaultDelayField() const {
    // Returned as read, without a clamp: an empty field gives 0 and a number above 65535 comes
    // through whole, so the range is up to the caller.
    return FieldInteger(FieldText(defaultDelayEdit_).toStdString());
}

void CMacroEditor::ShowCapturedKey(int action, uint8_t code) {
    // Changes only what is shown, in the key field and in the action's row; copy_ isn't written
    // here. The picture is set too, as the new code may be of the other kind.
    keyEdit_.SetText(KeyText(code));
    ui::Control row = list_.Item(action);
    SetLabel(row, "key", KeyNameKey(code), true, IsMouseCode(code) ? kMouseImage : kKeyImage);
}

void CMacroEditor::TellHooksUnavailable() {
    if (toldHooksMissing_)
        return;
    // Set before the box opens, so a second call arriving while it is up returns at once. The
    // notice is given at most once per editor.
    toldHooksMissing_ = true;
    const LibraryHost& host = page_.Host();
    if (!host.messageBox)
        return;
    ui::Control cover = page_.Find(QStringLiteral("disable_window_ver"));
    // The cover lies over the page for as long as messageBox runs and is hidden as soon as that
    // call returns.
    cover.SetVisible(true);
    host.messageBox(host.window, QStringLiteral("warning_title_text"), QStringLiteral("macro_hook_missing_text"));
    cover.SetVisible(false);
}

CMacroEditor& AttachMacroEditor(LibraryPage<MacroData>& page, MacroKeyTables keys) {
    auto editor = std::make_unique<CMacroEditor>(page, std::move(keys));
    // Taken before the pointer is moved away, after which editor is null. The page then owns the
    // object, so the returned reference holds only while the page keeps this editor.
    CMacroEditor& e = *editor;
    page.SetEditor(std::move(editor));
    return e;
}

} // namespace pl

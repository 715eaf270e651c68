#pragma once
// The editor half of the macro page: the action list (rows from "macrolistitem.xml"), the
// action editor of the selected action, move up / down, delete, clear all, the loop count, the
// recorder with its three delay modes and default delay, and the insertion of pointer moves.
// Every change goes through Commit: the working copy into the record, macro.bin saved, the button
// slots that hold the macro brought up to date (1127 when the current profile uses it).
//
// It plugs into the library page (macros/library_page.h) as its ILibraryEditor. A recording in
// progress is stopped, and committed into the record it started on, before the library changes
// the records or the selection (BeforeLibraryChange), when the profile changes, and when the
// editor goes away with the window.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "macros/hook_library.h"
#include "macros/library_page.h"
#include "macros/macro_editing.h"
#include "macros/macro_recorder.h"
#include "ui/control.h"

namespace pl {

// What the editor needs of the key tables (they live above the macros; the window supplies
// them): the language key of a key code's name, and a virtual-key code as a key code.
struct MacroKeyTables {
    std::function<QString(uint8_t code)> nameKey;
    std::function<uint8_t(int virtualKey)> fromVirtualKey;
};

class CMacroEditor : public ILibraryEditor, public IRecorderHost {
  public:
    static constexpr int kActionItemHeight = 30;
    static constexpr int kScrollTimer = 3;

    // hooks: the input hook module's calls; null loads libSnarel.so from the program directory
    // (the store's) at Init. clock: null is the monotonic clock.
    CMacroEditor(LibraryPage<MacroData>& page, MacroKeyTables keys, std::unique_ptr<IRecorderHooks> hooks = nullptr,
                 std::unique_ptr<IRecordingClock> clock = nullptr);
    ~CMacroEditor() override;

    // ILibraryEditor
    void Init() override;
    void ShowRecord(int index) override;
    void RecordRenamed() override;
    void Notify(ui::TNotify& msg) override;
    void ShowProfile() override;
    void BeforeLibraryChange() override;

    // Messages 0x500 / 0x501 of the input hook module (the main window hands them over).
    void OnHookMessage(unsigned msg, uintptr_t wparam, intptr_t lparam);

    // The editor's operations, as the controls start them.
    void Load(int index);
    void RefreshList();
    void ShowAction(int i);
    void Commit();
    void MoveUp();
    void MoveDown();
    void DeleteAction();
    void ClearAll();
    void InsertMove();

    const MacroWorkingCopy& Copy() const { return copy_; }
    int Selected() const { return selected_; }
    int RecordIndex() const { return index_; }
    MacroRecorder& Recorder() { return *recorder_; }
    bool HooksAvailable() const { return hooks_ && hooks_->Available(); }

  private:
    // IRecorderHost
    bool HasRecord() const override;
    bool RecordLocked() const override;
    int SelectedAction() const override { return selected_; }
    void ShowRecording(bool recording) override;
    long long DefaultDelayField() const override;
    void RefreshList(bool insertMode, int insertPosition) override;
    void ShowCapturedKey(int action, uint8_t code) override;
    void TellHooksUnavailable() override;

    MacroData* Record() const;
    void ShowEditable();
    void PrepareRows();
    int BuiltRows() const;
    // Fills row i's labels; lastMoveDown shows delay 0 on the last row after a move down.
    void FillItem(int i, bool lastMoveDown = false);
    static void SetIndent(ui::Control& row, const char* label, int indent);
    void SetLabel(ui::Control& row, const char* label, const QString& text, bool lookup, const char* image);
    void OnItemSelect(ui::TNotify& msg);
    void OnKillFocus(const QString& sender);
    void OnTextChanged(const QString& sender);
    void OnFocusKeyField(bool gained);
    QString KeyNameKey(uint8_t code) const;
    QString KeyText(uint8_t code) const;
    QString FieldText(const ui::Control& c) const;
    ui::Control C(const char* name) const;

    LibraryPage<MacroData>& page_;
    MacroKeyTables keys_;
    std::unique_ptr<HookLibrary> library_;
    std::unique_ptr<IRecorderHooks> hooks_;
    std::unique_ptr<IRecordingClock> clock_;
    MacroWorkingCopy copy_;
    std::unique_ptr<MacroRecorder> recorder_;
    int index_ = -1;    // macro index of the current record, -1: none
    int selected_ = -1; // selected action
    bool keyHookInstalled_ = false;
    bool toldHooksMissing_ = false;
    bool closing_ = false;
    // Rows of the action list taken out when a shorter list was shown, used again before new
    // ones are built from the row skin (they stay with the list's hidden rows).
    std::vector<QPointer<QWidget>> spareRows_;
    std::unique_ptr<QObject> rowContext_; // the idle row building ends with the editor

    ui::Control list_, loopEdit_, defaultDelayEdit_, recordBtn_;
    ui::Control keyRow_, keyEdit_, mouseCombo_, delayRow_, delayEdit_, moveRow_, moveX_, moveY_;
    ui::Control insertX_, insertY_, actionHint_, lockedHint_;
    ui::Control options_[3];
};

// Gives the macro page its editor and routes the window's hook messages to it.
CMacroEditor& AttachMacroEditor(LibraryPage<MacroData>& page, MacroKeyTables keys);

} // namespace pl

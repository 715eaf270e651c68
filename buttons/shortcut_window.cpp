/*
 * Edits a shortcut made of four modifier flags and one key code, both kept in members so that they
 * can be read after the window closes. Focus on the key field starts the capture; losing it,
 * closing or destroying the window stops it. Captured keys arrive as window messages, are turned
 * into key codes through the keyboard layout and are shown in the field.
 */
#include "buttons/shortcut_window.h"

#include "buttons/key_codes.h"
#include "platform/keyboard_layout.h"
#include "ui/language.h"

namespace pl {

CShortcutWnd::CShortcutWnd(std::unique_ptr<KeyCapture> capture)
    : capture_(std::move(capture)), layout_(CreateSystemKeyboardLayout()) {}

// The capture must not go on reporting to a window that no longer exists; StopCapture does nothing
// if it has already ended.
CShortcutWnd::~CShortcutWnd() {
    StopCapture();
}

// Bit i goes to box i, so 0x05 sets the first and third flags, Ctrl and Alt. Bits above the low
// four are dropped.
void CShortcutWnd::SetModifiers(uint8_t mask) {
    for (int i = 0; i < 4; ++i)
        flags_[i] = (mask >> i) & 1;
}

uint8_t CShortcutWnd::Modifiers() const {
    uint8_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (flags_[i])
            mask |= static_cast<uint8_t>(1u << i);
    return mask;
}

void CShortcutWnd::InitWindow() {
    okBtn_ = FindControl(QStringLiteral("ok_btn"));
    cancelBtn_ = FindControl(QStringLiteral("cancel_btn"));
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    for (int i = 0; i < 4; ++i) {
        checks_[i] = FindControl(QStringLiteral("check_flag_%1").arg(i + 1));
        // The boxes take over what SetModifiers stored, so it has to be called before the window
        // is initialised to show here.
        checks_[i].SetCheck(flags_[i]);
    }
    editKey_ = FindControl(QStringLiteral("edit_key"));
    hint_ = FindControl(QStringLiteral("shortcut_hint"));
    ShowKey();
    if (!capture_ || !capture_->Available()) {
        // Keys typed into the field would be ignored without a word: say so, and keep the key.
        hint_.SetText(QStringLiteral("shortcut_no_capture_text"));
        editKey_.SetEnabled(false);
    }
}

void CShortcutWnd::ShowKey() {
    editKey_.SetText(QString::fromStdString(KeyDisplayText(key_, ui::CurrentLanguage())));
}

void CShortcutWnd::StartCapture() {
    if (!capture_ || !capture_->Available())
        return;
    capture_->Start(Handle());
    capturing_ = true;
    // Needs to be told once per dialog, not each time the field gets the focus again.
    if (capture_->ProgramOnly() && !toldProgramOnly_) {
        toldProgramOnly_ = true;
        hint_.SetText(QStringLiteral("shortcut_program_only_text"));
    }
}

void CShortcutWnd::StopCapture() {
    if (!capturing_)
        return;
    // Several paths end here for one closing, such as the button, the destroy message and the
    // destructor; clearing the flag first lets just one of them reach Stop.
    capturing_ = false;
    if (capture_)
        capture_->Stop();
}

void CShortcutWnd::Notify(ui::TNotify& msg) {
    const QString& s = msg.sender;
    if (msg.type == QLatin1String(ui::notify::kClick)) {
        OnClick(msg);
    } else if (msg.type == QLatin1String(ui::notify::kCheckClick)) {
        for (int i = 0; i < 4; ++i)
            if (s == checks_[i].Name())
                flags_[i] = checks_[i].GetCheck();
    } else if (msg.type == QLatin1String(ui::notify::kSetFocus) && s == QLatin1String("edit_key")) {
        StartCapture();
    } else if (msg.type == QLatin1String(ui::notify::kKillFocus) && s == QLatin1String("edit_key")) {
        StopCapture();
    }
}

void CShortcutWnd::OnClick(ui::TNotify& msg) {
    const QString& s = msg.sender;
    if (s == QLatin1String("ok_btn")) {
        StopCapture();
        Close(ui::kResultOk);
    } else if (s == QLatin1String("cancel_btn") || s == QLatin1String("exit_btn")) {
        // Cancel does not restore the earlier key or flags; the result code tells the caller not
        // to take them.
        StopCapture();
        Close(ui::kResultCancel);
    }
}

intptr_t CShortcutWnd::HandleCustomMessage(unsigned msg, uintptr_t wparam, intptr_t lparam, bool& handled) {
    if (msg == ui::kWmDestroy) {
        StopCapture();
    } else if (msg == ui::kMsgHookKey) {
        handled = true;
        // Only presses count: releasing the keys of a chord must not replace the key just shown.
        if (capturing_ && lparam == 0) {
            // A virtual key without a key code stores 0, which replaces the key shown before.
            key_ = VirtualKeyToUsage(static_cast<int>(wparam), *layout_).keyCode;
            ShowKey();
        }
        // Hook messages end here even when they are ignored, such as releases or presses that
        // arrive after the capture has stopped.
        return 0;
    }
    return ui::WindowImplBase::HandleCustomMessage(msg, wparam, lparam, handled);
}

} // namespace pl

#pragma once
// The shortcut dialog: four modifier boxes and a key field. While the key field has the focus,
// the input hook module reports key presses to this window, and the field shows the key.
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/window.h"

namespace pl {

class IKeyboardLayout;

// The part of the input hook module the dialog uses.
class KeyCapture {
  public:
    virtual ~KeyCapture() = default;
    virtual bool Available() const = 0;                // the module and its entries are there
    virtual void Start(const PlWindowHandle* wnd) = 0; // keyboard hook to wnd, delivery on
    virtual void Stop() = 0;                           // hook removed, delivery off
    virtual bool ProgramOnly() const = 0;              // only keys pressed in our windows are seen
};
// The module of the program directory (with a trailing '/').
std::unique_ptr<KeyCapture> MakeKeyHook(const std::string& exeDirectory);

class CShortcutWnd : public ui::WindowImplBase {
  public:
    // capture may be null or unavailable: the dialog then works without capture and says so.
    explicit CShortcutWnd(std::unique_ptr<KeyCapture> capture);
    ~CShortcutWnd() override;

    void SetModifiers(uint8_t mask); // ModifierMask bits 0..3: Ctrl, Shift, Alt, Win
    uint8_t Modifiers() const;
    void SetKeyCode(uint8_t key) { key_ = key; }
    uint8_t KeyCode() const { return key_; }
    bool Capturing() const { return capturing_; }

    QString GetWindowClassName() const override { return QStringLiteral("ShortcutWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("shortcut.xml"); }
    void InitWindow() override;
    void Notify(ui::TNotify& msg) override;
    void OnClick(ui::TNotify& msg) override;
    intptr_t HandleCustomMessage(unsigned msg, uintptr_t wparam, intptr_t lparam, bool& handled) override;

  private:
    void StartCapture();
    void StopCapture();
    void ShowKey();

    std::unique_ptr<KeyCapture> capture_;
    std::unique_ptr<IKeyboardLayout> layout_;
    bool flags_[4] = {false, false, false, false};
    uint8_t key_ = 0;
    bool capturing_ = false;
    bool toldProgramOnly_ = false;
    ui::Control okBtn_, cancelBtn_, exitBtn_, editKey_, hint_;
    ui::Control checks_[4];
};

} // namespace pl

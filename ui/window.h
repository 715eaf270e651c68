#pragma once
// Windows built from skins, their notification routing and their window messages.
#include "platform/window_handle.h"
#include "ui/control.h"
#include "ui/messages.h"
#include "ui/notify.h"
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <map>
#include <memory>

class QIcon;
class QEventLoop;
class QTimer;

namespace pl::ui {

class WindowImplBase;
class WindowHost;

// What the pages of a window get: control lookup, control timers and the virtual windows.
class PaintManager {
  public:
    explicit PaintManager(WindowImplBase* window) : window_(window) {}

    // The first control under the window's root with this objectName (or a missing Control).
    Control FindControl(const QString& name) const;
    QWidget* Root() const;
    WindowImplBase* Window() const { return window_; }

    // Control timers (same as Control::SetTimer).
    void SetTimer(Control control, int id, int ms) { control.SetTimer(id, ms); }
    void KillTimer(Control control, int id) { control.KillTimer(id); }

    // Notifications of controls marked with virtualwnd = name go to this pump. The pump is
    // not owned; remove it before it dies.
    void AddVirtualWnd(const QString& name, CNotifyPump* pump);
    void RemoveVirtualWnd(const QString& name);
    CNotifyPump* GetVirtualWnd(const QString& name) const;

  private:
    WindowImplBase* window_;
    std::map<QString, CNotifyPump*> virtualWnds_;
};

// Window creation flags.
enum WindowFlag : unsigned {
    kWindowNormal = 0,           // a frameless top-level window with a taskbar entry
    kWindowTool = 1u << 0,       // tool window: no taskbar entry (dialogs, popups)
    kWindowTopmost = 1u << 1,    // stays on top
    kWindowNoActivate = 1u << 2, // shown without taking focus (the DPI popup)
};

// Base of every window and dialog. Derive, name the skin, look up controls in InitWindow,
// react in Notify / the message map and HandleCustomMessage.
//
// Life of a window: Create() builds the top-level widget from the skin (window size comes from
// the skin's root widget) and calls InitWindow(). Close(result) hides it and ends a modal run;
// the widget is then destroyed: OnDestroy(), HandleCustomMessage(kWmDestroy), OnFinalMessage()
// run in that order (OnFinalMessage last, so a self-deleting window may delete this there).
// Closing by the system (close button of the window manager, or Escape while the window runs
// modally) is Close(kResultSystemClose).
//
// Controls with objectName "min_btn", "max_btn", "exit_btn" get no built-in behaviour: the
// derived window decides. A widget with the dynamic property caption=true drags the window.
class WindowImplBase : public CNotifyPump, public INotifySink {
  public:
    WindowImplBase();
    ~WindowImplBase() override;
    WindowImplBase(const WindowImplBase&) = delete;
    WindowImplBase& operator=(const WindowImplBase&) = delete;

    virtual QString GetWindowClassName() const = 0;
    virtual QString GetSkinFile() const = 0;
    virtual void InitWindow() {}
    // Default: a notification from a control with a virtual window name goes to the pump
    // registered under that name; everything else to this window's own message map, where
    // "click" is bound to OnClick.
    virtual void Notify(TNotify& msg);
    virtual void OnClick(TNotify&) {}
    // Window messages (posted or sent). Set handled when the message was consumed.
    virtual intptr_t HandleCustomMessage(unsigned msg, uintptr_t wparam, intptr_t lparam, bool& handled);
    virtual void OnDestroy() {}
    virtual void OnFinalMessage() {}

    // Builds the window; owner (may be null) keeps it above its owner and centres it there.
    // windowName becomes the widget's title until SetTitle. False when the skin cannot be loaded.
    bool Create(WindowImplBase* owner, const QString& windowName, unsigned flags = kWindowTool);
    bool IsCreated() const;
    QString LastError() const { return lastError_; } // why Create failed
    QWidget* GetWidget() const; // the top-level widget, null before Create / after destruction
    WindowImplBase* Owner() const { return owner_; }

    PaintManager& PM() { return pm_; }
    Control FindControl(const QString& name) const { return pm_.FindControl(name); }

    void CenterWindow(); // over the owner, or on the screen without one
    void ShowWindow(bool show = true, bool activate = true);
    bool IsVisible() const;
    void Minimize();
    bool IsMinimized() const;
    void Restore();      // un-minimise and show
    void BringToFront(); // raise and activate
    void MoveWindow(int x, int y, int width, int height);
    void SetTitle(const QString& text);
    void SetIcon(const QIcon& icon);

    // Runs the window modally (blocking other windows of the program) until Close; returns the
    // result given to Close. The window is destroyed when it returns.
    int ShowModal();
    bool IsModalRunning() const { return modalLoop_ != nullptr; }
    // True from Close until the window is destroyed (the destruction is queued): the window is
    // no longer shown and takes no more updates.
    bool IsClosing() const { return closed_ && host_ != nullptr; }
    void Close(int result = kResultOk);
    int Result() const { return result_; }

    // Thread-safe: queues the message for HandleCustomMessage on the user-interface thread.
    // Messages from one thread arrive in the order they were posted.
    void PostMessage(unsigned msg, uintptr_t wparam = 0, intptr_t lparam = 0);
    // On the user-interface thread: calls HandleCustomMessage at once. From another thread:
    // blocks until the user-interface thread has handled it (so never send from a thread the
    // user-interface thread is waiting for).
    intptr_t SendMessage(unsigned msg, uintptr_t wparam = 0, intptr_t lparam = 0);
    // The handle the device and hook modules post to; valid from construction, and posting to it
    // after the window object is gone is ignored.
    const PlWindowHandle* Handle() const;

    // Window timers: HandleCustomMessage(kWmTimer, id, 0) every ms until KillWindowTimer.
    void SetWindowTimer(int id, int ms);
    void KillWindowTimer(int id);

    // INotifySink: called by the controls' pump; applies Notify.
    void DeliverNotify(TNotify& msg) override;

    struct PostState; // shared with PlWindowHandle's context

  private:
    friend class WindowHost;
    void DestroyWindow();
    void HostClosedBySystem();

    PaintManager pm_;
    WindowImplBase* owner_ = nullptr;
    QPointer<QWidget> host_;
    QEventLoop* modalLoop_ = nullptr;
    int result_ = kResultSystemClose;
    bool closed_ = false;
    bool destroying_ = false;
    QString lastError_;
    std::shared_ptr<PostState> post_;
    std::map<int, QTimer*> windowTimers_;
};

} // namespace pl::ui

#pragma once
// The notification-area icon. Left and right button releases reach the owner window as its
// callback message (1025) with lparam 0x202 (left) and 0x205 (right).
#include <QtCore/QString>
#include <memory>

class QIcon;
class QSystemTrayIcon;

namespace pl::ui {

class WindowImplBase;

class TrayIcon {
  public:
    TrayIcon();
    ~TrayIcon(); // removes the icon

    // False when the system has no notification area (IsAvailable()); the caller must then keep
    // another way back to the program (never hide its only window for good).
    static bool IsAvailable();

    // Returns false when there is no notification area; the object is still set up (clicks can
    // be simulated), it just shows nothing.
    bool Create(WindowImplBase* owner, const QIcon& icon, const QString& tooltip,
                unsigned callbackMsg = 1025);
    void Delete();
    bool IsCreated() const;
    void SetTooltip(const QString& text);
    void SetIcon(const QIcon& icon);
    QSystemTrayIcon* GetTrayIcon() const;

    // What a click of the icon does (used by the system and by tests).
    void SimulateLeftClick();
    void SimulateRightClick();

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace pl::ui

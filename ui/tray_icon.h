#pragma once
// The notification-area icon. Left and right button releases reach the owner window as its
// callback message (1025) with lparam 0x202 (left) and 0x205 (right).
#include <QtCore/QString>
#include <memory>
#include <optional>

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
    // Tests: act as if there were (true) or were not (false) a notification area; nullopt asks
    // the system again.
    static void OverrideAvailable(std::optional<bool> available);

    // Makes the icon and shows it; where there is no notification area yet it appears when one
    // does (a panel started after the program). Returns IsAvailable().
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

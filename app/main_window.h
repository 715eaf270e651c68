#pragma once
// CMainWnd: the program's one top-level window. Its initialisation is the start-up sequence
// (configuration, data files, pages, tray icon, upload worker, device); afterwards it routes the
// notifications of its controls, the menu commands and the window messages sent to it.
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"
#include "app/file_notices.h"
#include "app/placeholder_page.h"
#include "app/profile_strip.h"
#include "app/startup_files.h"
#include "ui/control.h"
#include "ui/tray_icon.h"
#include "ui/window.h"

class QImage;
class QObject;

namespace pl {

class CDPIMsg;
class DeviceConnection;
class DeviceLibrary;
class IDeviceFunctions;
class IPointerSettings;
class RecordStore;
class UploadWorker;
struct UploadResult;
namespace ui {
class MenuWnd;
}

// The worker's "uploads finished" message to the window (user-interface thread).
constexpr unsigned kMsgUploadDone = 0x0400 + 0x272;
constexpr unsigned kMsgRunOnUi = 0x0400 + 0x273;
constexpr int kDpiPopupTimer = 52;
constexpr int kUploadNoticeTimer = 60; // hides the upload's result again
constexpr int kUploadNoticeMs = 5000;

class CMainWnd : public ui::WindowImplBase {
  public:
    struct Options {
        std::string exeDirectory;            // with a trailing '/'; empty: ExeDirectory()
        IPointerSettings* pointer = nullptr; // null: the system's pointer settings
        bool quitOnDestroy = true;           // false: leaves the event loop alone (tests)
    };
    CMainWnd();
    explicit CMainWnd(Options options);
    ~CMainWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("Pointlark"); }
    QString GetSkinFile() const override { return QStringLiteral("main.xml"); }
    void InitWindow() override;
    // Reads the configuration (with Default.pbin), the language file and the record files. The
    // window's initialisation does it when it was not done before; the program does it before
    // making the window, while the font configuration loads on another thread.
    void LoadFiles();
    // The same files, read elsewhere (on a thread while the application was made): the window
    // takes them instead of reading. Nothing happens when the files are already loaded.
    void UseFiles(StartupFilesResult files);
    // Starts decoding the window's icon (logo.png) on a thread; the initialisation then takes
    // it instead of decoding it itself. Call after the application object exists.
    void PreloadIcon();
    void Notify(ui::TNotify& msg) override;
    void OnClick(ui::TNotify& msg) override;
    void OnDestroy() override;
    intptr_t HandleCustomMessage(unsigned msg, uintptr_t wparam, intptr_t lparam, bool& handled) override;

    // Shows and raises the window when the mouse is connected; otherwise the no-device box.
    void Restore();
    void NoDeviceMessage();
    // Hides the window into the notification area; minimises it instead where there is none,
    // so the program is never left without a way back.
    void HideToTray();
    // At start: shown, or kept in the notification area when there is no mouse or keepHidden
    // (an argument) asks for it. Without a notification area the window is shown all the same
    // when there is no mouse (it tells the connection state), minimised when keepHidden.
    void ShowAtStart(bool keepHidden);
    // The connection state in the title bar: connected (with the firmware version once read),
    // not connected, or there but not permitted.
    void ShowConnectionState();
    // How the last upload ended, for a few seconds in the title bar.
    void ShowUploadResult(const UploadResult& result);
    // The command that installs the udev rule shipped beside the program.
    QString UdevInstallLine() const;
    void PageNavigation(const QString& sender);
    void DispatchMenuCommand(const QString& name);
    void OpenTrayMenu();
    void ShowDpiPopup(int level);

    // True once the start-up firmware check started the updater: the window is then destroyed.
    bool UpdaterStarted() const { return updaterStarted_; }
    bool NoDeviceBoxOpen() const { return noDeviceBoxOpen_; }

    // Hooks the later pages register.
    std::function<void()> refreshButtons;                                 // message 1127
    std::function<void(unsigned msg, uintptr_t, intptr_t)> recorderInput; // 0x500 / 0x501
    std::function<void(const QString& name)> macroLibraryCommand;
    std::function<void(const QString& name)> gunLibraryCommand;
    std::function<void(const QString& name)> buttonMenuCommand;
    std::function<void(int buttonMode)> showButtonSet; // the mouse switched its button set

    const Config& config() const { return config_; }
    RecordStore& store() { return *store_; }
    DeviceConnection& connection() { return *connection_; }
    UploadWorker& worker() { return *worker_; }
    ProfileStrip& profiles() { return *strip_; }
    ui::TrayIcon& tray() { return tray_; }
    ui::MenuWnd* openMenu() { return menu_.get(); }
    CDPIMsg* dpiPopup() { return dpiPopup_; }
    ui::Page* page(const QString& name);
    const std::string& exeDirectory() const { return exeDir_; }

    // The single open popup menu (tray or profile menu): closes the old one and makes a new one.
    ui::MenuWnd& NewMenu(const QString& file);

  private:
    std::unique_ptr<ui::Page> MakePage(const QString& name);
    std::unique_ptr<ui::Page> MakeButtonPage();
    void OpenDevice();
    void CheckPermission();
    void OnUploadsDone();
    void CloseDpiPopup();

    std::string exeDir_;
    Config config_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<ProfileStrip> strip_;
    std::unique_ptr<IPointerSettings> ownPointer_;
    IPointerSettings* pointer_ = nullptr;
    std::unique_ptr<DeviceLibrary> library_;
    std::unique_ptr<DeviceConnection> connection_;
    std::unique_ptr<UploadWorker> worker_;
    std::unique_ptr<QObject> timerContext_; // deferred work dies with the window
    std::vector<std::unique_ptr<ui::Page>> pages_;
    ui::TrayIcon tray_;
    std::unique_ptr<ui::MenuWnd> menu_;
    CDPIMsg* dpiPopup_ = nullptr;
    std::vector<CDPIMsg*> closingPopups_; // closed, their destruction queued
    bool updaterStarted_ = false;
    std::mutex uiJobsMutex_;
    std::vector<std::function<void()>> uiJobs_; // from the worker, run on this thread
    bool noDeviceBoxOpen_ = false;
    bool permissionTold_ = false;
    FileNotices fileNotices_{*this};
    bool quitPosted_ = false;
    bool quitOnDestroy_ = true;
    bool filesLoaded_ = false;
    std::thread iconThread_;
    std::unique_ptr<QImage> preloadedIcon_; // written by iconThread_ until it is joined

    ui::Control exitBtn_, minBtn_, logoBtn_, keyBtn_, performanceBtn_, lightBtn_, macroBtn_, gunBtn_;
    ui::Control configTab_, mainTab_;
    ui::Control connectionLabel_, noticeLabel_;
};

} // namespace pl

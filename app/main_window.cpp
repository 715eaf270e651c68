/*
 * Runs the main window: builds the pages, connects them to the record store, the mouse and the
 * upload worker, and routes events between them. Data comes first, through UseFiles or LoadFiles;
 * InitWindow then makes pages and controls and ends in OpenDevice. From there clicks enter through
 * Notify, while device events, timers, menus and finished background work enter as messages
 * through HandleCustomMessage. Work on other threads reports back by posting, so controls are
 * touched on the window's own thread. The destructor takes the parts down in an order that keeps
 * borrowed pointers valid.
 */
#include "app/main_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStyle>
#include <cstdio>

#include "app/dpi_popup.h"
#include "app/msg_window.h"
#include "buttons/button_page.h"
#include "buttons/key_codes.h"
#include "device/connection.h"
#include "device/device_library.h"
#include "device/upload_worker.h"
#include "guns/gun_page.h"
#include "macros/macro_editor.h"
#include "macros/macro_page.h"
#include "platform/pointer_settings.h"
#include "settings/light_page.h"
#include "settings/performance_page.h"
#include "settings/settings_upload.h"
#include "settings/upload_steps.h"
#include "storage/paths.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/toolkit.h"

namespace pl {
namespace {

// The pages are made, initialised and registered in this order. MakePage and page() compare these
// exact names, and a name MakePage does not know gets a placeholder page.
const char* const kPageNames[] = {"ButtonPage", "PerformancePage", "LightPage", "MacroPage", "GunPage"};

// The comparison is exact, so the caller passes a name already in lower case and the list holds
// lower-case names.
bool IsOneOf(const QString& lower, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (lower == QLatin1String(n))
            return true;
    return false;
}

// What the two library pages get from the window: the owner of their dialogs and menus, the
// store, the message box and the window's single popup menu.
LibraryHost LibraryHostOf(CMainWnd& wnd) {
    LibraryHost host;
    host.window = &wnd;
    host.store = &wnd.store();
    host.messageBox = [](ui::WindowImplBase* owner, const QString& title, const QString& text) {
        return MessageFor(owner, title, text); // notices with one button, questions with two
    };
    host.newMenu = [&wnd](const QString& file) -> ui::MenuWnd& { return wnd.NewMenu(file); };
    return host;
}

// The key tables for the macro editor; the keyboard layout is asked for at the first key.
MacroKeyTables MacroKeysOf() {
    MacroKeyTables keys;
    keys.nameKey = [](uint8_t code) { return QString::fromLatin1(KeyName(code).data(), int(KeyName(code).size())); };
    // A std::function must be copyable and a unique_ptr is not, so the layout sits behind a
    // shared_ptr. Copies of the function then share the one layout made at the first key.
    auto layout = std::make_shared<std::unique_ptr<IKeyboardLayout>>();
    keys.fromVirtualKey = [layout](int vk) {
        if (!*layout)
            *layout = CreateSystemKeyboardLayout();
        return VirtualKeyToUsage(vk, **layout).keyCode;
    };
    return keys;
}

} // namespace

CMainWnd::CMainWnd() : CMainWnd(Options{}) {}

CMainWnd::CMainWnd(Options options)
    : exeDir_(options.exeDirectory.empty() ? ExeDirectory() : options.exeDirectory),
      store_(std::make_unique<RecordStore>(exeDir_)), strip_(std::make_unique<ProfileStrip>(*this)),
      pointer_(options.pointer), timerContext_(std::make_unique<QObject>()) {
    // The store received the directory as it was given; the slash is for the code here, which
    // appends names directly. "/opt/pl" becomes "/opt/pl/", and then "/opt/pl/Data.ini". An empty
    // directory stays empty.
    if (!exeDir_.empty() && exeDir_.back() != '/')
        exeDir_ += '/';
    quitOnDestroy_ = options.quitOnDestroy;
}

// Besides making the page, this fills the hooks through which menu commands and recorded input
// reach it. The hooks hold bare pointers, so they may be called only while pages_ still owns the
// page.
std::unique_ptr<ui::Page> CMainWnd::MakePage(const QString& name) {
    // Each page built so far replaces its placeholder here.
    if (name == QLatin1String("MacroPage")) {
        auto page = std::make_unique<CMacroPage>(LibraryHostOf(*this));
        macroLibraryCommand = [p = page.get()](const QString& item) { p->MenuCommand(item); };
        CMacroEditor& editor = AttachMacroEditor(*page, MacroKeysOf());
        recorderInput = [e = &editor](unsigned msg, uintptr_t w, intptr_t l) { e->OnHookMessage(msg, w, l); };
        return page;
    }
    if (name == QLatin1String("GunPage")) {
        auto page = std::make_unique<CGunPage>(LibraryHostOf(*this));
        gunLibraryCommand = [p = page.get()](const QString& item) { p->MenuCommand(item); };
        return page;
    }
    if (name == QLatin1String("ButtonPage"))
        return MakeButtonPage();
    // The page receives a function instead of a profile: it asks for the current one when it needs
    // it, so a switch of profile does not leave it with the old one.
    if (name == QLatin1String("PerformancePage"))
        return std::make_unique<CPerformancePage>([this] { return store_->currentProfile; }, config_);
    if (name == QLatin1String("LightPage"))
        return std::make_unique<CLightPage>([this] { return store_->currentProfile; });
    return std::make_unique<CPlaceholderPage>(name);
}

std::unique_ptr<ui::Page> CMainWnd::MakeButtonPage() {
    CButtonPage::Host host;
    host.store = store_.get();
    host.exeDirectory = exeDir_;
    host.messageBox = [this](const QString& title, const QString& text) {
        return MessageFor(this, title, text);
    };
    auto page = std::make_unique<CButtonPage>(std::move(host));
    CButtonPage* p = page.get();
    // These three hooks are how the rest of the window reaches the button page: a refresh message,
    // a menu choice that no library claims, and a button set reported by the connection. Callers
    // test them first, as they are empty until this page is made.
    refreshButtons = [p] { p->RefreshAll(); };
    buttonMenuCommand = [p](const QString& item) { p->AssignFunction(item); };
    showButtonSet = [p](int mode) { p->ShowMode(mode); };
    return page;
}

CMainWnd::~CMainWnd() {
    // The icon thread writes into the image that preloadedIcon_ owns, so it has to end before the
    // members go.
    if (iconThread_.joinable())
        iconThread_.join();
    // The paint manager was given bare page pointers in InitWindow. They are taken out by name
    // while the pages still exist.
    for (const auto& p : pages_)
        PM().RemoveVirtualWnd(p->Name());
    tray_.Delete();
    menu_.reset();
    // The popups' windows are children of ours: delete them while both still exist.
    if (dpiPopup_)
        closingPopups_.push_back(dpiPopup_);
    dpiPopup_ = nullptr;
    for (CDPIMsg* popup : closingPopups_) {
        // The callback erases its popup from closingPopups_, which would disturb the loop walking
        // that list, so it is emptied before the delete.
        popup->SetOnGone({});
        delete popup;
    }
    closingPopups_.clear();
    // The worker may be in the middle of an upload: let it finish before the device goes away,
    // then save what the uploads that finished meanwhile changed (their "done" message dies with
    // the window), so that the mouse and the files agree. The store waits for the last write.
    if (worker_) {
        worker_->Stop();
        FinishUploads(*worker_, *store_);
    }
    store_->WaitForSaves();
    // Delayed calls use this object as their context and capture the window. Destroying it drops
    // the ones still waiting before the parts they use are gone.
    timerContext_.reset();
    if (library_)
        library_->Close_DevMonitor();
    // The worker's steps write through the connection, and the connection calls into the library,
    // so each user goes before what it uses.
    worker_.reset();
    connection_.reset();
    library_.reset();
}

ui::Page* CMainWnd::page(const QString& name) {
    for (const auto& p : pages_)
        if (p->Name() == name)
            return p.get();
    return nullptr;
}

// Runs at most once, and does nothing when UseFiles has already supplied the data.
void CMainWnd::LoadFiles() {
    if (filesLoaded_)
        return;
    filesLoaded_ = true;
    // The configuration; Default.pbin is read right after its "BUTTON" keys.
    config_ = ReadConfiguration(exeDir_ + "Data.ini", [this] { store_->LoadDefaultTemplate(); });
    // The language file; from here on texts are language keys.
    ui::LoadLanguage(QString::fromStdString(exeDir_ + "Language/lan.xml"));
    // The record files.
    store_->LoadState();
    // Depends on two earlier steps: the sensor id comes from Data.ini and the language from the
    // language file, so neither can be moved below this call.
    store_->LoadProfiles(config_.SensorId, ui::CurrentLanguage());
    store_->LoadMacros();
    store_->LoadGuns();
}

// Takes data read elsewhere in place of LoadFiles. It replaces the store object, so it has to come
// before the window is created: the pages and the strip's views are set up on the store that is
// current then. A result without a store is ignored, and LoadFiles reads everything later.
void CMainWnd::UseFiles(StartupFilesResult files) {
    if (filesLoaded_ || !files.store)
        return;
    filesLoaded_ = true;
    config_ = std::move(files.config);
    // If the language was not loaded, the current one stays. LoadFiles will not try again, because
    // filesLoaded_ is already set.
    if (files.languageLoaded)
        ui::SetLanguage(std::move(files.language));
    store_ = std::move(files.store);
}

// Useful only before the window is created, since InitWindow collects the result. A second call
// while the thread is unjoined does nothing.
void CMainWnd::PreloadIcon() {
    if (iconThread_.joinable() || IsCreated())
        return;
    preloadedIcon_ = std::make_unique<QImage>();
    // The thread gets the image and its own copy of the path, not the window. Nothing else may
    // touch the image until the thread is joined. A QImage is used because it can be filled off
    // the user-interface thread, where a QPixmap generally cannot.
    QImage* target = preloadedIcon_.get();
    iconThread_ = std::thread(
        [target, path = QString::fromStdString(exeDir_ + "logo.png")] { ui::LoadImageFile(path, *target); });
}

void CMainWnd::InitWindow() {
    // 1. The configuration, the language file and the record files, unless they were read
    //    before the window was made.
    LoadFiles();

    // 2. The pages, made once the store and the configuration they read are final; they get the
    //    paint manager and the window handle.
    for (const char* name : kPageNames)
        pages_.push_back(MakePage(QString::fromLatin1(name)));
    for (const auto& p : pages_)
        p->SetPaintManager(&PM(), Handle());

    // 3. The window's icon (decoded on a thread when that was started).
    QIcon icon;
    QPixmap logo;
    if (iconThread_.joinable()) {
        // The join makes the decoded image ready to read. If decoding failed, the logo stays null,
        // the file is not tried a second time, and the window gets an empty icon.
        iconThread_.join();
        if (preloadedIcon_ && !preloadedIcon_->isNull())
            logo = QPixmap::fromImage(std::move(*preloadedIcon_));
        preloadedIcon_.reset();
    } else {
        ui::LoadPixmap(QString::fromStdString(exeDir_ + "logo.png"), logo);
    }
    if (!logo.isNull())
        icon = QIcon(logo);
    SetIcon(icon);

    // 4. Title.
    SetTitle(ui::GetText(u"mouse_name_text"));

    // 5. Controls.
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    minBtn_ = FindControl(QStringLiteral("min_btn"));
    logoBtn_ = FindControl(QStringLiteral("logo_btn"));
    keyBtn_ = FindControl(QStringLiteral("key_btn"));
    performanceBtn_ = FindControl(QStringLiteral("performance_btn"));
    lightBtn_ = FindControl(QStringLiteral("light_btn"));
    macroBtn_ = FindControl(QStringLiteral("macro_btn"));
    gunBtn_ = FindControl(QStringLiteral("gun_btn"));
    configTab_ = FindControl(QStringLiteral("config_tab"));
    mainTab_ = FindControl(QStringLiteral("main_tab"));
    connectionLabel_ = FindControl(QStringLiteral("connection_label"));
    noticeLabel_ = FindControl(QStringLiteral("upload_notice_label"));
    noticeLabel_.SetVisible(false);
    strip_->LookUpControls();
    FindControl(QStringLiteral("ring_ver")).SetVisible(false);
    FindControl(QStringLiteral("disable_window_ver")).SetVisible(false);
    if (auto* b = logoBtn_.as<QAbstractButton>(); b && !icon.isNull()) {
        b->setIcon(icon);
        // Leaves a margin of two pixels on each side: a 40 by 40 button gets a 36 by 36 icon.
        b->setIconSize(b->size() - QSize(4, 4));
    }

    // 6. The notification-area icon, made even while there is no notification area (an autostart
    //    entry may run before the panel): it appears when the area does.
    tray_.Create(this, icon, ui::GetText(u"mouse_name_text"), ui::kMsgTrayIcon);

    // 7. The pages, registered under their virtual-window names.
    for (const auto& p : pages_) {
        PM().AddVirtualWnd(p->Name(), p.get());
        p->Init();
        // Registered after Init, so a refresh through the strip does not reach this page before it
        // is initialised.
        strip_->AddPageRefresh([page = p.get()] { page->ShowProfile(); });
    }

    // 8. The views of the data.
    strip_->Fill();
    strip_->RefreshPages();

    // 9 and 10. The device and the upload worker that writes into it.
    OpenDevice();
}

// Builds the chain from library to connection to worker, then opens the device. The connection
// knows the window only through the functions in host, so everything it may ask of the program is
// listed here.
void CMainWnd::OpenDevice() {
    library_ = std::make_unique<DeviceLibrary>();
    // When the library cannot be loaded the connection gets a null device and start-up goes on.
    // The library object is kept either way, because its Status is asked for later.
    IDeviceFunctions* device = library_->Load(exeDir_ + "libKestrun.so") ? library_.get() : nullptr;

    ConnectionHost host;
    host.currentProfile = [this] { return store_->currentProfile; };
    // The mouse changed a setting of the current profile: only that needs comparing.
    host.saveProfiles = [this] { store_->SaveCurrentProfileEdits(); };
    host.postToWindow = [this](unsigned m, uintptr_t w, intptr_t l) { PostMessage(m, w, l); };
    host.hideWindow = [this] { HideToTray(); };
    host.messageBox = [](const char* title, const char* text) {
        return MsgBox(nullptr, QString::fromLatin1(title), QString::fromLatin1(text));
    };
    host.notice = [](const char* title, const char* text) {
        Notice(nullptr, QString::fromLatin1(title), QString::fromLatin1(text));
    };
    host.startProgram = [](const std::string& path) {
        // The updater is started directly, by absolute path and without arguments or a shell.
        const QString p = QString::fromStdString(path);
        const QFileInfo info(p);
        return info.isAbsolute() && info.isFile() && info.isExecutable() && QProcess::startDetached(p, {});
    };
    host.runLater = [this](int ms, std::function<void()> fn) {
        // With timerContext_ as the context, a call still waiting when the window is destroyed is
        // dropped. The permission is checked after the job because the job may have changed the
        // state of the device.
        QTimer::singleShot(ms, timerContext_.get(), [this, fn = std::move(fn)] {
            fn();
            CheckPermission();
        });
    };
    host.sendLiftOffSwitch = [](ReportChannel& channel, const ProfileData& p) {
        SendLiftOffSwitch(channel, p);
    };
    // The register rewrite and the version read wait on the device: they run on the worker.
    host.runOnWorker = [this](std::function<void()> job) { worker_->PostJob(std::move(job)); };
    const PlWindowHandle* uiHandle = Handle();
    // May be called from the worker thread. The job is queued under the lock first and the message
    // posted afterwards, so the message finds it. One message can run several queued jobs; a later
    // one then finds an empty list and does nothing.
    host.runOnUi = [this, uiHandle](std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(uiJobsMutex_);
            uiJobs_.push_back(std::move(fn));
        }
        PlPostMessage(uiHandle, kMsgRunOnUi, 0, 0);
    };
    host.linkChanged = [this] { ShowConnectionState(); };
    host.updaterStarted = [this] {
        updaterStarted_ = true;
        Close(ui::kResultOk); // ends the program
    };
    // Static, so the clock is still there however long the connection uses it.
    static SystemClock clock;
    connection_ = std::make_unique<DeviceConnection>(device, config_, exeDir_, std::move(host), clock);
    // The inner showButtonSet is the window's own hook, read at the time of the call, so an empty
    // one is skipped.
    connection_->displayHooks().showButtonSet = [this](int mode) {
        if (showButtonSet)
            showButtonSet(mode);
    };
    // The DPI stage and report rate the mouse switched show on the performance page at once.
    if (auto* perf = dynamic_cast<CPerformancePage*>(page(QStringLiteral("PerformancePage")))) {
        connection_->displayHooks().selectDpiStage = [perf](int) { perf->ShowDeviceChange(); };
        connection_->displayHooks().selectReportRate = [perf](int) { perf->ShowDeviceChange(); };
    }

    // Settings handed in through the options are borrowed. Otherwise the window makes the system's
    // own, and ownPointer_ keeps them alive while the worker's steps refer to them.
    if (!pointer_) {
        ownPointer_ = CreateSystemPointerSettings();
        pointer_ = ownPointer_.get();
    }
    const PlWindowHandle* handle = Handle();
    // Made before the device is opened below, because the connection's runOnWorker posts straight
    // into worker_. The completion callback captures just the handle, so a finished upload reaches
    // the window as a message.
    worker_ = std::make_unique<UploadWorker>(MakeUploadSteps(*connection_, config_, *pointer_),
                                             connection_->deviceState(),
                                             [handle] { PlPostMessage(handle, kMsgUploadDone, 0, 0); });
    worker_->Start(store_->appliedCopy);

    // Saves from here on run on the saver thread (started where the files were read, if they were).
    store_->StartSaver();
    // Attached before the device is opened, so a save caused by a change on the mouse already
    // reports its result.
    FileNotices::Attach(*store_, handle);

    // Comes after the connection, the worker and the saver are ready, since opening can set off
    // jobs, messages and saves that need them.
    connection_->OpenDevice(handle);
    // Told after start-up, once the message loop runs.
    QTimer::singleShot(0, timerContext_.get(), [this] {
        fileNotices_.TellUnreadable(*store_);
        CheckPermission();
    });
}

// Called after start-up and after each delayed job of the connection. The label is brought up to
// date every time, while the box with the install command appears at most once per window.
void CMainWnd::CheckPermission() {
    ShowConnectionState();
    if (permissionTold_ || !library_ || library_->Status() != DeviceStatus::NoPermission)
        return;
    permissionTold_ = true;
    Notice(this, QStringLiteral("warning_title_text"), QStringLiteral("device_no_permission_text"),
           UdevInstallLine());
}

QString CMainWnd::UdevInstallLine() const {
    QString rule = QString::fromStdString(exeDir_) + QStringLiteral("udev/70-pointlark.rules");
    // Quoted for the shell when the path needs it: the line is meant to be pasted.
    static const QString plain = QStringLiteral("/._-+,:@%");
    bool quote = false;
    for (QChar ch : rule)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && !plain.contains(ch))
            quote = true;
    // Single quotes protect everything but a single quote itself, which is written as quote,
    // backslash, quote, quote. "/opt/pl/" needs no quoting. "/opt/my mouse/" does because of the
    // space, and letters outside ASCII cause it too.
    if (quote)
        rule = QLatin1Char('\'') + rule.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    return QStringLiteral("sudo install -m 0644 ") + rule +
           QStringLiteral(" /etc/udev/rules.d/ && sudo udevadm control --reload-rules && sudo udevadm trigger");
}

// Picks one of three states, tested in this order: connected, which needs an open device and also
// a ready link; denied, when the library reports missing permission; and absent for the rest. The
// tooltip is empty except for denied, where it holds the install command.
void CMainWnd::ShowConnectionState() {
    if (!connectionLabel_)
        return;
    QString state, text, tip;
    if (connection_ && connection_->DeviceState() == 1 && connection_->LinkReady()) {
        state = QStringLiteral("connected");
        // Both parts are shown as two hexadecimal digits in capitals: 1 and 42 become "01.2A".
        // While no version is known, the plain connected text is used.
        if (auto v = connection_->FirmwareVersion())
            text = ui::GetText(u"connection_firmware_text")
                       .arg(QStringLiteral("%1.%2")
                                .arg(v->first, 2, 16, QLatin1Char('0'))
                                .arg(v->second, 2, 16, QLatin1Char('0'))
                                .toUpper());
        else
            text = ui::GetText(u"connection_connected_text");
    } else if (library_ && library_->Status() == DeviceStatus::NoPermission) {
        state = QStringLiteral("denied");
        text = ui::GetText(u"connection_no_permission_text");
        tip = ui::GetText(u"device_no_permission_text") + QStringLiteral("\n\n") + UdevInstallLine();
    } else {
        state = QStringLiteral("absent");
        text = ui::GetText(u"connection_absent_text");
    }
    connectionLabel_.SetResourceText(false);
    connectionLabel_.SetText(text);
    if (QWidget* w = connectionLabel_.widget()) {
        w->setToolTip(tip);
        // A changed property does not restyle a widget by itself, hence the unpolish and polish.
        // They are skipped while the state stays the same, although text and tooltip are set on
        // each call.
        if (w->property("state").toString() != state) {
            w->setProperty("state", state);
            w->style()->unpolish(w); // the theme colours the label by its state
            w->style()->polish(w);
        }
    }
}

// Shows the outcome of the latest upload for a limited time. The refused text has a placeholder
// that takes the value the result carries; the other two texts are fixed.
void CMainWnd::ShowUploadResult(const UploadResult& result) {
    if (!noticeLabel_)
        return;
    QString text, kind;
    switch (result.outcome) {
    case UploadOutcome::Written:
        text = ui::GetText(u"upload_written_text");
        kind = QStringLiteral("ok");
        break;
    case UploadOutcome::NotConnected:
        text = ui::GetText(u"upload_not_connected_text");
        kind = QStringLiteral("warning");
        break;
    case UploadOutcome::Refused:
        text = ui::GetText(u"upload_refused_text").arg(result.refused);
        kind = QStringLiteral("error");
        break;
    }
    noticeLabel_.SetResourceText(false);
    noticeLabel_.SetText(text);
    if (QWidget* w = noticeLabel_.widget()) {
        w->setProperty("state", kind);
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    noticeLabel_.SetVisible(true);
    // The timer message hides the label again in HandleCustomMessage.
    SetWindowTimer(kUploadNoticeTimer, kUploadNoticeMs);
}

// With a notification area the window stays hidden if there is no mouse or if hiding was asked
// for. Without one, a missing mouse alone still shows the window, and a request to hide only
// minimises it.
void CMainWnd::ShowAtStart(bool keepHidden) {
    const bool noMouse = !connection_ || connection_->DeviceState() == 0;
    if (ui::TrayIcon::IsAvailable()) {
        if (noMouse || keepHidden)
            HideToTray();
        else
            ShowWindow(true);
        return;
    }
    // Without a notification area the window is the only way to the program.
    if (keepHidden)
        Minimize();
    else
        ShowWindow(true);
}

// Hides the window only when both the area and our icon exist, because the icon is then the way
// back. Otherwise the window is minimised and stays reachable.
void CMainWnd::HideToTray() {
    if (ui::TrayIcon::IsAvailable() && tray_.IsCreated())
        ShowWindow(false);
    else
        Minimize();
}

// The tray click, the "configuration" menu item and the wake-up from a second start all end here.
// Without an open device and a ready link the user gets a notice and the window stays as it is.
void CMainWnd::Restore() {
    if (connection_ && connection_->DeviceState() == 1 && connection_->LinkReady()) {
        // A window already on screen is only brought to the front; the base class restores one
        // that is hidden or minimised.
        if (!IsVisible() || IsMinimized())
            WindowImplBase::Restore();
        BringToFront();
        return;
    }
    NoDeviceMessage();
}

void CMainWnd::NoDeviceMessage() {
    if (noDeviceBoxOpen_)
        return;
    // More clicks and wake-ups can arrive while the box is open. The flag makes them return, so
    // boxes do not pile up.
    noDeviceBoxOpen_ = true;
    Notice(this, QStringLiteral("warning_title_text"), QStringLiteral("no_connect_device_text"));
    noDeviceBoxOpen_ = false;
}

// A message that carries a virtual window's name belongs to a page and goes to the base class for
// delivery. The rest come from the window's own controls and are matched by type and sender;
// others are ignored.
void CMainWnd::Notify(ui::TNotify& msg) {
    if (!msg.virtualWnd.isEmpty()) {
        WindowImplBase::Notify(msg);
        return;
    }
    if (msg.type == QLatin1String(ui::notify::kClick))
        OnClick(msg);
    else if (msg.type == QLatin1String(ui::notify::kSelectChanged))
        PageNavigation(msg.sender);
    else if (msg.type == QLatin1String(ui::notify::kItemSelect) &&
             msg.sender == QLatin1String("profile_combo"))
        strip_->Select(static_cast<int>(msg.wParam));
    else if ((msg.type == QLatin1String(ui::notify::kKillFocus) ||
              msg.type == QLatin1String(ui::notify::kReturn)) &&
             msg.sender == QLatin1String("edit_profile_name"))
        strip_->Rename();
}

void CMainWnd::OnClick(ui::TNotify& msg) {
    const QString& s = msg.sender;
    if (s == QLatin1String("min_btn"))
        Minimize();
    else if (s == QLatin1String("exit_btn")) {
        // The program waits in the notification area; where there is none, closing is quitting.
        if (ui::TrayIcon::IsAvailable())
            HideToTray();
        else
            Close(ui::kResultOk);
    }
    else if (s == QLatin1String("btn_add_profile"))
        strip_->Add();
    else if (s == QLatin1String("btn_delete_profile"))
        strip_->Delete();
    else if (s == QLatin1String("btn_menu_profile"))
        strip_->OpenMenu();
    else if (s == QLatin1String("btn_reset_profile"))
        strip_->Reset();
    else if (s == QLatin1String("btn_apply"))
        strip_->Apply();
    else if (s == QLatin1String("logo_btn")) {
        // The address is a language text: only a web address is opened, nothing else.
        const QString text = ui::GetText(u"website_text").trimmed();
        // A text without a scheme parses as a path with an empty host, so it opens nothing.
        const QUrl url(text, QUrl::StrictMode);
        if (!text.isEmpty() && url.isValid() && !url.host().isEmpty() &&
            (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            QDesktopServices::openUrl(url);
    }
}

// Two tabs are nested: the outer one chooses between the settings, macro and gun views, and the
// inner one between the three settings pages. "light_btn" gives 0 and 2. For macros and guns main
// stays -1 and the inner tab is left alone. Other senders change nothing.
void CMainWnd::PageNavigation(const QString& sender) {
    int config = -1, main = -1;
    if (sender == QLatin1String("key_btn"))
        config = 0, main = 0;
    else if (sender == QLatin1String("performance_btn"))
        config = 0, main = 1;
    else if (sender == QLatin1String("light_btn"))
        config = 0, main = 2;
    else if (sender == QLatin1String("macro_btn"))
        config = 1;
    else if (sender == QLatin1String("gun_btn"))
        config = 2;
    else
        return;
    configTab_.SelectItem(config, false);
    if (main >= 0)
        mainTab_.SelectItem(main, false);
}

// Names are compared in lower case, and the library pages receive that form. A name matched by
// none of the lists goes to the button page with its original case, so a new window command has to
// be tested before that last branch.
void CMainWnd::DispatchMenuCommand(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("configuration"))
        Restore();
    else if (n == QLatin1String("exit"))
        Close(ui::kResultOk);
    else if (n == QLatin1String("import_profile"))
        strip_->Import();
    else if (n == QLatin1String("export_profile"))
        strip_->Export();
    else if (IsOneOf(n, {"rename_macro_dir", "import_macro_dir", "export_macro_dir", "export_pw_macro_dir",
                         "rename_macro", "import_macro", "export_macro", "export_pw_macro"})) {
        if (macroLibraryCommand)
            macroLibraryCommand(n);
    } else if (IsOneOf(n, {"rename_gun_dir", "import_gun_dir", "export_gun_dir", "export_pw_gun_dir",
                           "rename_gun", "import_gun", "export_gun", "export_pw_gun"})) {
        if (gunLibraryCommand)
            gunLibraryCommand(n);
    } else if (buttonMenuCommand) {
        buttonMenuCommand(name);
    }
}

// The window has one popup menu at a time. The returned reference is valid until the next call,
// which closes and replaces the menu.
ui::MenuWnd& CMainWnd::NewMenu(const QString& file) {
    if (menu_)
        menu_->Close();
    menu_ = std::make_unique<ui::MenuWnd>(this);
    menu_->Load(file);
    return *menu_;
}

void CMainWnd::OpenTrayMenu() {
    ui::MenuWnd& menu = NewMenu(QStringLiteral("traymenu.xml"));
    // The menu is placed 50 pixels above the pointer: a click at (1800, 1060) gives (1800, 1010).
    menu.Popup(QCursor::pos() - QPoint(0, 50), ui::kMenuAlignLeft | ui::kMenuAlignTop);
}

// An open popup is reused with a new text, so quick stage changes do not stack windows. The timer
// is set in both cases, before the popup exists, and is therefore removed again if creation fails.
void CMainWnd::ShowDpiPopup(int level) {
    const QString text = DpiPopupText(config_.SensorId, level);
    SetWindowTimer(kDpiPopupTimer, 2000);
    if (dpiPopup_) {
        dpiPopup_->SetText(text);
        return;
    }
    auto* popup = new CDPIMsg(text);
    // By the time this runs a newer popup may be showing, so dpiPopup_ is cleared only if it still
    // points to this one. The entry in closingPopups_ goes too, as the object deletes itself right
    // afterwards.
    popup->SetOnGone([this, popup] {
        if (dpiPopup_ == popup)
            dpiPopup_ = nullptr;
        std::erase(closingPopups_, popup);
    });
    if (!popup->Create(this, QStringLiteral("DPIWnd"),
                       ui::kWindowTool | ui::kWindowTopmost | ui::kWindowNoActivate)) {
        delete popup;
        KillWindowTimer(kDpiPopupTimer);
        return;
    }
    // Stored only after Create succeeded, so dpiPopup_ does not point to the object deleted in the
    // failure branch.
    dpiPopup_ = popup;
    popup->ShowWindow(true, false);
}

// A closed popup counts as gone at once: a change that comes before its queued destruction
// shows a new one.
void CMainWnd::CloseDpiPopup() {
    KillWindowTimer(kDpiPopupTimer);
    CDPIMsg* popup = dpiPopup_;
    if (!popup)
        return;
    dpiPopup_ = nullptr;
    // Until its final message arrives the popup is kept in this list, where the destructor finds
    // it if the window goes first. The lists are updated before Close, so the callback sees them
    // in order even if it runs at once.
    closingPopups_.push_back(popup);
    popup->Close();
}

// One message may find several finished uploads, and a later one may then find none. The notice
// appears only when something was finished here, and it shows the last result.
void CMainWnd::OnUploadsDone() {
    if (!worker_)
        return;
    if (FinishUploads(*worker_, *store_) > 0)
        ShowUploadResult(worker_->LastResult());
    // Uploads queued in the meantime keep "ring_ver" visible; the message for the last of them
    // hides it.
    if (worker_->Pending() == 0)
        FindControl(QStringLiteral("ring_ver")).SetVisible(false);
}

// The flag lets the exit be requested once even if the destroy message comes again. With
// quitOnDestroy_ off, the window can go while the event loop continues.
void CMainWnd::OnDestroy() {
    if (quitPosted_)
        return;
    quitPosted_ = true;
    if (quitOnDestroy_)
        QCoreApplication::exit(0);
}

// Timer, tray and menu messages are acted on but leave handled false, as do unknown ones; the
// other cases set it to true. The result is 0 in every case.
intptr_t CMainWnd::HandleCustomMessage(unsigned msg, uintptr_t wparam, intptr_t lparam, bool& handled) {
    handled = false;
    switch (msg) {
    case ui::kWmDestroy:
        OnDestroy();
        handled = true;
        break;
    case ui::kWmTimer:
        // A window timer keeps firing until it is removed. CloseDpiPopup removes its own, and the
        // notice timer is removed here.
        if (wparam == kDpiPopupTimer)
            CloseDpiPopup();
        else if (wparam == kUploadNoticeTimer) {
            KillWindowTimer(kUploadNoticeTimer);
            noticeLabel_.SetVisible(false);
        }
        break;
    case ui::kMsgTrayIcon:
        if (lparam == ui::kTrayLeftButtonUp)
            Restore();
        else if (lparam == ui::kTrayRightButtonUp)
            OpenTrayMenu();
        break;
    case ui::kMsgMenuCommand:
        // Nothing is dispatched when the parameter yields no command.
        if (auto cmd = ui::TakeMenuCommand(lparam))
            DispatchMenuCommand(cmd->name);
        break;
    case ui::kMsgWakeUp:
        Restore();
        handled = true;
        break;
    case ui::kMsgRefreshButtons:
        if (refreshButtons)
            refreshButtons();
        handled = true;
        break;
    case ui::kMsgDpiPopup:
        ShowDpiPopup(static_cast<int>(lparam));
        handled = true;
        break;
    case ui::kMsgHookKey:
    case ui::kMsgHookMouse:
        if (recorderInput)
            recorderInput(msg, wparam, lparam);
        handled = true;
        break;
    // Device events and arrivals come in different message forms; both are turned into a device
    // code and handled in the same place. Before the connection exists they are dropped.
    case ui::kMsgDeviceEvent:
        if (connection_)
            connection_->HandleDeviceCode(DeviceCodeFromEvent(wparam, lparam));
        handled = true;
        break;
    case ui::kMsgDeviceChange:
        if (connection_)
            connection_->HandleDeviceCode(DeviceCodeFromArrival(wparam));
        handled = true;
        break;
    case kMsgRunOnUi: {
        std::vector<std::function<void()>> jobs;
        {
            // The list is swapped out under the lock and run without it. A job may call runOnUi
            // itself, which would otherwise lock a mutex this thread already holds. A job added
            // meanwhile waits in uiJobs_ for its own message, and the swapped ones run in the
            // order they were queued.
            std::lock_guard<std::mutex> lock(uiJobsMutex_);
            jobs.swap(uiJobs_);
        }
        for (auto& job : jobs)
            job();
        handled = true;
        break;
    }
    case kMsgUploadDone:
        OnUploadsDone();
        handled = true;
        break;
    case kMsgSaveResult:
        fileNotices_.OnSaveResult(wparam, lparam);
        handled = true;
        break;
    default:
        break;
    }
    return 0;
}

} // namespace pl

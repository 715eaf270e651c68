#include "buttons/button_page.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

#include "buttons/fire_click_window.h"
#include "buttons/select_item_window.h"
#include "buttons/shortcut_window.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/menu.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace pl {
namespace {

constexpr int kPictureCount = 16;
constexpr int kMenuGap = 4; // pixels between a label and a menu opened above it
constexpr int kPreselectTimer = 1000;
constexpr int kPreselectPeriod = 100;

// A look of the theme that follows a state (a dynamic property the style sheet matches).
void SetLook(QWidget* w, const char* property, bool on) {
    if (!w || w->property(property).toBool() == on)
        return;
    w->setProperty(property, on);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

QString PictureFile(int n) {
    return QStringLiteral("skins/mousepic_%1.png").arg(n);
}

// The page's dialogs are tool windows owned by the main window, centred and run modally.
bool CreateDialog(ui::WindowImplBase& dlg, ui::WindowImplBase* owner, const QString& name) {
    if (!dlg.Create(owner, name, ui::kWindowTool))
        return false;
    dlg.CenterWindow();
    return true;
}

} // namespace

CButtonPage::CButtonPage(Host host) : ui::Page(QStringLiteral("ButtonPage")), host_(std::move(host)) {
    On(QString::fromLatin1(ui::notify::kClick), [this](ui::TNotify& n) { OnClick(n); });
    On(QString::fromLatin1(ui::notify::kSelectChanged), [this](ui::TNotify& n) { OnSelectChanged(n); });
    On(QString::fromLatin1(ui::notify::kMouseEnter), [this](ui::TNotify& n) { OnMouseEnter(n); });
    On(QString::fromLatin1(ui::notify::kMouseLeave), [this](ui::TNotify& n) { OnMouseLeave(n); });
    picture_ = std::move(EarlyPicture());
    pictureStartedEarly_ = picture_ != nullptr;
    if (!picture_)
        picture_ = std::make_unique<PictureDecode>(ui::ResourcePath(PictureFile(0)));
}

CButtonPage::~CButtonPage() = default;

CButtonPage::PictureDecode::PictureDecode(const QString& path)
    : thread([this, path] {
          // In the pixel format a pixmap keeps, so that making one on the interface thread
          // converts nothing.
          if (ui::LoadImageFile(path, image) && image.hasAlphaChannel())
              image.convertTo(QImage::Format_ARGB32_Premultiplied);
          ready = true;
      }) {}

CButtonPage::PictureDecode::~PictureDecode() {
    if (thread.joinable())
        thread.join();
}

std::unique_ptr<CButtonPage::PictureDecode>& CButtonPage::EarlyPicture() {
    static std::unique_ptr<PictureDecode> early;
    return early;
}

void CButtonPage::ApplyPicture(bool wait) {
    auto* label = pictures_[0].as<QLabel>();
    if (!label)
        return;
    if (!picture_->ready && !wait) {
        // Still decoding: look again on the next turn of the event loop (unless the page is gone).
        QTimer::singleShot(1, label, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock())
                ApplyPicture();
        });
        return;
    }
    if (picture_->thread.joinable())
        picture_->thread.join();
    QPixmap pm = QPixmap::fromImage(std::move(picture_->image));
    // The pictures are drawn at twice their size: crisp on dense screens.
    label->setScaledContents(true);
    label->setPixmap(pm);
    picture_->image = QImage();
}

void CButtonPage::Init() {
    // The page's own skin goes into its container of the main window's skin.
    ui::Control container = FindControl(QStringLiteral("button_page"));
    if (QWidget* parent = container.widget()) {
        if (QWidget* placeholder = parent->findChild<QWidget*>(QStringLiteral("button_page_label")))
            placeholder->hide();
        if (QWidget* root = ui::LoadSkin(kSkinFile, parent)) {
            root->setGeometry(QRect(QPoint(0, 0), parent->size()));
            root->show();
            root_ = root;
        }
    }
    LookUpSlots(0);
    for (int m = 0; m < 2; ++m)
        modeOptions_[m] = FindControl(QStringLiteral("button_mode_option_%1").arg(m + 1));
    officeLeft_ = FindControl(QStringLiteral("office_mode_left"));
    officeRight_ = FindControl(QStringLiteral("office_mode_right"));
    pictures_[0] = FindControl(QStringLiteral("control_button_pic_0"));
    // The plain picture when its thread has it; the game set and the highlights when they are
    // first shown (start-up builds only what the first frame shows). A decode started early at
    // start-up is waited for (it has had the whole start-up to finish): the first frame shows
    // the mouse.
    ApplyPicture(pictureStartedEarly_);
}

void CButtonPage::Prebuild(QWidget* mainSkin) {
    if (QWidget* container =
            mainSkin ? mainSkin->findChild<QWidget*>(QStringLiteral("button_page")) : nullptr)
        ui::PrebuildSkin(kSkinFile, container);
}

void CButtonPage::DecodePictureEarly() {
    if (!EarlyPicture())
        EarlyPicture() = std::make_unique<PictureDecode>(ui::ResourcePath(PictureFile(0)));
}

void CButtonPage::LookUpSlots(int first) {
    for (int i = first; i < first + kSetSize; ++i)
        labels_[i] = FindControl(QStringLiteral("button%1_btn").arg(i + 1));
}

bool CButtonPage::LoadPart(const QString& file) {
    if (!root_)
        return false;
    QWidget* part = ui::LoadSkin(file);
    if (!part)
        return false;
    // The part's widgets keep their places and join the page, hidden until the page shows them.
    const auto children = part->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        const QRect at = w->geometry();
        w->setParent(root_);
        w->setGeometry(at);
        w->hide();
    }
    delete part;
    return true;
}

void CButtonPage::EnsureGameSet() {
    if (gameBuilt_)
        return;
    gameBuilt_ = true;
    if (!LoadPart(QStringLiteral("buttonpage_game.xml")))
        return;
    gameLeft_ = FindControl(QStringLiteral("game_mode_left"));
    gameRight_ = FindControl(QStringLiteral("game_mode_right"));
    LookUpSlots(kSetSize);
    for (int i = kSetSize; i < kSlotCount; ++i)
        RefreshButtonText(i);
}

void CButtonPage::EnsureHighlights() {
    if (highlightsBuilt_)
        return;
    highlightsBuilt_ = true;
    if (!LoadPart(QStringLiteral("buttonpage_highlights.xml")))
        return;
    for (int n = 1; n <= kPictureCount; ++n)
        pictures_[n] = FindControl(QStringLiteral("control_button_pic_%1").arg(n));
}

ui::Control CButtonPage::SlotLabel(int slot) const {
    return slot >= 0 && slot < kSlotCount ? labels_[slot] : ui::Control();
}

int CButtonPage::SlotOfSender(const QString& sender) const {
    // "button%d_btn", n = 1..32
    if (!sender.startsWith(QLatin1String("button")) || !sender.endsWith(QLatin1String("_btn")))
        return -1;
    bool ok = false;
    const int n = sender.mid(6, sender.size() - 10).toInt(&ok);
    return ok && n >= 1 && n <= kSlotCount ? n - 1 : -1;
}

void CButtonPage::OnClick(ui::TNotify& msg) {
    const int slot = SlotOfSender(msg.sender);
    if (slot >= 0)
        ActionMenu(slot);
}

void CButtonPage::OnSelectChanged(ui::TNotify& msg) {
    ProfileData* p = host_.store ? host_.store->currentProfile : nullptr;
    for (int m = 0; m < 2; ++m) {
        if (msg.sender != modeOptions_[m].Name())
            continue;
        if (p)
            p->buttonMode = m;
        ShowMode(m);
        return;
    }
}

void CButtonPage::OnMouseEnter(ui::TNotify& msg) {
    const int slot = SlotOfSender(msg.sender);
    if (slot >= 0)
        ShowHighlight(slot % kSetSize + 1);
}

void CButtonPage::OnMouseLeave(ui::TNotify& msg) {
    if (SlotOfSender(msg.sender) >= 0)
        ShowHighlight(0);
}

void CButtonPage::ShowHighlight(int picture) {
    if (picture > 0)
        EnsureHighlights();
    if (picture > 0 && !pictureLoaded_[picture]) {
        pictures_[picture].SetBkImage(PictureFile(picture));
        pictureLoaded_[picture] = true;
    }
    // The new picture first, so the mouse never flickers out between the two.
    pictures_[picture].SetVisible(true);
    for (int n = 0; n <= kPictureCount; ++n)
        if (n != picture)
            pictures_[n].SetVisible(false);
}

void CButtonPage::ShowMode(int mode) {
    const bool office = mode == 0;
    if (!office)
        EnsureGameSet();
    officeLeft_.SetVisible(office);
    officeRight_.SetVisible(office);
    gameLeft_.SetVisible(!office);
    gameRight_.SetVisible(!office);
    modeOptions_[office ? 0 : 1].Select(true, true);
}

void CButtonPage::RefreshAll() {
    const ProfileData* p = host_.store ? host_.store->currentProfile : nullptr;
    if (!p)
        return;
    ShowMode(p->buttonMode);
    for (int i = 0; i < kSlotCount; ++i)
        RefreshButtonText(i);
}

void CButtonPage::RefreshButtonText(int slot) {
    const ProfileData* p = host_.store ? host_.store->currentProfile : nullptr;
    if (!p || slot < 0 || slot >= kSlotCount)
        return;
    const AssignmentText t = AssignmentTextOf(p->buttons[slot], ui::CurrentLanguage());
    ui::Control& label = labels_[slot];
    label.SetResourceText(t.resourceText);
    label.SetText(QString::fromStdString(t.text));
    // Composed texts (shortcut, macro, pattern names) may not fit: the whole text on hover.
    label.SetToolTip(t.resourceText ? QString() : label.ShownText());
    // A disabled button is drawn quieter.
    SetLook(label.widget(), "off", p->buttons[slot].actionCode == fn::ButtonOff);
}

void CButtonPage::ActionMenu(int slot) {
    selectedSlot_ = slot;
    if (menu_) {
        menu_->Close();
        menu_.reset();
    }
    ui::WindowImplBase* owner = PaintMgr() ? PaintMgr()->Window() : nullptr;
    QWidget* label = labels_[slot].widget();
    if (!owner || !label)
        return;
    menu_ = std::make_unique<ui::MenuWnd>(owner);
    menu_->Load(QStringLiteral("buttonmenu.xml"));
    // Under the label; above it when the menu would run past the bottom of the screen.
    const QRect b(label->mapToGlobal(QPoint(0, 0)), label->size());
    QScreen* screen = QGuiApplication::screenAt(b.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int screenBottom = screen ? screen->geometry().bottom() : INT_MAX;
    const int menuHeight = menu_->GetMenu() ? menu_->GetMenu()->sizeHint().height() : 0;
    if (b.bottom() + 1 + menuHeight >= screenBottom)
        menu_->Popup(QPoint(b.left(), b.top() - kMenuGap), ui::kMenuAlignRight | ui::kMenuAlignTop);
    else
        menu_->Popup(QPoint(b.left(), b.bottom() + 1));
    // The label stays marked while its menu is open.
    if (QMenu* m = menu_->GetMenu()) {
        SetLook(label, "open", true);
        QObject::connect(m, &QMenu::aboutToHide, label, [label] { SetLook(label, "open", false); });
    }
}

void CButtonPage::AssignFunction(const QString& menuItem) {
    const int s = selectedSlot_;
    ProfileData* p = host_.store ? host_.store->currentProfile : nullptr;
    if (s < 0 || s >= kSlotCount || !p)
        return;
    const uint8_t code = FunctionCodeOfMenuItem(menuItem.toStdString());
    AssignmentStep step = BeginAssignment(*p, s, code);
    switch (step.result) {
    case AssignmentStep::Result::Refused:
        if (host_.messageBox)
            host_.messageBox(QString::fromLatin1(kWarningTitleKey),
                             QString::fromLatin1(kOneLeftClickTextKey));
        return;
    case AssignmentStep::Result::Stopped:
        return;
    case AssignmentStep::Result::OpenDialog:
        if (!RunDialog(step.dialog, *p, s, step))
            return;
        break;
    case AssignmentStep::Result::Done:
        break;
    }
    for (int slot : step.refreshSlots)
        RefreshButtonText(slot);
    RefreshButtonText(s);
}

bool CButtonPage::RunDialog(AssignDialog dialog, ProfileData& profile, int slot, AssignmentStep& step) {
    ui::WindowImplBase* owner = PaintMgr() ? PaintMgr()->Window() : nullptr;
    const ButtonData& b = profile.buttons[slot];
    RecordStore& store = *host_.store;
    // Creates, centres and runs a dialog modally under the cover; true on OK. The selection
    // dialogs get the pre-selection timer on their list before they run.
    auto run = [&](ui::WindowImplBase& dlg, const QString& name) {
        if (!CreateDialog(dlg, owner, name))
            return false;
        if (auto* select = dynamic_cast<CSelectItemWnd*>(&dlg))
            select->ListControl().SetTimer(kPreselectTimer, kPreselectPeriod);
        return WithCover([&] { return dlg.ShowModal(); }) == ui::kResultOk;
    };
    switch (dialog) {
    case AssignDialog::Shortcut: {
        CShortcutWnd dlg(MakeKeyHook(host_.exeDirectory));
        dlg.SetModifiers(b.shortcutModifiers);
        dlg.SetKeyCode(b.shortcutKey);
        if (!run(dlg, QStringLiteral("ShortcutWnd")))
            return false;
        step = CommitShortcut(profile, slot, {dlg.KeyCode(), dlg.Modifiers()});
        break;
    }
    case AssignDialog::FireClick: {
        CFireClickWnd dlg;
        dlg.SetTime(b.fireTime);
        dlg.SetDelay(b.fireDelay);
        if (!run(dlg, QStringLiteral("ShortcutWnd")))
            return false;
        step = CommitFireClick(profile, slot, {dlg.Time(), dlg.Delay()});
        break;
    }
    case AssignDialog::Macro: {
        CSelectMacroWnd dlg(store.macroList, store.profileList);
        dlg.SetRepeatMode(b.repeatMode);
        dlg.SetChosen(b.macroIndex);
        if (!run(dlg, QStringLiteral("SelectMacroWnd")))
            return false;
        step = CommitMacro(profile, slot, store.macroList, {dlg.Chosen(), dlg.RepeatMode()});
        break;
    }
    case AssignDialog::Gun: {
        CSelectGunWnd dlg(store.gunList, store.profileList);
        dlg.SetRepeatMode(b.repeatMode);
        dlg.SetChosen(b.gunIndex);
        dlg.SetColor(b.gunColor);
        if (!run(dlg, QStringLiteral("SelectMacroWnd")))
            return false;
        step = CommitGun(profile, slot, store.gunList, {dlg.Chosen(), dlg.RepeatMode(), dlg.Color()});
        break;
    }
    case AssignDialog::None:
        return false;
    }
    return step.result == AssignmentStep::Result::Done;
}

} // namespace pl

#pragma once
// CButtonPage: the 32 slot labels of the office and game sets beside a picture of the mouse, the
// set options, and the assignment menu with its dialogs. Assignments change the current profile
// only; the next upload takes them to the mouse.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "buttons/button_actions.h"
#include "ui/control.h"
#include "ui/page.h"

namespace pl {

class RecordStore;
namespace ui {
class MenuWnd;
}

class CButtonPage : public ui::Page {
  public:
    struct Host {
        RecordStore* store = nullptr;
        std::string exeDirectory; // with a trailing '/': where libSnarel.so is
        // The program's message box (title key, text key), owned by the main window.
        std::function<int(const QString& titleKey, const QString& textKey)> messageBox;
    };
    // The page's skin: the office set, the set options and the plain picture.
    static inline const QString kSkinFile = QStringLiteral("buttonpage.xml");
    // Makes the page's widgets ahead (ui::PrebuildSkin) in their container of the main window's
    // skin, itself made ahead; Init takes them there.
    static void Prebuild(QWidget* mainSkin);
    // Starts decoding the plain mouse picture on a thread, for the first page made (start-up,
    // once the toolkit knows its res directory).
    static void DecodePictureEarly();

    explicit CButtonPage(Host host);
    ~CButtonPage() override;

    // Loads res/buttonpage.xml into the "button_page" container and looks up its controls.
    void Init() override;
    void ShowProfile() override { RefreshAll(); }

    void ShowMode(int mode);
    void RefreshAll();
    void RefreshButtonText(int slot);
    // A chosen item of the assignment menu, for the slot whose menu was opened last.
    void AssignFunction(const QString& menuItem);
    // Opens the assignment menu under the slot's label (above it near the bottom of the screen).
    void ActionMenu(int slot);

    int SelectedSlot() const { return selectedSlot_; }
    ui::MenuWnd* Menu() const { return menu_.get(); }
    ui::Control SlotLabel(int slot) const;

  private:
    void OnClick(ui::TNotify& msg);
    void OnSelectChanged(ui::TNotify& msg);
    void OnMouseEnter(ui::TNotify& msg);
    void OnMouseLeave(ui::TNotify& msg);
    int SlotOfSender(const QString& sender) const;
    void ShowHighlight(int picture);      // 0: the plain picture
    void ApplyPicture(bool wait = false); // the plain picture, once decoded (or waited for)
    void LookUpSlots(int first);          // the labels of one set
    // Moves the widgets of a part skin into the page (the game set, the highlights).
    bool LoadPart(const QString& file);
    void EnsureGameSet();
    void EnsureHighlights();
    bool RunDialog(AssignDialog dialog, ProfileData& profile, int slot, AssignmentStep& step);

    Host host_;
    int selectedSlot_ = -1;
    std::unique_ptr<ui::MenuWnd> menu_;
    std::array<ui::Control, kSlotCount> labels_;
    std::array<ui::Control, 2> modeOptions_;
    ui::Control officeLeft_, officeRight_, gameLeft_, gameRight_;
    std::array<ui::Control, 17> pictures_;
    std::array<bool, 17> pictureLoaded_{};
    QPointer<QWidget> root_;
    bool gameBuilt_ = false;
    bool highlightsBuilt_ = false;
    // The plain picture, decoded on a thread while the window is built (at start-up from right
    // after the toolkit's start, so it is there for the first frame).
    struct PictureDecode {
        std::atomic<bool> ready{false};
        QImage image;
        std::thread thread; // last: it starts once the others are made
        explicit PictureDecode(const QString& path);
        ~PictureDecode();
    };
    static std::unique_ptr<PictureDecode>& EarlyPicture(); // by DecodePictureEarly, for the first page
    std::unique_ptr<PictureDecode> picture_;
    bool pictureStartedEarly_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pl

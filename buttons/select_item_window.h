#pragma once
// The two selection dialogs of the button page: pick a macro (CSelectMacroWnd) or a recoil
// pattern with its colour (CSelectGunWnd) from their library, one folder at a time, with a
// repeat option. The page starts timer 1000 on the list after Create; its first tick shows the
// folder of the item the slot holds and selects that item.
#include <QtCore/QString>
#include <cstdint>
#include <string>
#include <vector>

#include "macros/library.h"
#include "storage/record_lists.h"
#include "ui/window.h"

namespace pl {

class CSelectItemWnd : public ui::WindowImplBase {
  public:
    static constexpr int kRepeatOptions = 3;
    static constexpr int kPreselectTimer = 1000;

    void SetRepeatMode(int mode) { repeatMode_ = mode; }
    // A stored mode outside the three options selects none of them and is given back as the
    // first, so that nothing outside 0..2 reaches the mouse.
    int RepeatMode() const { return repeatMode_ >= 0 && repeatMode_ < kRepeatOptions ? repeatMode_ : 0; }
    // The record index of the chosen item; -1 none. An index naming no record is never shown
    // as chosen, and the page treats it as no choice.
    void SetChosen(int index) { chosen_ = index; }
    int Chosen() const { return chosen_; }

    ui::Control ListControl() const { return list_; }
    const std::vector<QString>& FolderNames() const { return folders_; }
    const std::vector<int>& Positions() const { return positions_; }

    void InitWindow() override;
    void Notify(ui::TNotify& msg) override;
    void OnClick(ui::TNotify& msg) override;

  protected:
    struct Item {
        bool locked;
        std::u16string folder, name;
    };
    CSelectItemWnd(QString listName, QString comboName)
        : listName_(std::move(listName)), comboName_(std::move(comboName)) {}
    virtual int RecordCount() const = 0;
    virtual Item RecordAt(int index) const = 0;
    // The library's folder names (list order) and the record indices of one folder's items.
    virtual std::vector<std::u16string> LoadFolders() = 0;
    virtual std::vector<int> ItemsOf(int folder) = 0;
    // After a folder was listed: whether the chosen item is forgotten.
    virtual bool ForgetChoiceOnList() const = 0;
    virtual void AfterPreselect() {}

    void ListFolder(int folder);
    void Preselect();

    QString listName_, comboName_;
    int repeatMode_ = 0;
    int chosen_ = -1;
    int selectedFolder_ = -1;
    bool preselected_ = false;
    std::vector<QString> folders_;
    std::vector<int> positions_;
    ui::Control okBtn_, cancelBtn_, exitBtn_, list_, combo_;
    ui::Control repeat_[kRepeatOptions];
};

class CSelectMacroWnd : public CSelectItemWnd {
  public:
    CSelectMacroWnd(MacroList& macros, ProfileList& profiles)
        : CSelectItemWnd(QStringLiteral("macro_list"), QStringLiteral("macro_combo")), macros_(macros),
          library_(macros, profiles) {}
    QString GetWindowClassName() const override { return QStringLiteral("SelectMacroWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("selectmacro.xml"); }
    bool Initialised() const { return initialised_; }

  protected:
    int RecordCount() const override { return static_cast<int>(macros_.size()); }
    Item RecordAt(int index) const override;
    std::vector<std::u16string> LoadFolders() override;
    std::vector<int> ItemsOf(int folder) override;
    bool ForgetChoiceOnList() const override { return initialised_; }
    void AfterPreselect() override { initialised_ = true; }

  private:
    const MacroList& macros_;
    MacroLibrary library_; // only its view of folders and rows is used: nothing is changed
    bool initialised_ = false;
};

class CSelectGunWnd : public CSelectItemWnd {
  public:
    CSelectGunWnd(GunList& guns, ProfileList& profiles)
        : CSelectItemWnd(QStringLiteral("gun_list"), QStringLiteral("gun_combo")), guns_(guns),
          library_(guns, profiles) {}
    QString GetWindowClassName() const override { return QStringLiteral("SelectGunWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("selectgun.xml"); }

    // 0x00BBGGRR, as a slot keeps it.
    void SetColor(int32_t bgr) { color_ = bgr; }
    int32_t Color() const { return color_; }

    void InitWindow() override;
    void OnClick(ui::TNotify& msg) override;

  protected:
    int RecordCount() const override { return static_cast<int>(guns_.size()); }
    Item RecordAt(int index) const override;
    std::vector<std::u16string> LoadFolders() override;
    std::vector<int> ItemsOf(int folder) override;
    bool ForgetChoiceOnList() const override { return true; }

  private:
    const GunList& guns_;
    GunLibrary library_; // only its view of folders and rows is used: nothing is changed
    int32_t color_ = 255;
    ui::Control colorBtn_;
};

// 0x00BBGGRR <-> 0xAARRGGBB (opaque).
uint32_t ArgbFromBgr(int32_t bgr);
int32_t BgrFromArgb(uint32_t argb);

} // namespace pl

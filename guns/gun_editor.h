#pragma once
// The bullet editor of the gun page: the gun's name field, the bullet count combo, thirty bullet
// rows with their x, y and delay fields and step buttons, and the picture of the pattern. Every
// change is written back into the gun record at once, the gun file is saved and the button slots
// that hold the gun are brought up to date.
//
// The rows are built once, from the row skin "gunbullet.xml", a few per turn of the event loop
// soon after start-up (BuildRowsInBackground), or at once when a gun is loaded first; switching
// guns only changes their texts and which of them are shown.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <array>
#include <functional>

class QVBoxLayout;

#include "guns/gun_editing.h"
#include "platform/window_handle.h"
#include "ui/control.h"
#include "ui/notify.h"

namespace pl {

class RecordStore;
class GunPatternView;
namespace ui {
class PaintManager;
}

// What the editor's host does for it. Left empty, the editor saves with the store and posts
// message 1127 to its window itself.
struct GunEditorHooks {
    std::function<bool()> saveGuns;       // writes gun.bin
    std::function<void()> buttonsChanged; // the current profile's slots changed (1127)
    bool showsName = true;                // false: edit_gun_name's text is the host's (the library's)
};

class CGunEditor : public QObject {
  public:
    // Names of the containers of the gun page skin the editor fills.
    // Names of the gun page's containers the editor fills: the rows (column heads from
    // "gunbulletheader.xml" above a scrolling list of "gunbullet.xml" rows) and the picture.
    static constexpr const char* kRowsContainer = "gun_bullets_box";
    static constexpr const char* kPatternContainer = "gun_pattern_box";

    using Hooks = GunEditorHooks;
    // store: the record lists and files; window: where message 1127 goes when the current
    // profile uses an edited gun.
    CGunEditor(RecordStore& store, const PlWindowHandle* window, Hooks hooks = Hooks());
    ~CGunEditor() override;

    // Looks up the controls after the page's skin is built and fills zidan_combo with its 30
    // items; the rows follow (see above).
    void Init(ui::PaintManager* pm);

    // The editor operations the library uses.
    void ClearEditor();
    void LoadGun(int index);
    void ShowRows();
    void WriteBack();

    // The record the editor works on (locked ones included), its gun index, and whether the
    // user may change it (a record that is not locked).
    GunData* CurrentRecord() const { return state_.Record(); }
    int CurrentIndex() const { return index_; }
    bool CanEdit() const { return state_.Editable(); }
    const GunEditState& State() const { return state_; }

    // Notifications of the page; each returns true when the sender is one of the editor's own
    // controls (and the notification is then handled).
    bool OnClick(ui::TNotify& msg);
    bool OnItemSelect(ui::TNotify& msg);
    bool OnKillFocus(ui::TNotify& msg);
    bool OnTextChanged(ui::TNotify& msg);
    bool OnSetFocus(ui::TNotify& msg);

    // The controls, for the page and tests (rows exist once EnsureRows ran).
    ui::Control NameEdit() const { return nameEdit_; }
    ui::Control CountCombo() const { return countCombo_; }
    ui::Control Row(int n) const;                 // "ver_zidan_num_%d", n = 1..30
    ui::Control Edit(int n, BulletField f) const; // "edit_zidan_*_%d"
    ui::Control StepButton(int n, BulletField f, bool up) const;
    GunPatternView* Pattern() const { return pattern_; }
    // Builds the rows not built yet.
    void EnsureRows();
    // Builds them a few per turn of the event loop from now on (once the page's skin exists).
    void BuildRowsInBackground();
    bool RowsBuilt() const { return builtRows_ >= kMaxGunBullets; }
    int BuiltRows() const { return builtRows_; }
    // Builds the next count rows (what one turn of the event loop does after start-up).
    void BuildRows(int count) {
        for (int i = 0; i < count && !RowsBuilt(); ++i)
            BuildRow(builtRows_ + 1);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct RowControls {
        ui::Control row;
        std::array<ui::Control, 3> edit;  // x, y, delay
        std::array<ui::Control, 3> minus; // the button that subtracts 1
        std::array<ui::Control, 3> plus;  // the button that adds 1
    };

    void EnsureContent();
    void PrepareRowArea();
    void ScheduleRows(int delayMs);
    void BuildRow(int n);
    void ShowAll(); // every row's texts, the rows shown, the combo, the name, the picture
    void ShowValue(int row, BulletField f);
    void ShowLockedLook();
    void UpdatePattern();
    void SelectBullet(int row);
    void Step(const StepButtonName& step);
    void CommitField(int row, BulletField f);
    void LimitText(int row, BulletField f);
    QString ControlText(const ui::Control& c) const;

    RecordStore& store_;
    const PlWindowHandle* window_;
    Hooks hooks_;
    ui::PaintManager* pm_ = nullptr;
    GunEditState state_;
    int index_ = -1;         // gun index of the current record, -1 when none
    int selectedBullet_ = 0; // the bullet marked in the picture (1..30), 0 when none

    ui::Control nameEdit_, countCombo_, rowsBox_, patternBox_;
    std::array<RowControls, kMaxGunBullets> rows_{};
    std::array<bool, kMaxGunBullets> rowShown_{};
    int builtRows_ = 0;
    bool backgroundStarted_ = false;
    QPointer<QWidget> content_; // the rows' list, owned here until the page's area takes it
    QVBoxLayout* rowsLayout_ = nullptr;
    GunPatternView* pattern_ = nullptr;
    QString lockedText_;
};

} // namespace pl

/*
 * Shows the current profile in the controls of a skin and stores the user's edits back into it.
 * Built() looks up the controls and registers the names of those that take input in targets_, each
 * with a Kind and an index. Notifications carry a sender name; TargetOf() turns it into that pair
 * and the handler writes the matching field. ShowProfile() is the opposite direction, from fields
 * to controls. The profile pointer is never kept between calls: each use asks profile_ again, so
 * after a switch of profile the page needs just another ShowProfile().
 */
#include "settings/performance_page.h"

#include "settings/colors.h"
#include "settings/page_rules.h"
#include "settings/pointer_apply.h"
#include "settings/select_color_window.h"
#include "settings/sensor_tables.h"
#include "storage/profile_record.h"
#include "ui/window.h"

namespace pl {
namespace {

// The pattern must hold exactly one %d, because it is used as a printf format: "prate_%d_option"
// with 1 gives "prate_1_option".
QString Numbered(const char* pattern, int n) {
    return QString::asprintf(pattern, n);
}

QString Ms(int ms) {
    return QStringLiteral("%1 ms").arg(ms);
}

} // namespace

// The config is held by reference and must outlive the page. The handlers can be registered before
// the skin exists: until Built() has run targets_ is empty, so TargetOf() finds nothing and no
// edit is stored.
CPerformancePage::CPerformancePage(std::function<ProfileData*()> profile, const Config& config,
                                   bool buildOnFirstShow)
    : ui::Page(QStringLiteral("PerformancePage")), profile_(std::move(profile)), config_(config),
      buildOnFirstShow_(buildOnFirstShow),
      skin_(QStringLiteral("performance_page"), QStringLiteral("performance.xml")) {
    On(ui::notify::kClick, [this](ui::TNotify& n) { OnClick(n); });
    On(ui::notify::kSelectChanged, [this](ui::TNotify& n) { OnSelectChanged(n); });
    On(ui::notify::kValueChanged, [this](ui::TNotify& n) { OnValueChanged(n); });
    On(ui::notify::kMoveValueChanged, [this](ui::TNotify& n) { OnMoveValueChanged(n); });
    On(ui::notify::kCheckClick, [this](ui::TNotify& n) { OnCheckClick(n); });
    On(ui::notify::kItemSelect, [this](ui::TNotify& n) { OnItemSelect(n); });
}

void CPerformancePage::Init() {
    // Loaded on first show, or a moment after start-up when the program is idle.
    skin_.Attach(
        pm_, buildOnFirstShow_, [this] { Built(); }, 250);
}

bool CPerformancePage::EnsureBuilt() {
    return skin_.Build();
}

// Two kinds of lookup are used here. The local find also registers the name in targets_, which
// makes the control's notifications reach a handler branch; plain skin_.Find() is for rows, groups
// and labels, which are written to but never listened to. A new input control needs the first kind
// and its own Kind.
void CPerformancePage::Built() {
    auto find = [this](const QString& name, Kind kind, int index = 0) {
        targets_.insert(name, Target{kind, index});
        return skin_.Find(name);
    };
    for (int i = 0; i < kRates; ++i)
        rates_[i] = find(Numbered("prate_%d_option", i + 1), Kind::RateOption, i);
    // Skin names count from 1 and indexes from 0, so mouse_dpi_btn_3 is registered with index 2,
    // the value that dpiStage holds for it.
    for (int i = 0; i < kStages; ++i) {
        StageRow& r = stages_[i];
        r.row = skin_.Find(Numbered("dpi_setting_ver_%d", i + 1));
        r.option = find(Numbered("mouse_dpi_btn_%d", i + 1), Kind::StageOption, i);
        r.slider = find(Numbered("mouse_dpi%d_slider", i + 1), Kind::StageSlider, i);
        r.color = find(Numbered("mouse_dpi_color%d", i + 1), Kind::StageColor, i);
        r.value = skin_.Find(Numbered("mouse_dpi_value_%d", i + 1));
        r.left = skin_.Find(Numbered("label_dpi_left_%d", i + 1));
        r.right = skin_.Find(Numbered("label_dpi_right_%d", i + 1));
    }
    maxCombo_ = find(QStringLiteral("max_dpi_combo"), Kind::MaxStages);
    pointerSpeed_ = find(QStringLiteral("mouse_move_speed_slider"), Kind::PointerSpeed);
    scroll_ = find(QStringLiteral("scroll_speed_slider"), Kind::Scroll);
    doubleClick_ = find(QStringLiteral("double_click_speed_slider"), Kind::DoubleClick);
    enhance_ = find(QStringLiteral("enhance_pointer_checkbox"), Kind::Enhance);
    onePage_ = find(QStringLiteral("one_page_checkbox"), Kind::OnePage);
    liftGroup_ = skin_.Find(QStringLiteral("lift_of_distance_ver"));
    liftSlider_ = find(QStringLiteral("lift_of_distance_slider"), Kind::LiftOff);
    distanceCheck_ = find(QStringLiteral("distance_checkbox"), Kind::Distance);
    distanceSliderGroup_ = skin_.Find(QStringLiteral("distance_slider_ver"));
    keySlider_ = find(QStringLiteral("key_response_slider"), Kind::KeyResponse);
    keyLabel_ = skin_.Find(QStringLiteral("label_key_respsonse"));
    pointerSpeedValue_ = skin_.Find(QStringLiteral("mouse_move_speed_value"));
    scrollValue_ = skin_.Find(QStringLiteral("scroll_speed_value"));
    doubleClickValue_ = skin_.Find(QStringLiteral("double_click_speed_value"));
    liftValue_ = skin_.Find(QStringLiteral("lift_of_distance_value"));

    // The limits are set before ShowProfile() positions the sliders, so that the values are placed
    // on the sensor's own scale. ShowProfile() returns early unless skin_.IsBuilt() is already
    // true while this runs.
    SetDpiRanges();
    liftGroup_.SetVisible(config_.distanceFeature != 0);
    liftSlider_.SetRange(config_.distanceMin, config_.distanceMax);
    ShowProfile();
}

// Null for a name that was not registered. The pointer refers to an entry inside the hash and
// would be invalidated by an insert; inserts happen in Built() alone, so handlers can use it for
// the length of a call.
const CPerformancePage::Target* CPerformancePage::TargetOf(const QString& sender) const {
    auto it = targets_.constFind(sender);
    return it == targets_.constEnd() ? nullptr : &it.value();
}

// For sensor 3335 level 8 reads "800"; for an unlisted sensor it reads "8".
QString CPerformancePage::LevelText(int level) const {
    return QString::fromStdString(DpiLabel(config_.SensorId, level));
}

// For sensor 3335 each slider gets the range 1..160 with the end labels "100" and "16000".
void CPerformancePage::SetDpiRanges() {
    const DpiRangeInfo range = DpiRange(config_.SensorId);
    if (!range.known)
        return;
    const QString left = QString::fromStdString(range.leftText);
    const QString right = QString::fromStdString(range.rightText);
    for (StageRow& r : stages_) {
        r.left.SetText(left);
        r.right.SetText(right);
        r.slider.SetRange(range.lowest, range.highest);
    }
}

// With n = 3 rows 0 to 2 are visible and 3 to 7 hidden. A value of 0 or less hides them all, 8 or
// more shows them all.
void CPerformancePage::ShowStageRows(int n) {
    for (int i = 0; i < kStages; ++i)
        stages_[i].row.SetVisible(i < n);
}

// ShownDpiStage() has to return 0..7, since its result indexes stages_ directly.
void CPerformancePage::ShowStageOption(const ProfileData& p) {
    stages_[ShownDpiStage(p)].option.Select(true, false);
}

// The same holds here for ShownReportRate() and the range 0..3.
void CPerformancePage::ShowRateOption(const ProfileData& p) {
    rates_[ShownReportRate(p)].Select(true, false);
}

// Writes the readout beside a slider without touching the slider or the profile. Double-click
// speed is a level and is converted first: 5 gives 900 - 350, shown as "550 ms". Key response is
// shown as the number itself. DPI stages are absent because their labels belong to a row and are
// set by index.
void CPerformancePage::ShowSliderValue(Kind kind, int value) {
    switch (kind) {
    case Kind::PointerSpeed:
        pointerSpeedValue_.SetText(QString::number(value));
        break;
    case Kind::Scroll:
        scrollValue_.SetText(QString::number(value));
        break;
    case Kind::DoubleClick:
        doubleClickValue_.SetText(Ms(DoubleClickTimeOf(value)));
        break;
    case Kind::LiftOff:
        liftValue_.SetText(QString::number(value));
        break;
    case Kind::KeyResponse:
        keyLabel_.SetText(Ms(value));
        break;
    default:
        break;
    }
}

// Refreshes the whole page and is harmless to call early: without a profile or a built skin it
// returns at once, and Built() calls it again later.
void CPerformancePage::ShowProfile() {
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!p || !skin_.IsBuilt())
        return;
    const int count = ShownStageCount(*p);
    // Item 0 of the list stands for one stage, hence the minus one; OnItemSelect() adds it back.
    maxCombo_.SelectItem(count - 1, false, false);
    ShowStageRows(count);
    ShowRateOption(*p);
    ShowStageOption(*p);
    // All eight rows are filled, the hidden ones too, so that raising the stage count later needs
    // to show rows but not refill them.
    for (int i = 0; i < kStages; ++i) {
        StageRow& r = stages_[i];
        r.slider.SetValue(p->dpiLevel[i]);
        r.value.SetText(LevelText(p->dpiLevel[i]));
        const uint32_t color = ShownColor(p->dpiColor[i]);
        if (r.color.GetBkColor() != color)
            r.color.SetBkColor(color);
    }
    pointerSpeed_.SetValue(p->pointerSpeed);
    ShowSliderValue(Kind::PointerSpeed, p->pointerSpeed);
    scroll_.SetValue(p->scrollLines);
    ShowSliderValue(Kind::Scroll, p->scrollLines);
    doubleClick_.SetValue(p->doubleClickSpeed);
    ShowSliderValue(Kind::DoubleClick, p->doubleClickSpeed);
    enhance_.SetCheck(p->enhancePrecision != 0);
    onePage_.SetCheck(p->scrollByPage != 0);
    // The line count has no effect while the wheel scrolls by page, so its slider is disabled but
    // keeps its value. OnCheckClick() applies the same rule when the box is clicked.
    scroll_.SetEnabled(p->scrollByPage == 0);
    liftSlider_.SetValue(p->liftOffLevel);
    ShowSliderValue(Kind::LiftOff, p->liftOffLevel);
    distanceCheck_.SetCheck(p->liftOffSwitch != 0);
    distanceSliderGroup_.SetVisible(p->liftOffSwitch != 0);
    keySlider_.SetValue(p->keyResponse);
    ShowSliderValue(Kind::KeyResponse, p->keyResponse);
}

// Touches just the stage and rate options. Sliders are left alone, so one that is being dragged
// does not jump.
void CPerformancePage::ShowDeviceChange() {
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!p || !skin_.IsBuilt())
        return;
    ShowStageOption(*p);
    ShowRateOption(*p);
}

// The index of an option is already the number to store, so no conversion is needed. Senders of
// another kind fall through both tests and change nothing.
void CPerformancePage::OnSelectChanged(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!t || !p)
        return;
    if (t->kind == Kind::RateOption)
        p->reportRate = t->index;
    else if (t->kind == Kind::StageOption)
        p->dpiStage = t->index;
}

// Common end of both slider notifications; released tells the final position from one passed
// during a drag. The index of t is used for stages_ and dpiLevel, so t must come from TargetOf().
void CPerformancePage::StoreSlider(const Target& t, int value, bool released) {
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!p)
        return;
    switch (t.kind) {
    // DPI levels and key response are stored on every movement, whatever released says.
    case Kind::StageSlider:
        p->dpiLevel[t.index] = value;
        stages_[t.index].value.SetText(LevelText(value));
        return;
    case Kind::KeyResponse:
        // The field is one byte, so a larger position wraps: 300 is stored as 44. The readout is
        // given the stored byte rather than the position, so that both agree.
        p->keyResponse = static_cast<uint8_t>(value & 0xFF);
        ShowSliderValue(t.kind, p->keyResponse);
        return;
    case Kind::PointerSpeed:
    case Kind::Scroll:
    case Kind::DoubleClick:
    case Kind::LiftOff:
        // These store on release only; while dragged their readout follows.
        ShowSliderValue(t.kind, value);
        if (!released)
            return;
        if (t.kind == Kind::PointerSpeed)
            p->pointerSpeed = value;
        else if (t.kind == Kind::Scroll)
            p->scrollLines = value;
        else if (t.kind == Kind::DoubleClick)
            p->doubleClickSpeed = value;
        else
            p->liftOffLevel = value;
        return;
    default:
        return;
    }
}

// The slider has come to rest; its position is in lParam.
void CPerformancePage::OnValueChanged(ui::TNotify& msg) {
    if (const Target* t = TargetOf(msg.sender))
        StoreSlider(*t, static_cast<int>(msg.lParam), true);
}

void CPerformancePage::OnMoveValueChanged(ui::TNotify& msg) {
    if (const Target* t = TargetOf(msg.sender))
        StoreSlider(*t, static_cast<int>(msg.lParam), false);
}

void CPerformancePage::OnCheckClick(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!t || !p)
        return;
    // Any non-zero state becomes exactly 1. That matters for liftOffSwitch, which
    // SendLiftOffSwitch() compares with 1.
    const int on = msg.wParam ? 1 : 0;
    if (t->kind == Kind::Enhance) {
        p->enhancePrecision = on;
    } else if (t->kind == Kind::OnePage) {
        p->scrollByPage = on;
        scroll_.SetEnabled(!on);
    } else if (t->kind == Kind::Distance) {
        p->liftOffSwitch = on;
        distanceSliderGroup_.SetVisible(on != 0);
    }
}

// Choosing item 2 asks for three stages. When SetDpiStageCount() declines, neither the rows nor
// the options change.
void CPerformancePage::OnItemSelect(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!t || !p || t->kind != Kind::MaxStages)
        return;
    const int s = static_cast<int>(msg.wParam);
    // Taken before the call because SetDpiStageCount() receives the profile to modify and may move
    // the current stage along with the count; the option then has to follow.
    const int stageBefore = p->dpiStage;
    if (!SetDpiStageCount(*p, s + 1))
        return;
    if (p->dpiStage != stageBefore)
        stages_[p->dpiStage].option.Select(true, false);
    ShowStageRows(s + 1);
}

void CPerformancePage::OnClick(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    if (t && t->kind == Kind::StageColor)
        PickStageColor(t->index);
}

// Opens the colour dialog for one stage; on anything but OK the profile and the button keep their
// colour.
void CPerformancePage::PickStageColor(int stage) {
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!p || !pm_)
        return;
    // The dialog works on 0xAARRGGBB while the upload reads dpiColor with red in the lowest byte,
    // so the value passes through ShownColor() on the way out and StoredColor() on the way back.
    uint32_t argb = ShownColor(p->dpiColor[stage]);
    const int result = WithCover([&] { return CSelectColorWnd::Pick(pm_->Window(), argb) ? 1 : 0; });
    if (result != 1)
        return;
    // The modal dialog runs a message loop, during which the current profile may have changed or
    // gone. The old pointer must not be used after it; the colour goes to the profile that is
    // current now.
    if ((p = profile_()) == nullptr)
        return;
    p->dpiColor[stage] = StoredColor(argb);
    // Read back from the stored value, so the button shows what ShowProfile() would show.
    stages_[stage].color.SetBkColor(ShownColor(p->dpiColor[stage]));
}

} // namespace pl

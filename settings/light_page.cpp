/*
 * Shows the lighting settings of a profile and writes the user's edits straight back into it.
 * Built looks up the controls once the skin is loaded and records, by control name, what each
 * editable one stands for; the notification handlers look the sender up there and change the
 * matching profile field. The profile is fetched through profile_ for each event, not kept, and
 * may be null. Colours pass between the stored and the control byte order through StoredColor and
 * ShownColor. ShowProfile goes the other way, from profile to controls, and does nothing until the
 * skin is built.
 */
#include "settings/light_page.h"

#include "settings/colors.h"
#include "settings/select_color_window.h"
#include "storage/profile_record.h"
#include "ui/window.h"

namespace pl {
namespace {

QString Numbered(const char* pattern, int n) {
    return QString::asprintf(pattern, n);
}

// The stored colour with one component (at bit shift 0 red, 8 green, 16 blue) replaced.
uint32_t WithComponent(uint32_t bbggrr, int shift, int value) {
    // Clears the eight bits at shift, and the top byte, then puts value there, so value must be
    // 0..255 or it spills into the next component. 0x00112233 with shift 8 and value 0x80 becomes
    // 0x00118033.
    return (bbggrr & ~(0xFFu << shift) & 0x00FFFFFFu) | (uint32_t(value) << shift);
}

} // namespace

// Only registers the handlers; no control exists until Built has run, so targets_ is empty and
// TargetOf finds nothing before then.
CLightPage::CLightPage(std::function<ProfileData*()> profile, bool buildOnFirstShow)
    : ui::Page(QStringLiteral("LightPage")), profile_(std::move(profile)),
      buildOnFirstShow_(buildOnFirstShow), skin_(QStringLiteral("light_page"), QStringLiteral("light.xml")) {
    On(ui::notify::kClick, [this](ui::TNotify& n) { OnClick(n); });
    On(ui::notify::kSelectChanged, [this](ui::TNotify& n) { OnSelectChanged(n); });
    On(ui::notify::kValueChanged, [this](ui::TNotify& n) { OnValueChanged(n); });
    On(ui::notify::kMoveValueChanged, [this](ui::TNotify& n) { OnMoveValueChanged(n); });
    On(ui::notify::kColorChanged, [this](ui::TNotify& n) { OnColorChanged(n); });
    On(ui::notify::kColorChangedButtonUp, [this](ui::TNotify& n) { OnColorChangedButtonUp(n); });
    On(ui::notify::kTextChanged, [this](ui::TNotify& n) { OnTextChanged(n); });
}

// Built may run inside this call: Attach loads the skin at once when buildOnFirstShow_ is false or
// the container is already visible.
void CLightPage::Init() {
    // Loaded on first show, or a moment after start-up when the program is idle.
    skin_.Attach(
        pm_, buildOnFirstShow_, [this] { Built(); }, 320);
}

bool CLightPage::EnsureBuilt() {
    return skin_.Build();
}

void CLightPage::Built() {
    // Looks a control up and registers its name for the handlers. Controls fetched with skin_.Find
    // directly are not registered, so TargetOf returns null for them.
    auto find = [this](const QString& name, Kind kind, int index = 0) {
        targets_.insert(name, Target{kind, index});
        return skin_.Find(name);
    };
    // Names count from 1, indexes from 0: light_mode_option_1 gets index 0, which is also the
    // value stored as the light mode.
    for (int i = 0; i < kEffects; ++i)
        effects_[i] = find(Numbered("light_mode_option_%d", i + 1), Kind::Effect, i);
    for (int i = 0; i < kColorModes; ++i)
        modes_[i] = find(Numbered("option_color_mode_%d", i + 1), Kind::ColorMode, i);
    for (int i = 0; i < kCycleColors; ++i)
        cycle_[i] = find(Numbered("btn_cycle_color_%d", i + 1), Kind::CycleColor, i);
    brightnessGroup_ = skin_.Find(QStringLiteral("brightness_ver"));
    breathingGroup_ = skin_.Find(QStringLiteral("breathing_ver"));
    colorGroup_ = skin_.Find(QStringLiteral("color_ver"));
    lengthGroup_ = skin_.Find(QStringLiteral("length_ver"));
    noSettings_ = skin_.Find(QStringLiteral("light_no_settings_label"));
    noColor_ = skin_.Find(QStringLiteral("light_no_color_label"));
    brightness_ = find(QStringLiteral("brightness_slider"), Kind::Brightness);
    speed_ = find(QStringLiteral("frequency_slider"), Kind::Speed);
    length_ = find(QStringLiteral("length_slider"), Kind::Length);
    brightnessValue_ = skin_.Find(QStringLiteral("brightness_value"));
    speedValue_ = skin_.Find(QStringLiteral("frequency_value"));
    lengthValue_ = skin_.Find(QStringLiteral("length_value"));
    // Not registered in targets_: the two palette handlers compare the sender with its name
    // instead.
    palette_ = skin_.Find(QStringLiteral("select_color_Pallet"));
    current_ = skin_.Find(QStringLiteral("current_color_control"));
    // For the edits the index is the bit shift that WithComponent takes: red 0, green 8, blue 16.
    rEdit_ = find(QStringLiteral("r_edit"), Kind::Edit, 0);
    gEdit_ = find(QStringLiteral("g_edit"), Kind::Edit, 8);
    bEdit_ = find(QStringLiteral("b_edit"), Kind::Edit, 16);
    fixColor_ = find(QStringLiteral("btn_fix_color"), Kind::FixColor);
    // Earlier ShowProfile calls returned without effect, so the current values are filled in now.
    // PageSkin already counts as built when it calls this method.
    ShowProfile();
}

// The pointer leads into targets_ and stays valid because entries are inserted only in Built.
const CLightPage::Target* CLightPage::TargetOf(const QString& sender) const {
    auto it = targets_.constFind(sender);
    return it == targets_.constEnd() ? nullptr : &it.value();
}

void CLightPage::SetColorEdits(uint32_t bbggrr) {
    rEdit_.SetText(QString::number(bbggrr & 0xFF));
    gEdit_.SetText(QString::number((bbggrr >> 8) & 0xFF));
    bEdit_.SetText(QString::number((bbggrr >> 16) & 0xFF));
}

void CLightPage::ShowModeGroups(int lightMode) {
    const LightGroups g = LightGroupsOf(lightMode);
    lengthGroup_.SetVisible(false);
    brightnessGroup_.SetVisible(g.brightness);
    breathingGroup_.SetVisible(g.breathing);
    colorGroup_.SetVisible(g.color);
    lengthGroup_.SetVisible(g.length);
    // Colour does not count as a setting here, as it has its own label. Mode 0 shows both labels,
    // mode 3 only the colour one.
    noSettings_.SetVisible(!g.brightness && !g.breathing && !g.length);
    noColor_.SetVisible(!g.color);
}

// Other kinds are ignored, which lets OnMoveValueChanged pass on the kind of any registered
// sender.
void CLightPage::ShowSliderValue(Kind kind, int value) {
    if (kind == Kind::Brightness)
        brightnessValue_.SetText(QString::number(value));
    else if (kind == Kind::Speed)
        speedValue_.SetText(QString::number(value));
    else if (kind == Kind::Length)
        lengthValue_.SetText(QString::number(value));
}

// Pass edits as false when the change came from an edit, so that the text being typed is not
// rewritten.
void CLightPage::ShowLightColor(uint32_t bbggrr, bool edits) {
    const uint32_t argb = ShownColor(bbggrr);
    current_.SetBkColor(argb);
    palette_.SetSelectColor(argb);
    if (fixColor_.GetBkColor() != argb)
        fixColor_.SetBkColor(argb);
    if (edits)
        SetColorEdits(bbggrr);
}

void CLightPage::ShowProfile() {
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!p || !skin_.IsBuilt())
        return;
    // The clamped mode is what keeps the index into effects_ within its twelve elements; the same
    // holds for modes_ below.
    const int mode = ShownLightMode(*p);
    effects_[mode].Select(true, false);
    brightness_.SetValue(p->lightBrightness);
    ShowSliderValue(Kind::Brightness, p->lightBrightness);
    speed_.SetValue(p->lightSpeed);
    ShowSliderValue(Kind::Speed, p->lightSpeed);
    length_.SetValue(p->lightLength);
    ShowSliderValue(Kind::Length, p->lightLength);
    ShowLightColor(p->lightColor, true);
    modes_[ShownLightColorMode(*p)].Select(true, false);
    for (int i = 0; i < kCycleColors; ++i) {
        const uint32_t argb = ShownColor(p->cycleColor[i]);
        if (cycle_[i].GetBkColor() != argb)
            cycle_[i].SetBkColor(argb);
    }
    ShowModeGroups(mode);
}

// The index goes into the profile as it is. Only a new effect changes which groups are visible; a
// new colour mode does not.
void CLightPage::OnSelectChanged(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!t || !p)
        return;
    if (t->kind == Kind::Effect) {
        p->lightMode = t->index;
        ShowModeGroups(t->index);
    } else if (t->kind == Kind::ColorMode) {
        p->lightColorMode = t->index;
    }
}

// Stores the value from lParam in the field of the slider that sent it, then updates its readout.
// Senders of other kinds leave before the readout.
void CLightPage::OnValueChanged(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!t || !p)
        return;
    const int v = static_cast<int>(msg.lParam);
    if (t->kind == Kind::Brightness)
        p->lightBrightness = v;
    else if (t->kind == Kind::Speed)
        p->lightSpeed = v;
    else if (t->kind == Kind::Length)
        p->lightLength = v;
    else
        return;
    ShowSliderValue(t->kind, v);
}

void CLightPage::OnMoveValueChanged(ui::TNotify& msg) {
    // The sliders store on release; while dragged only their readouts follow.
    if (const Target* t = TargetOf(msg.sender))
        ShowSliderValue(t->kind, static_cast<int>(msg.lParam));
}

void CLightPage::OnColorChanged(ui::TNotify& msg) {
    if (msg.sender != palette_.Name())
        return;
    // Dragging previews the colour; the profile keeps its colour until the palette is released.
    const uint32_t argb = palette_.GetSelectColor() | 0xFF000000u;
    // Only the swatch and the edits follow the drag; the fixed-colour button waits for
    // OnColorChangedButtonUp.
    current_.SetBkColor(argb);
    SetColorEdits(StoredColor(argb));
}

void CLightPage::OnColorChangedButtonUp(ui::TNotify& msg) {
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!p || msg.sender != palette_.Name())
        return;
    // StoredColor drops the palette's alpha and ShownColor puts back an opaque one, so the
    // controls show exactly what the profile now holds.
    p->lightColor = StoredColor(palette_.GetSelectColor());
    const uint32_t argb = ShownColor(p->lightColor);
    current_.SetBkColor(argb);
    fixColor_.SetBkColor(argb);
    SetColorEdits(p->lightColor);
}

void CLightPage::OnTextChanged(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!t || !p || t->kind != Kind::Edit)
        return;
    // One handler serves all three edits, so the control is taken from the message and its
    // component from the target.
    ui::Control edit(msg.control.data());
    bool clamped = false;
    const int v = ColorComponentOfText(edit.GetText(), &clamped);
    // The text is rewritten only when the value had to be clamped; other input stays as typed.
    if (clamped)
        edit.SetText(QString::number(v));
    // The other two components come from the profile, not from the other edits.
    p->lightColor = WithComponent(p->lightColor, t->index, v);
    ShowLightColor(p->lightColor, false);
}

// Lets the user pick a colour, starting from bbggrr. It is overwritten only when the window
// reports a choice; otherwise it keeps its value and the result is false.
bool CLightPage::PickColor(uint32_t& bbggrr) {
    if (!pm_)
        return false;
    uint32_t argb = ShownColor(bbggrr);
    // WithCover gets an int from the callback, so the choice is passed through it as 1 or 0.
    const int result = WithCover([&] { return CSelectColorWnd::Pick(pm_->Window(), argb) ? 1 : 0; });
    if (result != 1)
        return false;
    bbggrr = StoredColor(argb);
    return true;
}

void CLightPage::OnClick(ui::TNotify& msg) {
    const Target* t = TargetOf(msg.sender);
    ProfileData* p = profile_ ? profile_() : nullptr;
    if (!t || !p)
        return;
    if (t->kind == Kind::FixColor) {
        uint32_t c = p->lightColor;
        // The profile is fetched again because the current one may have changed or gone while the
        // window was open. The colour is held in a local copy until then, and goes to the profile
        // that is current afterwards.
        if (!PickColor(c) || (p = profile_()) == nullptr)
            return;
        p->lightColor = c;
        // The palette, its swatch and the edits show the picked colour too, so that the next
        // edit of one component starts from what the profile holds.
        ShowLightColor(c, true);
    } else if (t->kind == Kind::CycleColor) {
        uint32_t c = p->cycleColor[t->index];
        if (!PickColor(c) || (p = profile_()) == nullptr)
            return;
        p->cycleColor[t->index] = c;
        // Only the button needs repainting: a cycle colour is not shown in the palette or the
        // edits.
        cycle_[t->index].SetBkColor(ShownColor(c));
    }
}

} // namespace pl

#pragma once
// CLightPage: the lighting effect of the current profile with its brightness, speed and length,
// the single colour, the colour mode and the eight cycle colours. Only the groups of settings
// the chosen effect uses are shown. Edits change the profile in memory; the next upload writes
// them.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

#include "settings/page_rules.h"
#include "settings/page_skin.h"
#include "ui/control.h"
#include "ui/page.h"

namespace pl {

struct ProfileData;

class CLightPage : public ui::Page {
  public:
    static constexpr int kEffects = 12;
    static constexpr int kCycleColors = 8;
    static constexpr int kColorModes = 2;

    explicit CLightPage(std::function<ProfileData*()> profile, bool buildOnFirstShow = true);

    void Init() override;
    void ShowProfile() override;
    void ShowModeGroups(int lightMode);
    // Writes red, green and blue of a stored colour (0x00BBGGRR) into the three edits.
    void SetColorEdits(uint32_t bbggrr);
    bool EnsureBuilt();
    bool IsBuilt() const { return skin_.IsBuilt(); }
    ui::Control Find(const QString& name) const { return skin_.Find(name); }

  private:
    enum class Kind { Effect, ColorMode, Brightness, Speed, Length, Edit, FixColor, CycleColor };
    struct Target {
        Kind kind;
        int index = 0; // effect / mode / cycle colour number - 1; for edits the component's shift
    };

    void Built();
    const Target* TargetOf(const QString& sender) const;
    void OnClick(ui::TNotify& msg);
    void OnSelectChanged(ui::TNotify& msg);
    void OnValueChanged(ui::TNotify& msg);
    void OnMoveValueChanged(ui::TNotify& msg);
    void OnColorChanged(ui::TNotify& msg);
    void OnColorChangedButtonUp(ui::TNotify& msg);
    void OnTextChanged(ui::TNotify& msg);
    // The single colour in the palette, the swatch beside it, the edits and the fixed-colour button.
    void ShowLightColor(uint32_t bbggrr, bool edits);
    void ShowSliderValue(Kind kind, int value);
    bool PickColor(uint32_t& bbggrr);

    std::function<ProfileData*()> profile_;
    bool buildOnFirstShow_;
    PageSkin skin_;
    QHash<QString, Target> targets_;
    ui::Control effects_[kEffects];
    ui::Control modes_[kColorModes];
    ui::Control cycle_[kCycleColors];
    ui::Control brightnessGroup_, breathingGroup_, colorGroup_, lengthGroup_, noSettings_, noColor_;
    ui::Control brightness_, speed_, length_, brightnessValue_, speedValue_, lengthValue_;
    ui::Control palette_, current_, rEdit_, gEdit_, bEdit_, fixColor_;
};

} // namespace pl

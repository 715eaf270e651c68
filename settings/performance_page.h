#pragma once
// CPerformancePage: the DPI stages (level, colour, how many are in use, the current one), the
// report rate, lift-off distance, key response and the five pointer settings of the current
// profile. Edits change the profile in memory; the next upload writes them.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <functional>

#include "config/config.h"
#include "settings/page_skin.h"
#include "ui/control.h"
#include "ui/page.h"

namespace pl {

struct ProfileData;

class CPerformancePage : public ui::Page {
  public:
    static constexpr int kStages = 8;
    static constexpr int kRates = 4;

    // profile: the current profile (may be null: nothing is shown or changed). With
    // buildOnFirstShow the skin is loaded when the page is first shown.
    CPerformancePage(std::function<ProfileData*()> profile, const Config& config,
                     bool buildOnFirstShow = true);

    void Init() override;
    void ShowProfile() override;
    void ShowStageRows(int n);
    void SetDpiRanges();
    // The mouse switched its DPI stage or report rate itself: the options follow the profile.
    void ShowDeviceChange();
    // Loads the skin now if it was waiting for the first show; false when it cannot be loaded.
    bool EnsureBuilt();
    bool IsBuilt() const { return skin_.IsBuilt(); }
    ui::Control Find(const QString& name) const { return skin_.Find(name); }

  private:
    enum class Kind {
        RateOption,
        StageOption,
        StageSlider,
        StageColor,
        PointerSpeed,
        Scroll,
        DoubleClick,
        LiftOff,
        KeyResponse,
        Enhance,
        OnePage,
        Distance,
        MaxStages
    };
    struct Target {
        Kind kind;
        int index = 0;
    };
    struct StageRow {
        ui::Control row, option, slider, value, left, right, color;
    };

    void Built();
    const Target* TargetOf(const QString& sender) const;
    void OnClick(ui::TNotify& msg);
    void OnSelectChanged(ui::TNotify& msg);
    void OnValueChanged(ui::TNotify& msg);
    void OnMoveValueChanged(ui::TNotify& msg);
    void OnCheckClick(ui::TNotify& msg);
    void OnItemSelect(ui::TNotify& msg);
    void StoreSlider(const Target& t, int value, bool released);
    void PickStageColor(int stage);
    void ShowStageOption(const ProfileData& p);
    void ShowRateOption(const ProfileData& p);
    void ShowSliderValue(Kind kind, int value);
    QString LevelText(int level) const;

    std::function<ProfileData*()> profile_;
    const Config& config_;
    bool buildOnFirstShow_;
    PageSkin skin_;
    QHash<QString, Target> targets_;
    StageRow stages_[kStages];
    ui::Control rates_[kRates];
    ui::Control maxCombo_, pointerSpeed_, scroll_, doubleClick_, enhance_, onePage_;
    ui::Control liftGroup_, liftSlider_, distanceCheck_, distanceSliderGroup_, keySlider_, keyLabel_;
    ui::Control pointerSpeedValue_, scrollValue_, doubleClickValue_, liftValue_;
};

} // namespace pl

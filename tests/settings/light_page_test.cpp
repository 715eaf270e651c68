// The lighting page in the real main window: the groups each effect shows, the sliders and
// colour mode, the colour edits, the palette, the picker, stored values outside their ranges.
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <cstring>

#include "settings/colors.h"
#include "tests/settings/pages_fixture.h"
#include "ui/color_palette.h"

namespace pl {
namespace {

// Clicks each effect and compares the visible groups with a table. Stored modes count from 0 and
// the control names from 1, so mode 6 is light_mode_option_7.
TEST_F(PagesTest, EachEffectShowsItsGroups) {
    Start();
    ShowLight();
    struct Case {
        int mode;
        bool brightness, breathing, color, length;
    };
    const Case cases[] = {
        {0, false, false, false, false}, {1, true, false, true, false},  {2, false, true, true, false},
        {3, true, true, false, false},   {4, true, true, false, false},  {5, true, false, true, false},
        {6, false, false, true, true},   {7, false, false, true, true},  {8, true, false, true, false},
        {9, true, true, true, false},    {10, true, true, false, false}, {11, true, false, false, false},
    };
    for (const Case& c : cases) {
        Click(C(Numbered("light_mode_option_%d", c.mode + 1)));
        EXPECT_EQ(P().lightMode, c.mode);
        EXPECT_EQ(Shown("brightness_ver"), c.brightness) << c.mode;
        EXPECT_EQ(Shown("breathing_ver"), c.breathing) << c.mode;
        EXPECT_EQ(Shown("color_ver"), c.color) << c.mode;
        EXPECT_EQ(Shown("length_ver"), c.length) << c.mode;
        // Colour is left out of the condition because in the table it never comes without one of
        // the other three; only mode 0 shows the label.
        EXPECT_EQ(Shown("light_no_settings_label"), !c.brightness && !c.breathing && !c.length) << c.mode;
    }
}

TEST_F(PagesTest, SlidersAndColourModeWriteTheirFields) {
    Start();
    ShowLight();
    Click(C("light_mode_option_10")); // brightness and speed
    SetByDrag(Slider("brightness_slider"), 128);
    EXPECT_EQ(P().lightBrightness, 128);
    // DragExactly leaves the handle held, so the label can be seen at 1 while the profile still
    // has 3. SetByDrag would release at once and hide the difference.
    DragExactly(Slider("frequency_slider"), 1);
    EXPECT_EQ(P().lightSpeed, 3) << "stored on release only";
    EXPECT_EQ(C("frequency_value").ShownText(), QStringLiteral("1"));
    ReleaseSlider(Slider("frequency_slider"));
    EXPECT_EQ(P().lightSpeed, 1);
    // This effect is mode 6, which shows the length group; the effect chosen before does not.
    Click(C("light_mode_option_7"));
    SetByDrag(Slider("length_slider"), 4);
    EXPECT_EQ(P().lightLength, 4);
    Click(C("option_color_mode_1"));
    EXPECT_EQ(P().lightColorMode, 0);
    Click(C("option_color_mode_2"));
    EXPECT_EQ(P().lightColorMode, 1);
}

TEST_F(PagesTest, ColourEditsLimitTheirComponent) {
    Start();
    ShowLight();
    P().lightColor = 0x00336699; // red 0x99, green 0x66, blue 0x33
    // The profile was changed directly, so the page has to load it before an edit replaces one of
    // the three components.
    Light().ShowProfile();
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown; // what the edit holds afterwards
        uint32_t color;
    };
    // The order matters: each case starts from the colour the one before it left. Only a number
    // outside 0 to 255 has its text replaced. "12x" stays as typed and counts as 12 (0x0C), from
    // the digits at its start.
    const Case cases[] = {
        {"g_edit", "300", "255", 0x0033FF99}, {"g_edit", "-5", "0", 0x00330099},
        {"g_edit", "abc", "abc", 0x00330099}, {"g_edit", "12x", "12x", 0x00330C99},
        {"r_edit", "7", "7", 0x00330C07},     {"b_edit", "256", "255", 0x00FF0C07},
    };
    for (const Case& c : cases) {
        auto* edit = C(c.edit).as<QLineEdit>();
        ClearAndType(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.edit << " " << c.typed;
        EXPECT_EQ(P().lightColor, c.color) << c.edit << " " << c.typed;
        EXPECT_EQ(C("select_color_Pallet").GetSelectColor(), ShownColor(c.color));
        EXPECT_EQ(C("current_color_control").GetBkColor(), ShownColor(c.color));
    }
}

TEST_F(PagesTest, PaletteStoresOnReleaseOnly) {
    Start();
    ShowLight();
    Click(C("light_mode_option_2"));
    auto* palette = C("select_color_Pallet").as<ui::ColorPalette>();
    ASSERT_TRUE(palette);
    const uint32_t before = P().lightColor;
    const QRect field = palette->FieldRect();
    Press(palette, field.center());
    MoveTo(palette, field.topLeft() + QPoint(field.width() / 4, field.height() / 4));
    const uint32_t dragged = palette->GetSelectColor();
    // Without a colour that differs from the stored one, the next check would pass even if
    // dragging did store.
    ASSERT_NE(StoredColor(dragged), before);
    EXPECT_EQ(P().lightColor, before);
    // During the drag the preview and the edits follow the palette, while btn_fix_color stays with
    // the profile's colour.
    EXPECT_EQ(C("current_color_control").GetBkColor(), dragged | 0xFF000000u);
    EXPECT_EQ(C("r_edit").GetText(), QString::number((dragged >> 16) & 0xFF));
    EXPECT_EQ(C("btn_fix_color").GetBkColor(), ShownColor(before));
    Release(palette, field.topLeft() + QPoint(field.width() / 4, field.height() / 4));
    EXPECT_EQ(P().lightColor, StoredColor(palette->GetSelectColor()));
    EXPECT_EQ(C("btn_fix_color").GetBkColor(), ShownColor(P().lightColor));
}

TEST_F(PagesTest, ColoursThroughThePicker) {
    Start();
    ShowLight();
    Click(C("light_mode_option_2"));
    struct Case {
        const char* button;
        uint32_t ProfileData::*single; // null: cycle colour 4
    };
    const Case cases[] = {{"btn_fix_color", &ProfileData::lightColor}, {"btn_cycle_color_4", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Reads the profile again on each call, so the same lambda gives the value before and
        // after the modal.
        auto stored = [&] { return c.single ? P().*c.single : P().cycleColor[3]; };
        const uint32_t before = stored();
        bool covered = false;
        // Has to be set up before the click, because the modal opens and is answered within it.
        // The blue edit is changed first, so that leaving by exit_btn has something to drop.
        auto cancelled = AnswerNextModal(QStringLiteral("exit_btn"), [&](QWidget* modal) {
            covered = C("disable_window_ver").IsVisible();
            ClearAndType(modal->findChild<QLineEdit*>(QStringLiteral("b_edit")), QStringLiteral("1"));
        });
        Click(C(c.button));
        ASSERT_TRUE(*cancelled);
        EXPECT_TRUE(covered);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(C(c.button).GetBkColor(), ShownColor(before));

        auto confirmed = AnswerPicker(0, 128, 64);
        Click(C(c.button));
        ASSERT_TRUE(*confirmed);
        // Stored colours keep red in the lowest byte; shown ones keep blue there, under an opaque
        // 0xFF. So 0, 128, 64 is 0x00408000 in the profile and 0xFF008040 on the button.
        EXPECT_EQ(stored(), 0x00408000u);
        EXPECT_EQ(C(c.button).GetBkColor(), 0xFF008040u);
        EXPECT_FALSE(C("disable_window_ver").IsVisible());
    }
    // The single colour's edits now start from what the profile holds.
    EXPECT_EQ(C("g_edit").GetText(), QStringLiteral("128"));
}

TEST_F(PagesTest, StoredLightingOutsideItsRangesShowsTheNearest) {
    Start();
    ShowLight();
    struct Case {
        int mode, colorMode;
        const char* effectShown;
        const char* colorModeShown;
    };
    // Modes above 11 select the last effect and negative ones the first. Colour modes are limited
    // to 0 and 1 in the same way, so 5 selects the second option and -2 the first.
    const Case cases[] = {
        {12, 1, "light_mode_option_12", "option_color_mode_2"},
        {-1, 5, "light_mode_option_1", "option_color_mode_2"},
        {40, -2, "light_mode_option_12", "option_color_mode_1"},
    };
    for (const Case& c : cases) {
        P().lightMode = c.mode;
        P().lightColorMode = c.colorMode;
        // The copy is taken after the odd values are set: the limits apply to what is shown, and
        // the whole record must keep its bytes.
        const ProfileData before = P();
        wnd->profiles().RefreshPages();
        EXPECT_TRUE(C(c.effectShown).IsSelected()) << c.mode;
        EXPECT_TRUE(C(c.colorModeShown).IsSelected()) << c.colorMode;
        EXPECT_EQ(std::memcmp(&before, &P(), sizeof before), 0) << "showing changed the profile";
    }
    // The groups of the effect shown.
    EXPECT_TRUE(Shown("brightness_ver"));
    // The last case stores 40, shown as mode 11, which has brightness but no colour. The groups
    // must come from the shown mode, since LightGroupsOf gives none for a mode past the end.
    EXPECT_FALSE(Shown("color_ver"));
}

} // namespace
} // namespace pl

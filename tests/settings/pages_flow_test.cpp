// Both pages together: they follow profile switches, and what is set on them reaches the
// virtual mouse with Apply.
#include <QtWidgets/QLineEdit>

#include "settings/colors.h"
#include "settings/sensor_tables.h"
#include "tests/settings/pages_fixture.h"

namespace pl {
namespace {

// Adding a profile makes the new one current, so P() then refers to the second record. Its fields
// are written straight into the store without telling the pages; the combo picks further down make
// both pages read them.
TEST_F(PagesTest, BothPagesFollowProfileSwitches) {
    Start();
    ShowPerformance();
    ShowLight();
    Click(C("btn_add_profile"));
    ASSERT_EQ(wnd->store().profileList.size(), 2u);
    ASSERT_EQ(wnd->store().appState.currentIndex, 1);
    // The second profile differs in what both pages show.
    ProfileData& second = P();
    second.reportRate = 0;
    second.dpiStageCount = 4;
    second.dpiStage = 3;
    second.dpiLevel[3] = 44;
    second.dpiColor[0] = 0x00123456;
    second.keyResponse = 15;
    second.liftOffSwitch = 1;
    second.lightMode = 6;
    second.lightColor = 0x00010203;
    second.cycleColor[7] = 0x00ABCDEF;
    // Holds what a user would read off the two pages. It is filled from the widgets, not from the
    // profile, so a page that missed a switch is caught.
    struct View {
        int rate, stages, stage;
        QString level4, key;
        uint32_t color1;
        bool liftSlider;
        int effect;
        QString red;
        uint32_t cycle8;
        bool length;
    };
    // Control names count from 1 and profile fields from 0, hence the i - 1: a selected
    // prate_3_option reads as rate 2. The stage combo goes the other way, index 3 being 4 stages.
    auto shown = [&] {
        View s;
        for (int i = 1; i <= 4; ++i)
            if (C(QString::asprintf("prate_%d_option", i)).IsSelected())
                s.rate = i - 1;
        s.stages = C("max_dpi_combo").GetCurSel() + 1;
        for (int i = 1; i <= 8; ++i)
            if (C(QString::asprintf("mouse_dpi_btn_%d", i)).IsSelected())
                s.stage = i - 1;
        s.level4 = C("mouse_dpi_value_4").ShownText();
        s.key = C("label_key_respsonse").ShownText();
        s.color1 = C("mouse_dpi_color1").GetBkColor();
        s.liftSlider = C("distance_slider_ver").IsVisible();
        for (int i = 1; i <= 12; ++i)
            if (C(QString::asprintf("light_mode_option_%d", i)).IsSelected())
                s.effect = i - 1;
        s.red = C("r_edit").GetText();
        s.cycle8 = C("btn_cycle_color_8").GetBkColor();
        s.length = C("length_ver").IsVisible();
        return s;
    };
    const int sensor = wnd->config().SensorId;
    // A copy, not a reference: should a switch alter the stored record, the expectations still
    // hold the earlier values.
    const ProfileData first = *wnd->store().profileList[0];
    // The second round comes back to profile 0 after profile 1 was on display, so leftovers such
    // as a visible lift-off slider would show up.
    for (int round = 0; round < 2; ++round) {
        PickComboItem(C("profile_combo").widget(), 0);
        ASSERT_EQ(wnd->store().appState.currentIndex, 0);
        View a = shown();
        EXPECT_EQ(a.rate, first.reportRate);
        EXPECT_EQ(a.stages, first.dpiStageCount);
        EXPECT_EQ(a.stage, first.dpiStage);
        EXPECT_EQ(a.level4, QString::fromStdString(DpiText(sensor, first.dpiLevel[3])));
        EXPECT_EQ(a.key, QStringLiteral("%1 ms").arg(first.keyResponse));
        EXPECT_EQ(a.color1, ShownColor(first.dpiColor[0]));
        EXPECT_FALSE(a.liftSlider);
        EXPECT_EQ(a.effect, first.lightMode);
        EXPECT_EQ(a.red, QString::number(first.lightColor & 0xFF));
        EXPECT_EQ(a.cycle8, ShownColor(first.cycleColor[7]));
        EXPECT_FALSE(a.length);

        PickComboItem(C("profile_combo").widget(), 1);
        ASSERT_EQ(wnd->store().appState.currentIndex, 1);
        View b = shown();
        EXPECT_EQ(b.rate, 0);
        EXPECT_EQ(b.stages, 4);
        EXPECT_EQ(b.stage, 3);
        EXPECT_EQ(b.level4, QString::fromStdString(DpiText(sensor, 44)));
        EXPECT_EQ(b.key, QStringLiteral("15 ms"));
        // The profile keeps red in the low byte: 0x00123456 is red 0x56, green 0x34, blue 0x12.
        // The button holds opaque ARGB, so red and blue trade places and alpha becomes FF.
        EXPECT_EQ(b.color1, 0xFF563412u);
        EXPECT_TRUE(b.liftSlider);
        EXPECT_EQ(b.effect, 6);
        EXPECT_EQ(b.red, QStringLiteral("3"));
        EXPECT_EQ(b.cycle8, 0xFFEFCDABu);
        EXPECT_TRUE(b.length);
    }
}

// Settings made on both pages, then Apply: the virtual mouse holds them, and the pointer
// settings reach the system.
TEST_F(PagesTest, ApplyWritesBothPagesIntoTheMouse) {
    Start({}, true);
    ShowPerformance();
    // Index 4 means five stages, so row 5, dragged below, belongs to the stages in use.
    PickComboItem(C("max_dpi_combo").widget(), 4);
    SetByDrag(Slider("mouse_dpi2_slider"), 32);
    SetByDrag(Slider("mouse_dpi5_slider"), 120);
    Click(C("mouse_dpi_btn_2"));
    Click(C("prate_1_option"));
    Click(C("distance_checkbox"));
    SetByDrag(Slider("lift_of_distance_slider"), 3);
    SetByDrag(Slider("key_response_slider"), 9);
    SetByDrag(Slider("double_click_speed_slider"), 2);
    // The answer must be set up before the click, because the click returns after the modal picker
    // has closed. The flag proves that a picker really opened and was answered.
    auto stageColor = AnswerPicker(255, 255, 0);
    Click(C("mouse_dpi_color1"));
    ASSERT_TRUE(*stageColor);

    ShowLight();
    Click(C("light_mode_option_10")); // effect 9: brightness, speed and colour
    SetByDrag(Slider("brightness_slider"), 100);
    SetByDrag(Slider("frequency_slider"), 2);
    ClearAndType(C("r_edit").widget(), QStringLiteral("10"));
    ClearAndType(C("g_edit").widget(), QStringLiteral("20"));
    ClearAndType(C("b_edit").widget(), QStringLiteral("30"));
    Click(C("option_color_mode_2"));
    auto cycleColor = AnswerPicker(1, 2, 3);
    Click(C("btn_cycle_color_8"));
    ASSERT_TRUE(*cycleColor);

    // Forgets calls recorded so far, so the last check sees what Apply sends.
    pointer.calls.clear();
    ASSERT_TRUE(Apply());
    const nlohmann::json s = MouseState();
    const int sensor = wnd->config().SensorId;
    // The expected codes come from the same profile, so this checks the transfer; the coding
    // itself is tested with the sensor tables.
    const auto codes = BuildDpiCodes(sensor, P());
    EXPECT_EQ(s["dpiCodes"].get<std::vector<int>>(), std::vector<int>(codes.begin(), codes.end()));
    EXPECT_EQ(s["dpiStageCount"], 5);
    EXPECT_EQ(s["dpiStage"], 2); // stage 2 of the mouse: the second one
    EXPECT_EQ(s["dpiColors"][0], "ffff00");
    EXPECT_EQ(s["reportInterval"], 8);
    EXPECT_EQ(s["liftOffCode"], wnd->config().distanceValues[3]);
    EXPECT_EQ(s["keyResponse"], 9);
    const std::string reg = s["register3"];
    // The register arrives as hex text. The two digits at position 6 form one byte, whose bit 3
    // carries the lift-off switch.
    EXPECT_EQ(std::stoi(reg.substr(6, 2), nullptr, 16) & 0x08, 0x08) << reg;
    // Hex bytes: 09 is the effect and 64 the brightness of 100.
    EXPECT_EQ(s["lightEffect"], "09 64 22");
    EXPECT_EQ(s["singleColor"], "0a141e");
    EXPECT_EQ(s["cycleColors"][7], "010203");
    EXPECT_EQ(s["cycleColors"][0], "ff0000");
    // Slider position 2 gives 900 - 2 * 70 = 760 ms. Speed and wheel calls are absent because
    // those settings did not change.
    EXPECT_EQ(pointer.calls, std::vector<std::string>{"double_click 760"});
}

} // namespace
} // namespace pl

namespace pl {
namespace {

// Start-up does not build the two pages; they are built once the program has been idle a
// moment, and then show the current profile.
TEST_F(PagesTest, PagesAreBuiltAfterStartUp) {
    // With the third argument false the pages are still unbuilt when Start returns, which the next
    // checks need.
    Start({}, false, false);
    EXPECT_FALSE(Perf().IsBuilt());
    EXPECT_FALSE(Light().IsBuilt());
    // A lookup that finds no control tests as false, so the slider does not exist yet.
    EXPECT_FALSE(C("mouse_dpi1_slider"));
    ASSERT_TRUE(WaitFor([&] { return Perf().IsBuilt() && Light().IsBuilt(); }, 3000));
    EXPECT_EQ(C("mouse_dpi1_slider").GetValue(), P().dpiLevel[0]);
    EXPECT_TRUE(C(Numbered("light_mode_option_%d", P().lightMode + 1)).IsSelected());
}

} // namespace
} // namespace pl

// The performance page in the real main window: each control writes its field, the stage-count
// rule, sensor ranges and texts, stored values outside their ranges, the colour picker, the
// lift-off group, profile switches and the mouse's own DPI and rate changes.
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <cstring>

#include "app/dpi_popup.h"
#include "device/connection.h"
#include "settings/sensor_tables.h"
#include "tests/settings/pages_fixture.h"

namespace pl {
namespace {

// The cases run in order on one window and one profile, so each starts from what the earlier ones
// left behind. The closing checks rely on that too: they read the labels after the last case.
TEST_F(PagesTest, EachControlWritesItsField) {
    Start();
    ShowPerformance();
    // act works the control as a user would, and stored then looks at the current profile. what
    // names the case when it fails.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<bool(const ProfileData&)> stored;
    };
    // Two places depend on the order. The scroll-lines drag has to come before "one page on",
    // which disables that slider, and the two enhance cases click the same checkbox, so the second
    // click undoes the first.
    const std::vector<Case> cases = {
        {"rate option 4", [&] { Click(C("prate_4_option")); }, [](auto& p) { return p.reportRate == 3; }},
        {"rate option 1", [&] { Click(C("prate_1_option")); }, [](auto& p) { return p.reportRate == 0; }},
        {"stage option 5", [&] { Click(C("mouse_dpi_btn_5")); }, [](auto& p) { return p.dpiStage == 4; }},
        {"stage 2 slider", [&] { SetByDrag(Slider("mouse_dpi2_slider"), 120); },
         [](auto& p) { return p.dpiLevel[1] == 120; }},
        {"pointer speed", [&] { SetByDrag(Slider("mouse_move_speed_slider"), 9); },
         [](auto& p) { return p.pointerSpeed == 9; }},
        {"scroll lines", [&] { SetByDrag(Slider("scroll_speed_slider"), 40); },
         [](auto& p) { return p.scrollLines == 40; }},
        {"double-click", [&] { SetByDrag(Slider("double_click_speed_slider"), 8); },
         [](auto& p) { return p.doubleClickSpeed == 8; }},
        {"lift-off level", [&] { SetByDrag(Slider("lift_of_distance_slider"), 2); },
         [](auto& p) { return p.liftOffLevel == 2; }},
        {"key response", [&] { SetByDrag(Slider("key_response_slider"), 12); },
         [](auto& p) { return p.keyResponse == 12; }},
        {"enhance on", [&] { Click(C("enhance_pointer_checkbox")); },
         [](auto& p) { return p.enhancePrecision == 1; }},
        {"enhance off", [&] { Click(C("enhance_pointer_checkbox")); },
         [](auto& p) { return p.enhancePrecision == 0; }},
        {"one page on", [&] { Click(C("one_page_checkbox")); }, [](auto& p) { return p.scrollByPage == 1; }},
        {"lift-off on", [&] { Click(C("distance_checkbox")); }, [](auto& p) { return p.liftOffSwitch == 1; }},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_TRUE(c.stored(P())) << c.what;
    }
    // What the controls show follows.
    EXPECT_EQ(C("mouse_dpi_value_2").ShownText(),
              QString::fromStdString(DpiText(wnd->config().SensorId, 120)));
    EXPECT_EQ(C("label_key_respsonse").ShownText(), QStringLiteral("12 ms"));
    // Position 8 is 900 - 8 * 70 = 340 ms: a higher position means a shorter double-click time.
    EXPECT_EQ(C("double_click_speed_value").ShownText(), QStringLiteral("340 ms"));
    EXPECT_TRUE(Shown("distance_slider_ver"));
    EXPECT_FALSE(C("scroll_speed_slider").IsEnabled()); // the wheel scrolls by page now
    // A second click switches lift-off back off, and the slider that the first click revealed must
    // go away again.
    Click(C("distance_checkbox"));
    EXPECT_EQ(P().liftOffSwitch, 0);
    EXPECT_FALSE(Shown("distance_slider_ver"));
}

// While dragged, the DPI and key-response sliders store at once; the others on release only.
TEST_F(PagesTest, SlidersWhileDragged) {
    Start();
    ShowPerformance();
    struct Case {
        const char* slider;
        int to;
        int ProfileData::*field; // null: the DPI level of stage 3
        bool storesWhileDragged;
    };
    // Each target has to differ from the value the new profile starts with. Otherwise "unchanged"
    // and "stored" would look alike and the check during the drag would prove nothing.
    const Case cases[] = {
        {"mouse_dpi3_slider", 77, nullptr, true},
        {"mouse_move_speed_slider", 2, &ProfileData::pointerSpeed, false},
        {"scroll_speed_slider", 25, &ProfileData::scrollLines, false},
        {"double_click_speed_slider", 1, &ProfileData::doubleClickSpeed, false},
        {"lift_of_distance_slider", 5, &ProfileData::liftOffLevel, false},
    };
    for (const Case& c : cases) {
        // Reads the profile anew at each call, through the member pointer or, when that is null,
        // from dpiLevel[2], the third stage counted from 0.
        auto value = [&] { return c.field ? P().*c.field : P().dpiLevel[2]; };
        const int before = value();
        DragExactly(Slider(c.slider), c.to);
        // The slider is still held here. A slider that stores while dragged already has the target
        // in the profile; the others still have the old value.
        EXPECT_EQ(value(), c.storesWhileDragged ? c.to : before) << c.slider;
        ReleaseSlider(Slider(c.slider));
        // After the release both kinds must have stored the target.
        EXPECT_EQ(value(), c.to) << c.slider;
    }
    // Key response is checked apart from the table because its label must follow during the drag
    // as well.
    DragExactly(Slider("key_response_slider"), 7);
    EXPECT_EQ(P().keyResponse, 7);
    EXPECT_EQ(C("label_key_respsonse").ShownText(), QStringLiteral("7 ms"));
    ReleaseSlider(Slider("key_response_slider"));
}

// Lowering the stage count below the current stage must move that stage to the last one left:
// stage index 5 with three stages becomes 2. Raising the count again does not bring the old choice
// back.
TEST_F(PagesTest, FewerStagesThanTheCurrentOne) {
    Start();
    ShowPerformance();
    Click(C("mouse_dpi_btn_6"));
    ASSERT_EQ(P().dpiStage, 5);
    // The combo index is one less than the count, so item 2 means three stages.
    PickComboItem(C("max_dpi_combo").widget(), 2);
    EXPECT_EQ(P().dpiStageCount, 3);
    EXPECT_EQ(P().dpiStage, 2);
    EXPECT_TRUE(C("mouse_dpi_btn_3").IsSelected());
    // Rows are numbered from 1, so with three stages rows 1 to 3 are visible and 4 to 8 hidden.
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(Shown(Numbered("dpi_setting_ver_%d", row).toLatin1()), row <= 3) << row;
    // More stages again: the current one stays.
    PickComboItem(C("max_dpi_combo").widget(), 7);
    EXPECT_EQ(P().dpiStageCount, 8);
    EXPECT_EQ(P().dpiStage, 2);
    EXPECT_TRUE(Shown("dpi_setting_ver_8"));
}

// This sensor steps by 50 DPI up to level 200 and by 100 above it: 200 is 10000, 201 is 10100, and
// 290 is 10000 + 90 * 100 = 19000.
TEST_F(PagesTest, Sensor3370ShowsItsHighRangeWhileDragging) {
    Start({{"Sensor", "3370"}});
    ShowPerformance();
    QSlider* s = Slider("mouse_dpi1_slider");
    EXPECT_EQ(s->minimum(), 1);
    EXPECT_EQ(s->maximum(), 290);
    EXPECT_EQ(C("label_dpi_left_1").ShownText(), QStringLiteral("50"));
    EXPECT_EQ(C("label_dpi_right_8").ShownText(), QStringLiteral("19000"));
    // The drag stops just above the change of step and then goes back below it without a release,
    // so the label has to be right in both directions while the slider is held.
    DragExactly(s, 201);
    EXPECT_EQ(C("mouse_dpi_value_1").ShownText(), QStringLiteral("10100"));
    EXPECT_EQ(P().dpiLevel[0], 201);
    DragExactly(s, 200);
    EXPECT_EQ(C("mouse_dpi_value_1").ShownText(), QStringLiteral("10000"));
    ReleaseSlider(s);
}

// A sensor without tables: the skin's plain range, and the labels say the level.
TEST_F(PagesTest, UnlistedSensorWorksWithPlainLevels) {
    Start({{"Sensor", "4242"}});
    ShowPerformance();
    QSlider* s = Slider("mouse_dpi4_slider");
    EXPECT_EQ(s->minimum(), 1);
    EXPECT_EQ(s->maximum(), 255);
    EXPECT_EQ(C("label_dpi_left_4").ShownText(), QStringLiteral("1"));
    EXPECT_EQ(C("label_dpi_right_4").ShownText(), QStringLiteral("255"));
    // New records of such a sensor hold level 0: shown as it is, slider at its lowest end.
    EXPECT_EQ(P().dpiLevel[3], 0);
    EXPECT_EQ(C("mouse_dpi_value_4").ShownText(), QStringLiteral("0"));
    // The first drag replaces the stored 0 with a level inside the range, and the label shows that
    // plain number because the sensor has no DPI figures.
    SetByDrag(s, 90);
    EXPECT_EQ(P().dpiLevel[3], 90);
    EXPECT_EQ(C("mouse_dpi_value_4").ShownText(), QStringLiteral("90"));
}

// A foreign or damaged profile: nothing indexes past the controls, the nearest valid value is
// shown and the stored value stays until the user changes it.
TEST_F(PagesTest, StoredValuesOutsideTheirRangesShowTheNearest) {
    // The cases pile up on one profile: "stage -1" still runs with the count of 200 set just
    // before it. A new case must therefore set whatever fields its check depends on.
    Start();
    ShowPerformance();
    struct Case {
        const char* what;
        std::function<void(ProfileData&)> set;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"rate 7", [](ProfileData& p) { p.reportRate = 7; },
         [&] { EXPECT_TRUE(C("prate_4_option").IsSelected()); }},
        {"rate -3", [](ProfileData& p) { p.reportRate = -3; },
         [&] { EXPECT_TRUE(C("prate_1_option").IsSelected()); }},
        {"stage count 0", [](ProfileData& p) { p.dpiStageCount = 0; },
         [&] {
             // A count of 0 is shown as one stage: combo index 0, one visible row, and the first
             // stage selected whatever dpiStage holds.
             EXPECT_EQ(C("max_dpi_combo").GetCurSel(), 0);
             EXPECT_TRUE(Shown("dpi_setting_ver_1"));
             EXPECT_FALSE(Shown("dpi_setting_ver_2"));
             EXPECT_TRUE(C("mouse_dpi_btn_1").IsSelected());
         }},
        {"stage count 200, stage 40", [](ProfileData& p) { p.dpiStageCount = 200, p.dpiStage = 40; },
         [&] {
             // 200 stages are shown as 8, so stage index 40 ends up on the eighth button.
             EXPECT_EQ(C("max_dpi_combo").GetCurSel(), 7);
             EXPECT_TRUE(Shown("dpi_setting_ver_8"));
             EXPECT_TRUE(C("mouse_dpi_btn_8").IsSelected());
         }},
        {"stage -1", [](ProfileData& p) { p.dpiStage = -1; },
         [&] { EXPECT_TRUE(C("mouse_dpi_btn_1").IsSelected()); }},
        {"stage beyond the stages in use", [](ProfileData& p) { p.dpiStageCount = 3, p.dpiStage = 6; },
         [&] { EXPECT_TRUE(C("mouse_dpi_btn_3").IsSelected()); }},
        {"level above the range", [](ProfileData& p) { p.dpiLevel[0] = 500; },
         [&] {
             // The slider stops at its maximum, while the label is worked out from the stored
             // level: 500 * 100 DPI is 50000.
             EXPECT_EQ(Slider("mouse_dpi1_slider")->value(), Slider("mouse_dpi1_slider")->maximum());
             EXPECT_EQ(C("mouse_dpi_value_1").ShownText(), QStringLiteral("50000"));
         }},
        {"level below the range", [](ProfileData& p) { p.dpiLevel[1] = -4; },
         [&] {
             // The same at the low end: the slider rests at its minimum and the label gives -4 *
             // 100 = -400.
             EXPECT_EQ(Slider("mouse_dpi2_slider")->value(), Slider("mouse_dpi2_slider")->minimum());
             EXPECT_EQ(C("mouse_dpi_value_2").ShownText(), QStringLiteral("-400"));
         }},
    };
    for (const Case& c : cases) {
        // The checks carry no message of their own, so the trace adds the case name to their
        // failures.
        SCOPED_TRACE(c.what);
        c.set(P());
        // The copy is taken after the bad value is set and before the refresh, so the comparison
        // isolates what showing does. Comparing the whole record also catches writes to fields the
        // case does not mention.
        const ProfileData before = P();
        wnd->profiles().RefreshPages();
        c.check();
        EXPECT_EQ(std::memcmp(&before, &P(), sizeof before), 0) << "showing changed the profile";
    }
    // The user's choice replaces the stored value.
    P().reportRate = 9;
    // Rate 9 is shown as the last option, so picking option 2 is a real change and must overwrite
    // the stored 9.
    Perf().ShowProfile();
    Click(C("prate_2_option"));
    EXPECT_EQ(P().reportRate, 1);
}

// Opens the picker twice on the same stage. The cancelled round must leave both the profile and
// the button alone; the confirmed one must change both.
TEST_F(PagesTest, StageColourThroughThePicker) {
    Start();
    ShowPerformance();
    const uint32_t before = P().dpiColor[2];
    const uint32_t shownBefore = C("mouse_dpi_color3").GetBkColor();
    bool coverWhileOpen = false;
    // The handler runs while the picker is open, and afterwards the named button closes it. That
    // is the moment to see whether the window is covered, as the cover is gone once the click
    // returns.
    auto cancelled = AnswerNextModal(QStringLiteral("cancel_btn"), [&](QWidget*) {
        coverWhileOpen = C("disable_window_ver").IsVisible();
        // Edits made in the picker are dropped with it.
        ClearAndType(ActiveModal()->findChild<QLineEdit*>(QStringLiteral("g_edit")), QStringLiteral("99"));
    });
    Click(C("mouse_dpi_color3"));
    ASSERT_TRUE(*cancelled);
    EXPECT_TRUE(coverWhileOpen);
    EXPECT_FALSE(C("disable_window_ver").IsVisible());
    EXPECT_EQ(P().dpiColor[2], before);
    EXPECT_EQ(C("mouse_dpi_color3").GetBkColor(), shownBefore);

    // Blue (0x00FF0000) with red 16 typed in: stored as 0x00FF0010, shown opaque.
    auto confirmed = AnswerNextModal(QStringLiteral("ok_btn"), [&](QWidget* modal) {
        // Typing red alone shows that the picker opens with the stage's present colour: blue stays
        // FF. Green staying 0 shows that the 99 typed before cancelling was dropped, as it would
        // have given 0x00FF6310.
        ClearAndType(modal->findChild<QLineEdit*>(QStringLiteral("r_edit")), QStringLiteral("16"));
    });
    Click(C("mouse_dpi_color3"));
    ASSERT_TRUE(*confirmed);
    EXPECT_EQ(P().dpiColor[2], 0x00FF0010u);
    // The stored colour has red in the low byte and the button has it in the third, so 0x00FF0010
    // turns into red 10, green 00, blue FF behind an alpha of FF.
    EXPECT_EQ(C("mouse_dpi_color3").GetBkColor(), 0xFF1000FFu);
    EXPECT_FALSE(C("disable_window_ver").IsVisible());
}

// Without the feature the lift-off group stays hidden, yet the switch still reaches the mouse's
// configuration register with the upload.
TEST_F(PagesTest, LiftOffGroupHiddenWithoutTheFeature) {
    Start({{"Distance", "0"}}, true);
    ShowPerformance();
    EXPECT_FALSE(Shown("lift_of_distance_ver"));
    EXPECT_TRUE(Shown("key_response_slider"));
    // The group is hidden, so the checkbox is set by code instead of a click. The next line
    // confirms that this still reaches the profile.
    C("distance_checkbox").SetCheck(true, true);
    ASSERT_EQ(P().liftOffSwitch, 1);
    ASSERT_TRUE(Apply());
    const std::string reg = MouseState()["register3"];
    EXPECT_EQ(std::stoi(reg.substr(6, 2), nullptr, 16) & 0x08, 0x08) << reg;
    C("distance_checkbox").SetCheck(false, true);
    // A second upload with the switch off must clear the bit again, which shows that the bit
    // follows the switch and is not simply set each time.
    ASSERT_TRUE(Apply());
    const std::string off = MouseState()["register3"];
    EXPECT_EQ(std::stoi(off.substr(6, 2), nullptr, 16) & 0x08, 0) << off;
}

// The limits in the configuration are hexadecimal text: "0a" becomes a maximum of 10.
TEST_F(PagesTest, FeatureOnUsesTheConfiguredRange) {
    Start({{"Distance", "1"}, {"Distance_Min", "02"}, {"Distance_Max", "0a"}});
    ShowPerformance();
    EXPECT_TRUE(Shown("lift_of_distance_ver"));
    EXPECT_EQ(Slider("lift_of_distance_slider")->minimum(), 2);
    EXPECT_EQ(Slider("lift_of_distance_slider")->maximum(), 10);
}

// The mouse's own DPI button selects the new stage on the page and shows the popup; its rate
// switch selects the rate.
TEST_F(PagesTest, MouseSideDpiAndRateChangesShowAtOnce) {
    Start({}, true);
    ShowPerformance();
    // Searching with rfind from position 0 can match at the very start and nowhere else, so this
    // asks whether the reply begins with "ok". The mouse counts stages from 1, hence index 2
    // below.
    ASSERT_EQ(mouse.Command("dpi 3").rfind("ok", 0), 0u);
    // The change reaches the program through its event loop some time after the command, so the
    // test waits for the profile before it looks at the button.
    ASSERT_TRUE(WaitFor([&] { return P().dpiStage == 2; }));
    EXPECT_TRUE(C("mouse_dpi_btn_3").IsSelected());
    ASSERT_TRUE(WaitFor([&] { return wnd->dpiPopup() != nullptr; }));
    EXPECT_EQ(wnd->dpiPopup()->Text(),
              QStringLiteral("DPI :") +
                  QString::fromStdString(DpiText(wnd->config().SensorId, P().dpiLevel[2])));
    mouse.Command("rate 1");
    // Rate 1 on the mouse is the last option, stored as index 3.
    ASSERT_TRUE(WaitFor([&] { return P().reportRate == 3; }));
    EXPECT_TRUE(C("prate_4_option").IsSelected());
}

} // namespace
} // namespace pl

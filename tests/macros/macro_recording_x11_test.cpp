// One recording end to end through the real input hook module under a private Xvfb: XTEST
// presses A, B and the left mouse button while the macro page records with the measured delays;
// after Stop, macro.bin holds the six actions with the pauses between them.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "macros/macro_editor.h"
#include "macros/macro_page.h"
#include "macros/macro_record.h"
#include "tests/app/main_window_fixture.h"
#include "tests/hook/xvfb_server.h"
#include "tests/macros/xtest_input.h"

namespace pl {
namespace {

class MacroRecordingX11 : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp(); // the application first, on the platform the suite runs with
        ASSERT_TRUE(server.Start()) << server.Error();
        test::UseDisplayForHooks(server); // the hook module's source: this server, system-wide
        input = std::make_unique<test::XtestInput>(server.Display());
        ASSERT_TRUE(input->Ready()) << "XTEST on " << server.Display();

        RecordStore seed(dir.path());
        seed.macroList.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"Games")));
        seed.macroList.push_back(std::make_unique<MacroData>(NewMacroRecord(u"Games", u"Live")));
        ASSERT_TRUE(seed.SaveMacros());
        std::filesystem::create_symlink(std::string(PL_BIN_DIR) + "/libSnarel.so", dir.file("libSnarel.so"));
        Start(false);
        ASSERT_TRUE(WaitUntil([&] { return !wnd->NoDeviceBoxOpen(); }));
        Click("macro_btn");
        test::Pump(20);
        C("macro_list").SelectItem(0);
        test::Pump(5);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        input.reset();
    }
    CMacroEditor& Editor() {
        return *static_cast<CMacroEditor*>(static_cast<CMacroPage*>(wnd->page(QStringLiteral("MacroPage")))->Editor());
    }
    void Key(char letter, bool down) { input->Key(letter, down); }
    void Button(unsigned button, bool down) { input->Button(button, down); }
    // Lets the program take what arrived, then waits the pause that the next action measures.
    void Pause(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            test::Pump(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    test::XvfbServer server;
    std::unique_ptr<test::XtestInput> input;
};

TEST_F(MacroRecordingX11, KeysAndAButtonPressedWithXtestAreRecordedWithTheirPauses) {
    auto* option = C("macro_delay_option_3").as<QRadioButton>();
    ASSERT_NE(option, nullptr);
    option->click(); // the measured delays
    auto* record = C("btn_record").as<QCheckBox>();
    ASSERT_NE(record, nullptr);
    record->click();
    ASSERT_TRUE(Editor().Recorder().Recording());
    Pause(100); // the hook's source starts on its own thread

    const int pause = 150;
    Key('a', true), Pause(pause);
    Key('a', false), Pause(pause);
    Key('b', true), Pause(pause);
    Key('b', false), Pause(pause);
    Button(1, true), Pause(pause);
    Button(1, false);
    ASSERT_TRUE(WaitUntil([&] { return Editor().Copy().count == 6; })) << Editor().Copy().count;
    record->click();
    ASSERT_FALSE(Editor().Recorder().Recording());

    const std::string bytes = Saved("Data/macro.bin");
    ASSERT_EQ(bytes.size(), 2 * sizeof(MacroData));
    MacroData r;
    std::memcpy(&r, bytes.data() + sizeof r, sizeof r);
    ASSERT_EQ(r.actionCount, 6);
    const struct {
        uint8_t code, kind;
    } want[] = {{4, 1}, {4, 2}, {5, 1}, {5, 2}, {240, 1}, {240, 2}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.actions[i].code, want[i].code) << i;
        EXPECT_EQ(r.actions[i].kind, want[i].kind) << i;
        if (i < 5) {
            // The pause after each action, measured. A loaded machine may deliver one event late
            // and the next on time, so a gap can come out shorter than the pause between the
            // presses; it is still far from the placeholder and the default delay (10).
            EXPECT_GE(r.actions[i].delay, pause / 2) << i;
            EXPECT_LE(r.actions[i].delay, pause + 400) << i;
        }
    }
    EXPECT_EQ(r.actions[5].delay, 10) << "the last action keeps the placeholder";
}

} // namespace
} // namespace pl

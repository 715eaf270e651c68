// The macro page's editor and recorder as the user meets them: the real main window
// (offscreen), the page's skin, the library selecting macros, the window's 0x500 / 0x501
// messages, and a virtual mouse receiving what Apply sends.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "macros/macro_editor.h"
#include "macros/macro_page.h"
#include "macros/macro_record.h"
#include "settings/button_table.h"
#include "storage/names.h"
#include "tests/app/main_window_fixture.h"
#include "ui/testing/gui_test_base.h"

namespace pl {
namespace {

constexpr unsigned kKeyMsg = 0x500, kMouseMsg = 0x501;
constexpr int kVkA = 0x41, kVkB = 0x42;

struct Act : ui::test::GuiTestBase {
    using GuiTestBase::Click;
    using GuiTestBase::ClearAndType;
    using GuiTestBase::Focus;
    using GuiTestBase::Hover;
    using GuiTestBase::PickComboItem;
    using GuiTestBase::SaveScreenshot;
    using GuiTestBase::Type;
    using GuiTestBase::Unhover;
    void TestBody() override {}
};

std::string Hex(const uint8_t* p, std::size_t n) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : " %02x", p[i]);
        out += buf;
    }
    return out;
}

MacroData Macro(const char16_t* name, std::initializer_list<MacroAction> actions, int loop = 1) {
    MacroData m = NewMacroRecord(u"Games", name);
    int i = 0;
    for (const MacroAction& a : actions)
        m.actions[i++] = a;
    m.actionCount = static_cast<uint16_t>(i);
    m.loopCount = static_cast<uint16_t>(loop);
    return m;
}

MacroAction Key(uint8_t code, bool down, int delay = 10) {
    return MakeKeyAction(code, down, delay);
}

// Macro indices of the library the tests start with (folder "Games", in this order).
enum : int { kFive = 1, kMixed, kLocked, kFull36, kEmpty };

class MacroPageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RecordStore seed(dir.path());
        auto add = [&](const MacroData& m) { seed.macroList.push_back(std::make_unique<MacroData>(m)); };
        add(NewMacroFolderMarker(u"Games"));
        add(Macro(u"Five", {Key(4, true, 11), Key(4, false, 12), Key(5, true, 13), Key(5, false, 14), Key(6, true, 15)}));
        add(Macro(u"Mixed", {Key(4, true, 50), MakeMoveAction(-5, 127, 20), Key(240, true, 30), Key(240, false, 40)}, 3));
        MacroData locked = Macro(u"Sealed", {Key(4, true), Key(4, false)}, 7);
        locked.locked = 1;
        add(locked);
        MacroData full = Macro(u"Full", {});
        for (int i = 0; i < 36; ++i)
            full.actions[i] = Key(4, i % 2 == 0);
        full.actionCount = 36;
        add(full);
        add(Macro(u"Empty", {}));
        ASSERT_TRUE(seed.SaveMacros());
        // The program's input hook module beside it, as installed.
        std::filesystem::create_symlink(std::string(PL_BIN_DIR) + "/libSnarel.so", dir.file("libSnarel.so"));
        Start(withMouse_);
        ASSERT_TRUE(WaitUntil([&] { return !wnd->NoDeviceBoxOpen(); }));
        boxes.Clear();
        auto old = wnd->refreshButtons;
        wnd->refreshButtons = [this, old] {
            ++refreshes;
            if (old)
                old();
        };
        Click("macro_btn");
        test::Pump(20);
    }

    CMacroPage* Page() { return static_cast<CMacroPage*>(wnd->page(QStringLiteral("MacroPage"))); }
    CMacroEditor& Editor() { return *static_cast<CMacroEditor*>(Page()->Editor()); }
    void Select(int g) {
        C("macro_list").SelectItem(g - 1);
        test::Pump(5);
    }
    MacroData& Record(int g) { return *store().macroList[static_cast<std::size_t>(g)]; }
    MacroData FileRecord(int g) {
        MacroData r{};
        const std::string bytes = Saved("Data/macro.bin");
        if (bytes.size() >= (g + 1) * sizeof r)
            std::memcpy(&r, bytes.data() + g * sizeof r, sizeof r);
        return r;
    }
    QLineEdit* Edit(const char* name) { return C(name).as<QLineEdit>(); }
    // Types into a field and leaves it for another one.
    void TypeAndLeave(const char* name, const QString& text) {
        Act::ClearAndType(Edit(name), text);
        Act::Focus(Edit("edit_macro_name"));
        test::Pump(2);
    }
    QString Label(int item, const char* label) {
        return C("macro_action_list").Item(item).Find(QString::fromLatin1(label)).ShownText();
    }
    void Hook(unsigned msg, uintptr_t w, intptr_t l) {
        wnd->PostMessage(msg, w, l);
        test::Pump(2);
    }
    void ClickRecord() {
        auto* box = C("btn_record").as<QCheckBox>();
        ASSERT_NE(box, nullptr);
        Act::Click(box);
        test::Pump(2);
    }

    int refreshes = 0;
    bool withMouse_ = false;
};

TEST_F(MacroPageTest, SelectingAMacroShowsItsActionsAndTheirEditor) {
    Select(kMixed);
    ui::Control list = C("macro_action_list");
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Label(0, "key"), QStringLiteral("A"));
    EXPECT_EQ(list.Item(0).Find(QStringLiteral("action")).GetText(), QStringLiteral("key_down_action"));
    EXPECT_EQ(list.Item(0).Find(QStringLiteral("action")).GetBkImage(),
              QStringLiteral("res='skins/macro_key_down.png' dest='5,6,21,24'"));
    EXPECT_EQ(list.Item(1).Find(QStringLiteral("key")).GetText(), QStringLiteral("mouse_move_text"));
    EXPECT_EQ(Label(1, "action"), QStringLiteral("X: -5 Y: 127"));
    EXPECT_EQ(list.Item(2).Find(QStringLiteral("key")).GetBkImage(),
              QStringLiteral("res='skins/mouse.png' dest='2,2,28,28'"));
    EXPECT_EQ(list.Item(3).Find(QStringLiteral("action")).GetText(), QStringLiteral("key_up_action"));
    EXPECT_EQ(Label(3, "delay"), QStringLiteral("40"));
    EXPECT_EQ(Edit("edit_loop_time")->text(), QStringLiteral("3"));
    // The last action is selected, and the editor shows a mouse button with the combo.
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_TRUE(C("macro_key_hor").IsVisible());
    EXPECT_TRUE(C("macro_mouse_action_combo").IsVisible());
    EXPECT_FALSE(C("edit_macro_action").IsVisible());
    EXPECT_FALSE(C("macro_mouse_move_hor").IsVisible());
    EXPECT_EQ(Edit("edit_macro_delay")->text(), QStringLiteral("40"));

    list.SelectItem(1);
    EXPECT_FALSE(C("macro_key_hor").IsVisible());
    EXPECT_TRUE(C("macro_mouse_move_hor").IsVisible());
    EXPECT_EQ(Edit("edit_macro_action_x")->text(), QStringLiteral("-5"));
    EXPECT_EQ(Edit("edit_macro_action_y")->text(), QStringLiteral("127"));

    list.SelectItem(0);
    EXPECT_TRUE(C("edit_macro_action").IsVisible());
    EXPECT_FALSE(C("macro_mouse_action_combo").IsVisible());
    EXPECT_EQ(Edit("edit_macro_action")->text(), QStringLiteral("A"));

    Select(kEmpty);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(C("macro_delay_hor").IsVisible());
    EXPECT_FALSE(C("macro_key_hor").IsVisible());
}

// Every field's limits, stored in the record and in macro.bin and shown corrected.
TEST_F(MacroPageTest, FieldsAreLimitedStoredAndShownCorrected) {
    Select(kFive);
    C("macro_action_list").SelectItem(1);
    TypeAndLeave("edit_macro_delay", QStringLiteral("5"));
    EXPECT_EQ(Edit("edit_macro_delay")->text(), QStringLiteral("10"));
    EXPECT_EQ(Record(kFive).actions[1].delay, 10);
    EXPECT_EQ(FileRecord(kFive).actions[1].delay, 10);
    EXPECT_EQ(Label(1, "delay"), QStringLiteral("10"));
    TypeAndLeave("edit_macro_delay", QStringLiteral("99999"));
    EXPECT_EQ(Edit("edit_macro_delay")->text(), QStringLiteral("65535"));
    EXPECT_EQ(Record(kFive).actions[1].delay, 65535);

    const struct {
        const char* typed;
        int stored;
    } loops[] = {{"300", 255}, {"0", 1}, {"abc", 1}, {"42", 42}};
    for (const auto& c : loops) {
        TypeAndLeave("edit_loop_time", QString::fromLatin1(c.typed));
        EXPECT_EQ(Record(kFive).loopCount, c.stored) << c.typed;
        EXPECT_EQ(Edit("edit_loop_time")->text(), QString::number(c.stored)) << c.typed;
    }
    EXPECT_EQ(FileRecord(kFive).loopCount, 42);

    // The move fields keep digits and '-' while typing, and stop at 127.
    Act::ClearAndType(Edit("edit_insert_x"), QStringLiteral("12a3"));
    EXPECT_EQ(Edit("edit_insert_x")->text(), QStringLiteral("123"));
    Act::ClearAndType(Edit("edit_insert_x"), QStringLiteral("200"));
    EXPECT_EQ(Edit("edit_insert_x")->text(), QStringLiteral("127"));
    Act::ClearAndType(Edit("edit_insert_y"), QStringLiteral("-300"));
    EXPECT_EQ(Edit("edit_insert_y")->text(), QStringLiteral("-127"));

    // A pasted value beyond the range still ends inside it.
    Select(kMixed);
    C("macro_action_list").SelectItem(1);
    Edit("edit_macro_action_x")->setText(QStringLiteral("-999"));
    Act::Focus(Edit("edit_macro_action_x"));
    Act::Focus(Edit("edit_macro_name"));
    EXPECT_EQ(Record(kMixed).actions[1].x, -127);
    EXPECT_EQ(Edit("edit_macro_action_x")->text(), QStringLiteral("-127"));
    EXPECT_EQ(Label(1, "action"), QStringLiteral("X: -127 Y: 127"));
}

TEST_F(MacroPageTest, MovingDeletingAndClearingChangeListAndRecord) {
    Select(kFive);
    ui::Control list = C("macro_action_list");
    ASSERT_EQ(list.GetCurSel(), 4); // the last action
    Act::Click(C("btn_macro_move_up"));
    EXPECT_EQ(Record(kFive).actions[3].code, 6);
    EXPECT_EQ(Record(kFive).actions[4].code, 5);
    EXPECT_EQ(Record(kFive).actions[4].kind, 2);
    EXPECT_EQ(FileRecord(kFive).actions[3].code, 6);
    EXPECT_EQ(Label(3, "key"), QStringLiteral("C"));
    EXPECT_EQ(Label(4, "key"), QStringLiteral("B"));
    EXPECT_EQ(list.GetCurSel(), 3);

    // Down onto the last place: that row shows delay 0, the record keeps its delay.
    Act::Click(C("btn_macro_move_down"));
    EXPECT_EQ(Record(kFive).actions[4].code, 6);
    EXPECT_EQ(Label(4, "delay"), QStringLiteral("0"));
    EXPECT_EQ(Record(kFive).actions[4].delay, 15);
    EXPECT_EQ(list.GetCurSel(), 4);
    Act::Click(C("btn_macro_move_down")); // already last: nothing
    EXPECT_EQ(Record(kFive).actions[4].code, 6);

    list.SelectItem(0);
    Act::Click(C("btn_macro_move_up")); // already first: nothing
    EXPECT_EQ(Record(kFive).actions[0].delay, 11);
    Act::Click(C("btn_macro_action_delete"));
    EXPECT_EQ(Record(kFive).actionCount, 4);
    EXPECT_EQ(Record(kFive).actions[0].delay, 12);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetCurSel(), 0);

    Act::Click(C("btn_macro_clear_all"));
    EXPECT_EQ(Record(kFive).actionCount, 0);
    EXPECT_EQ(FileRecord(kFive).actionCount, 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Editor().Selected(), -1);
    Act::Click(C("btn_macro_action_delete")); // nothing selected: nothing
    EXPECT_EQ(Record(kFive).actionCount, 0);
}

TEST_F(MacroPageTest, MouseComboAndKeyCaptureSetTheSelectedActionsCode) {
    Select(kMixed);
    ui::Control list = C("macro_action_list");
    list.SelectItem(2);
    Act::PickComboItem(C("macro_mouse_action_combo").widget(), 3);
    test::Pump(2);
    EXPECT_EQ(Record(kMixed).actions[2].code, 243);
    EXPECT_EQ(FileRecord(kMixed).actions[2].code, 243);
    EXPECT_EQ(list.Item(2).Find(QStringLiteral("key")).GetText(), QStringLiteral("Backward_Button"));

    // Key capture: while the key field has the focus, the keyboard hook's keys go into the action.
    list.SelectItem(0);
    Act::Focus(Edit("edit_macro_action"));
    Hook(kKeyMsg, kVkB, 0);
    Hook(kKeyMsg, kVkB, 1);
    EXPECT_EQ(Record(kMixed).actions[0].code, 5);
    EXPECT_EQ(Record(kMixed).actions[0].kind, 1);
    EXPECT_EQ(Edit("edit_macro_action")->text(), QStringLiteral("B"));
    EXPECT_EQ(Label(0, "key"), QStringLiteral("B"));
    // Without the focus, keys reach nothing.
    Act::Focus(Edit("edit_macro_name"));
    Hook(kKeyMsg, kVkA, 0);
    EXPECT_EQ(Record(kMixed).actions[0].code, 5);
}

TEST_F(MacroPageTest, InsertMoveNeedsRoomForFourMoreWhileRecordingReachesForty) {
    Select(kMixed);
    C("macro_action_list").SelectItem(0);
    Act::ClearAndType(Edit("edit_insert_x"), QStringLiteral("-20"));
    Act::ClearAndType(Edit("edit_insert_y"), QStringLiteral("7"));
    Act::Click(C("btn_insert_move"));
    ASSERT_EQ(Record(kMixed).actionCount, 5);
    const MacroAction& m = Record(kMixed).actions[1];
    EXPECT_EQ(m.code, 246);
    EXPECT_EQ(m.kind, 0);
    EXPECT_EQ(m.x, -20);
    EXPECT_EQ(m.y, 7);
    EXPECT_EQ(m.delay, 10);
    EXPECT_EQ(C("macro_action_list").GetCurSel(), 1);
    EXPECT_EQ(Label(1, "action"), QStringLiteral("X: -20 Y: 7"));

    Select(kFull36);
    Act::Click(C("btn_insert_move"));
    EXPECT_EQ(Record(kFull36).actionCount, 36);

    // Appending a recording (the last action is selected) goes on up to 40 and stops there.
    ClickRecord();
    ASSERT_TRUE(Editor().Recorder().Recording());
    for (int i = 0; i < 6; ++i)
        Hook(kKeyMsg, kVkB, i % 2);
    EXPECT_FALSE(Editor().Recorder().Recording());
    EXPECT_FALSE(C("btn_record").GetCheck());
    EXPECT_EQ(C("btn_record").GetText(), QStringLiteral("start_recording_text"));
    EXPECT_EQ(Record(kFull36).actionCount, 40);
    EXPECT_EQ(FileRecord(kFull36).actionCount, 40);
    EXPECT_EQ(C("macro_action_list").GetCount(), 40);
    // Full: the next start is refused and the box unchecked.
    ClickRecord();
    EXPECT_FALSE(Editor().Recorder().Recording());
    EXPECT_FALSE(C("btn_record").GetCheck());
}

TEST_F(MacroPageTest, LockedMacroShowsNothingAndIsNeverWritten) {
    const MacroData before = Record(kLocked);
    Select(kLocked);
    EXPECT_EQ(C("macro_action_list").GetCount(), 0);
    EXPECT_EQ(Edit("edit_loop_time")->text(), QStringLiteral("1"));
    TypeAndLeave("edit_loop_time", QStringLiteral("9"));
    Act::Click(C("btn_insert_move"));
    Act::Click(C("btn_macro_clear_all"));
    ClickRecord();
    EXPECT_FALSE(C("btn_record").GetCheck());
    EXPECT_TRUE(C("macro_locked_hint").IsVisible());
    // The controls are disabled; the editor's own steps refuse all the same.
    C("edit_loop_time").SetEnabled(true);
    TypeAndLeave("edit_loop_time", QStringLiteral("9"));
    Editor().InsertMove();
    Editor().ClearAll();
    Editor().Recorder().OnRecordClicked();
    EXPECT_FALSE(Editor().Recorder().Recording());
    EXPECT_EQ(std::memcmp(&Record(kLocked), &before, sizeof before), 0);
    const MacroData stored = FileRecord(kLocked);
    EXPECT_EQ(std::memcmp(&stored, &before, sizeof before), 0);
}

// A recording through the window's hook messages: key presses, a mouse button, repeats and the
// wheel, the record button's text and check mark, the pointer over it switching mouse delivery.
TEST_F(MacroPageTest, RecordingFillsTheMacroAndCommitsAtStop) {
    Select(kEmpty);
    C("macro_delay_option_1").Select(); // fixed 10 ms delays
    ClickRecord();
    ASSERT_TRUE(Editor().Recorder().Recording());
    EXPECT_TRUE(C("btn_record").GetCheck());
    EXPECT_EQ(C("btn_record").GetText(), QStringLiteral("stop_recording_text"));
    Hook(kKeyMsg, kVkA, 0);
    Hook(kKeyMsg, kVkA, 0); // auto-repeat
    Hook(kMouseMsg, 0x20A, 0); // wheel
    Hook(kKeyMsg, kVkA, 1);
    Hook(kMouseMsg, 0x20B, 1);
    Hook(kMouseMsg, 0x20C, 1);
    EXPECT_EQ(C("macro_action_list").GetCount(), 4);
    EXPECT_EQ(C("macro_action_list").GetCurSel(), 3);
    EXPECT_EQ(Record(kEmpty).actionCount, 0); // written at the stop only
    Act::Hover(C("btn_record").widget());
    ClickRecord();
    EXPECT_FALSE(Editor().Recorder().Recording());
    const MacroData r = FileRecord(kEmpty);
    ASSERT_EQ(r.actionCount, 4);
    EXPECT_EQ(r.actions[0].code, 4);
    EXPECT_EQ(r.actions[0].kind, 1);
    EXPECT_EQ(r.actions[1].kind, 2);
    EXPECT_EQ(r.actions[2].code, 243);
    EXPECT_EQ(r.actions[3].code, 243);
    EXPECT_EQ(r.actions[3].kind, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.actions[i].delay, 10) << i;
}

// Selecting another macro, deleting or switching folders during a recording stops it first,
// into the macro it started on.
TEST_F(MacroPageTest, RecordingStopsIntoItsOwnMacroWhenTheSelectionGoes) {
    Select(kEmpty);
    ClickRecord();
    Hook(kKeyMsg, kVkA, 0);
    Hook(kKeyMsg, kVkA, 1);
    Select(kFive); // selection moves away
    EXPECT_FALSE(Editor().Recorder().Recording());
    EXPECT_EQ(Record(kEmpty).actionCount, 2);
    EXPECT_EQ(Record(kFive).actionCount, 5);
    EXPECT_EQ(C("macro_action_list").GetCount(), 5);

    // Deleting the macro being recorded into: the recording lands in it (and is saved) before
    // it goes, so the macro that moves into its place keeps its own actions.
    Select(kFive);
    ClickRecord(); // the last action is selected: appends
    ASSERT_TRUE(Editor().Recorder().Recording());
    Hook(kKeyMsg, kVkB, 0);
    boxes.Answer({1});
    Click("btn_delete_macro");
    ASSERT_TRUE(WaitUntil([&] { return !Editor().Recorder().Recording() && Record(kFive).actionCount == 4; }));
    EXPECT_EQ(Record(kFive).loopCount, 3); // "Mixed", now at index 1, untouched
    EXPECT_EQ(ReadName(Record(kFive).name), u"Mixed");

    // A profile change (switch, reset, import) stops it too.
    Select(kEmpty - 1);
    ClickRecord();
    ASSERT_TRUE(Editor().Recorder().Recording());
    Hook(kKeyMsg, kVkA, 1);
    Page()->ShowProfile();
    EXPECT_FALSE(Editor().Recorder().Recording());
    EXPECT_EQ(Record(kEmpty - 1).actionCount, 3);
}

// Closing the window during a recording keeps what was recorded, in its own macro.
TEST_F(MacroPageTest, ClosingTheWindowDuringARecordingSavesIt) {
    Select(kEmpty);
    ClickRecord();
    Hook(kKeyMsg, kVkA, 0);
    Hook(kKeyMsg, kVkA, 1);
    Hook(kKeyMsg, kVkB, 0);
    wnd.reset();
    test::Pump(5);
    MacroData r{};
    const std::string bytes = dir.ReadFile("Data/macro.bin");
    ASSERT_EQ(bytes.size(), 6 * sizeof r);
    std::memcpy(&r, bytes.data() + kEmpty * sizeof r, sizeof r);
    EXPECT_EQ(r.actionCount, 3);
    EXPECT_EQ(r.actions[2].code, 5);
    std::memcpy(&r, bytes.data() + kFive * sizeof r, sizeof r);
    EXPECT_EQ(r.actionCount, 5);
}

TEST_F(MacroPageTest, MissingHookModuleIsToldOnceAndNothingIsCalled) {
    // The window runs with the module of the build; this test makes the page load a missing one.
    wnd.reset();
    test::Pump(5);
    std::remove(dir.file("libSnarel.so").c_str());
    OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return !wnd->NoDeviceBoxOpen(); }));
    boxes.Clear();
    Click("macro_btn");
    test::Pump(10);
    Select(kFive);
    ClickRecord();
    EXPECT_FALSE(C("btn_record").GetCheck());
    EXPECT_FALSE(Editor().Recorder().Recording());
    ClickRecord();
    Act::Focus(Edit("edit_macro_action"));
    EXPECT_EQ(boxes.Seen(), std::vector<QString>{QStringLiteral("macro_hook_missing_text")});
    EXPECT_EQ(Edit("edit_macro_action")->placeholderText(), ui::GetText(QStringLiteral("macro_key_capture_missing_text")));
    EXPECT_EQ(Record(kFive).actionCount, 5);
}

TEST_F(MacroPageTest, Screenshots) {
    Select(kEmpty);
    C("macro_delay_option_3").Select();
    ClickRecord();
    const int keys[] = {kVkA, kVkB, 0x43};
    for (int vk : keys) {
        Hook(kKeyMsg, vk, 0);
        Hook(kKeyMsg, vk, 1);
    }
    Hook(kMouseMsg, 0x201, 0);
    Hook(kMouseMsg, 0x202, 0);
    ClickRecord();
    test::Pump(20);
    EXPECT_FALSE(Act::SaveScreenshot(wnd->GetWidget(), QStringLiteral("macro_page_recorded")).isEmpty());
    Select(kMixed);
    C("macro_action_list").SelectItem(0);
    test::Pump(20);
    EXPECT_FALSE(Act::SaveScreenshot(wnd->GetWidget(), QStringLiteral("macro_page_key_action")).isEmpty());
    C("macro_action_list").SelectItem(1);
    test::Pump(20);
    EXPECT_FALSE(Act::SaveScreenshot(wnd->GetWidget(), QStringLiteral("macro_page_move_action")).isEmpty());
    Select(kLocked);
    test::Pump(20);
    EXPECT_FALSE(Act::SaveScreenshot(wnd->GetWidget(), QStringLiteral("macro_page_locked")).isEmpty());
    // Rows redrawn in place after a move.
    Select(kMixed);
    Act::Click(C("btn_macro_move_up"));
    test::Pump(20);
    EXPECT_FALSE(Act::SaveScreenshot(wnd->GetWidget(), QStringLiteral("macro_page_moved_up")).isEmpty());
}

class MacroPageWithMouseTest : public MacroPageTest {
  protected:
    void SetUp() override {
        withMouse_ = true;
        MacroPageTest::SetUp();
    }
};

// Editing a macro the current profile uses redraws the button page (1127), and the next Apply
// sends the edited macro's block to the mouse.
TEST_F(MacroPageWithMouseTest, EditingAMacroTheProfileUsesReachesTheButtonsAndTheMouse) {
    ProfileData& p = *store().currentProfile;
    ASSERT_TRUE(AssignMacroToSlot(p.buttons[3], store().macroList, kFive, 1));
    Select(kFive);
    TypeAndLeave("edit_loop_time", QStringLiteral("9"));
    test::Pump(20);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(p.buttons[3].itemParam, 9);
    ProfileData saved{};
    const std::string profiles = Profiles();
    ASSERT_GE(profiles.size(), sizeof saved);
    std::memcpy(&saved, profiles.data() + store().appState.currentIndex * sizeof saved, sizeof saved);
    EXPECT_EQ(saved.buttons[3].itemParam, 9) << "profile.bin holds the slot's new copy";

    Click("btn_apply");
    ASSERT_TRUE(WaitIdle());
    const ButtonTableImage img = EncodeButtonTable(p, wnd->config());
    ASSERT_FALSE(img.macroBlocks.empty());
    EXPECT_EQ(img.macroBlocks[0][1], 9); // the block begins with the loop count
    EXPECT_EQ(MouseState()["blocks"]["1"], Hex(img.macroBlocks[0].data(), 128));

    // An edit of a macro no slot of the current profile holds redraws nothing.
    Select(kMixed);
    TypeAndLeave("edit_loop_time", QStringLiteral("4"));
    test::Pump(20);
    EXPECT_EQ(refreshes, 1);
}

} // namespace
} // namespace pl

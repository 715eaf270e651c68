// The language file holds a text for every language key the program uses.
#include <QtCore/QFile>
#include <set>

#include "ui/language.h"
#include "ui/testing/gui_test_base.h"

using namespace pl::ui;

namespace {

// Every language key that the program's windows, pages and tables use.
const char* const kProgramKeys[] = {
    "Backward_Button",
    "Forward_Button",
    "Kana/Roma",
    "L_Button",
    "M_Button",
    "R_Button",
    "Scroll_Down",
    "Scroll_Up",
    "Sleep",
    "`",
    "add_gun_dir_text",
    "add_gun_text",
    "add_macro_dir_text",
    "add_macro_text",
    "alt_text",
    "backward_text",
    "browser_backward_text",
    "browser_favorites_text",
    "browser_forward_text",
    "browser_home_text",
    "browser_refresh_text",
    "browser_search_text",
    "browser_stop_text",
    "button_off_text",
    "calculator_text",
    "click_text",
    "close_windows_text",
    "copy_text",
    "ctrl_text",
    "cut_text",
    "delete_gun_dir_text",
    "delete_gun_text",
    "delete_macro_dir_text",
    "delete_macro_text",
    "delete_profile_text",
    "device_no_permission_text",
    "double_click_text",
    "dpi_cycle_text",
    "dpi_down_text",
    "dpi_up_text",
    "email_text",
    "find_text",
    "fire_click_text",
    "forward_text",
    "import_profile_size_text",
    "input_gun_dir_text",
    "input_gun_text",
    "input_macro_dir_text",
    "input_macro_text",
    "juji_text",
    "key_'",
    "key_,",
    "key_-",
    "key_.",
    "key_/",
    "key_0",
    "key_1",
    "key_2",
    "key_3",
    "key_4",
    "key_5",
    "key_6",
    "key_7",
    "key_8",
    "key_9",
    "key_;",
    "key_=",
    "key_A",
    "key_App",
    "key_B",
    "key_BackSpace",
    "key_C",
    "key_Caplk",
    "key_D",
    "key_Delete",
    "key_Down",
    "key_E",
    "key_End",
    "key_Enter",
    "key_Esc",
    "key_F",
    "key_F1",
    "key_F10",
    "key_F11",
    "key_F12",
    "key_F2",
    "key_F3",
    "key_F4",
    "key_F5",
    "key_F6",
    "key_F7",
    "key_F8",
    "key_F9",
    "key_G",
    "key_H",
    "key_Home",
    "key_I",
    "key_Insert",
    "key_J",
    "key_K",
    "key_L",
    "key_LAlt",
    "key_LCtrl",
    "key_LShift",
    "key_LWin",
    "key_Left",
    "key_M",
    "key_N",
    "key_Num Lock",
    "key_Num_*",
    "key_Num_+",
    "key_Num_-",
    "key_Num_.",
    "key_Num_/",
    "key_Num_0",
    "key_Num_1",
    "key_Num_2",
    "key_Num_3",
    "key_Num_4",
    "key_Num_5",
    "key_Num_6",
    "key_Num_7",
    "key_Num_8",
    "key_Num_9",
    "key_Num_Enter",
    "key_O",
    "key_P",
    "key_Page Down",
    "key_Page Up",
    "key_Pause",
    "key_Print Scr",
    "key_Q",
    "key_R",
    "key_RAlt",
    "key_RCtrl",
    "key_RShift",
    "key_RWin",
    "key_Right",
    "key_S",
    "key_Scroll Lock",
    "key_Space",
    "key_T",
    "key_Tab",
    "key_U",
    "key_Up",
    "key_V",
    "key_W",
    "key_X",
    "key_Xiexian",
    "key_Y",
    "key_Z",
    "key_[",
    "key_]",
    "key_`",
    "key_down_action",
    "key_up_action",
    "light_mode_switch_text",
    "lock_pc_text",
    "media_player_text",
    "media_stop_text",
    "menu_text",
    "mode_switch_text",
    "mouse_move_text",
    "mouse_name_text",
    "mute_text",
    "my_computer_text",
    "new_text",
    "next_track_text",
    "no_connect_device_text",
    "no_name_text",
    "one_left_click_text",
    "open_text",
    "paste_text",
    "play_pause_text",
    "pre_track_text",
    "print_text",
    "profile_text",
    "redo_text",
    "rename_gun_dir_text",
    "rename_gun_text",
    "rename_macro_dir_text",
    "rename_macro_text",
    "report_cycle_text",
    "report_down_text",
    "report_up_text",
    "reset_profile_text",
    "run_command_text",
    "same_macro_dir_text",
    "same_macro_text",
    "save_text",
    "scroll_down_text",
    "scroll_text",
    "scroll_up_text",
    "select_all_text",
    "send_gun_text",
    "set_gun_text",
    "set_macro_text",
    "shift_text",
    "show_desktop_text",
    "start_recording_text",
    "stop_recording_text",
    "swap_windows_text",
    "three_click_text",
    "update_fw_text",
    "updater_missing_text",
    "volume_down_text",
    "volume_up_text",
    "warning_title_text",
    "website_text",
    "win_text",
    "￥",
};

// The fixture adds nothing of its own. The tests read CurrentLanguage() without loading a file
// first, so they rely on the base fixture having a language in place.
class LanguageTest : public test::GuiTestBase {};

// Gathers the missing keys before comparing, so one run reports the whole gap and not just the
// first key. When a window starts to use a new key, it has to be added to kProgramKeys as well, or
// this test can't notice that its text is absent.
TEST_F(LanguageTest, EveryProgramKeyHasAText) {
    std::vector<std::string> missing;
    // The table holds a key outside ASCII, so the keys are converted as UTF-8; a Latin-1
    // conversion would look up a different string.
    for (const char* key : kProgramKeys)
        if (!CurrentLanguage().Has(QString::fromUtf8(key)))
            missing.push_back(key);
    // Compared with an empty vector instead of testing empty(), because a failed comparison prints
    // the keys that are left in it.
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(CurrentLanguage().Text(u"website_text"), QString())
        << "no website: the logo button does nothing";
    EXPECT_EQ(CurrentLanguage().GetText("key_A"), "A");
    EXPECT_EQ(CurrentLanguage().GetText("L_Button"), "Left button");
    // A key outside ASCII goes in and its text comes out as UTF-8 bytes, so GetText must convert
    // both ways as UTF-8.
    EXPECT_EQ(CurrentLanguage().GetText("\xEF\xBF\xA5"), "\xEF\xBF\xA5");
}

// A key without a text comes back in square brackets, so a gap in the language file can be seen on
// screen and names the key to add.
TEST_F(LanguageTest, MissingKeysShowVisibly) {
    EXPECT_EQ(CurrentLanguage().GetText("never_defined_text"), "[never_defined_text]");
    EXPECT_EQ(CurrentLanguage().GetText(""), "");
    // Bound to pl::ITextLookup, so code that knows just this interface must get the same texts as
    // code that holds the Language.
    const pl::ITextLookup& lookup = CurrentLanguage();
    EXPECT_EQ(lookup.GetText("ok_text"), "OK");
}

// A load that fails must return false, fill in the error and leave the earlier texts as they were.
// A loader that clears its table before it has accepted the new text would lose "a" here.
TEST_F(LanguageTest, BadFilesKeepTheLoadedTexts) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The cases fail at different points: "wrong root" is well-formed XML with another root
    // element, while "unclosed" starts correctly and breaks after a text has already been read.
    const Case cases[] = {
        {"not xml", "this is not xml"},
        {"wrong root", "<texts><text key=\"ok_text\">x</text></texts>"},
        {"unclosed", "<language><text key=\"ok_text\">x</language>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // A new object for each case, so the outcome of one bad load can't carry over into the
        // next.
        Language lang;
        ASSERT_TRUE(lang.LoadFromString(QStringLiteral("<language><text key=\"a\">A</text></language>")));
        QString error;
        EXPECT_FALSE(lang.LoadFromString(QString::fromUtf8(c.text), &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(lang.Text(u"a"), QStringLiteral("A")) << c.name;
    }
    // A missing file is reported by the return value as well; the error argument can be left out.
    Language lang;
    EXPECT_FALSE(lang.Load(ExeDir() + QStringLiteral("no_such_file.xml")));
    // Escaped characters and an unknown element are read as they should be.
    ASSERT_TRUE(lang.LoadFromString(QStringLiteral(
        "<language name=\"T\"><note/><text key=\"k&amp;1\">a &lt;b&gt; &amp; c</text></language>")));
    // Escapes are resolved in the key as well as in the text: k&amp;1 is stored as k&1, so that is
    // the form a caller has to ask for.
    EXPECT_EQ(lang.Text(u"k&1"), QStringLiteral("a <b> & c"));
    EXPECT_EQ(lang.Name(), QStringLiteral("T"));
}

} // namespace

// The gun page's editor as the user meets it: the real main window (offscreen), the page's
// skin, the library selecting guns, and a virtual mouse receiving what Apply sends.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "guns/gun_editing.h"
#include "guns/gun_page.h"
#include "guns/gun_page_editor.h"
#include "guns/gun_pattern_view.h"
#include "guns/gun_record.h"
#include "settings/button_table.h"
#include "storage/names.h"
#include "tests/app/main_window_fixture.h"
#include "ui/testing/gui_test_base.h"

namespace pl {
namespace {

// Count and listed bullets are independent, so a record can be given a count such as 40. Bullets
// not listed keep the values NewGunRecord set.
GunData Gun(const char16_t* name, int count, std::initializer_list<GunBullet> bullets = {}) {
    GunData g = NewGunRecord(u"A", name);
    g.bulletCount = static_cast<uint8_t>(count);
    int i = 0;
    for (const GunBullet& b : bullets)
        g.bullets[i++] = b;
    return g;
}

// A pull that drifts: down and a little left, then right.
GunData Spray() {
    // Successive x offsets are 0, -1, -2 repeated over ten bullets, then 3 ten times, then 1.
    // Summed, x reaches -9 after bullet 10, 21 after bullet 20 and 31 at the end. Y starts at 14,
    // falls to 9 over six bullets and stays at 5, 189 in total; delays cycle through 95, 100, 105
    // and 110.
    GunData g = Gun(u"Spray", 30);
    for (int i = 0; i < 30; ++i)
        g.bullets[i] = {i < 10 ? -(i % 3) : (i < 20 ? 3 : 1), i < 6 ? 14 - i : 5, 0,
                        uint16_t(95 + (i % 4) * 5)};
    return g;
}

// Formats bytes as the mouse's state prints its blocks: two lower-case digits each with single
// spaces between, such as "0a ff". The buffer's four characters just fit a space, two digits and
// the terminator.
std::string Hex(const uint8_t* p, std::size_t n) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : " %02x", p[i]);
        out += buf;
    }
    return out;
}

// Lets table-driven cases name the field to compare, for records in memory and from the file
// alike.
int FieldOf(const GunBullet& b, BulletField f) {
    return f == BulletField::X ? b.x : f == BulletField::Y ? b.y : b.delay;
}

// The user's actions of the UI test base, for a test on the main window's own fixture.
struct Act : ui::test::GuiTestBase {
    using GuiTestBase::ClearAndType;
    using GuiTestBase::Click;
    using GuiTestBase::Focus;
    using GuiTestBase::PickComboItem;
    using GuiTestBase::SaveScreenshot;
    // The test framework declares this as pure virtual, so it needs a body for the class to be
    // complete. The helpers above are called as Act::Click and so on, without an object.
    void TestBody() override {}
};

// Gun indices of the library the tests start with (folder A, in this order).
enum : int { kTwelve = 1, kSpray, kLocked, kShort, kForeign, kEdge };

// Starts the real window on a prepared gun library and opens the gun page. Tests act through the
// page's controls and then compare three places: the control, the live record and the file.
class GunPageTest : public MainWindowTest {
  protected:
    // The library is written by a separate store before the window starts, so the window loads it
    // from disk. The order of the add calls must match the index enum, with the folder marker at
    // index 0.
    void SetUp() override {
        MainWindowTest::SetUp();
        RecordStore seed(dir.path());
        auto add = [&](const GunData& g) { seed.gunList.push_back(std::make_unique<GunData>(g)); };
        add(NewGunFolderMarker(u"A"));
        add(Gun(u"Twelve", 12, {{4, 7, 0, 80}, {-3, 9, 0, 90}}));
        add(Spray());
        GunData locked = Gun(u"Sealed", 12, {{4, 4, 0, 100}});
        locked.locked = 1;
        add(locked);
        add(Gun(u"Short", 5, {{2, 5, 0, 10}, {-1, 7, 0, 10}, {-4, 0, 0, 10}, {3, -2, 0, 10}, {0, 1, 0, 10}}));
        GunData foreign = Gun(u"Foreign", 40, {{300, 2, 0, 5}});
        add(foreign);
        add(Gun(u"Edge", 30, {{4, 4, 0, 100}, {127, -127, 0, 10}, {-127, 127, 0, 1270}}));
        ASSERT_TRUE(seed.SaveGuns());
        Start(withMouse_);
        // Without a mouse the window may open its "no device" box. The recorded boxes are cleared
        // once it is gone, so a test that expects none sees just what it caused itself.
        ASSERT_TRUE(WaitUntil([&] { return !wnd->NoDeviceBoxOpen(); }));
        boxes.Clear();
        // The window's own callback is kept and still called after counting. Replacing it outright
        // would stop the button page from being redrawn.
        auto old = wnd->refreshButtons;
        wnd->refreshButtons = [this, old] {
            ++refreshes;
            if (old)
                old();
        };
        Click("gun_btn");
        test::Pump(20);
    }

    // The casts are unchecked and rely on what the window registers as "GunPage" and on the editor
    // that page holds; changing either type means changing these two lines.
    CGunPage* Page() { return static_cast<CGunPage*>(wnd->page(QStringLiteral("GunPage"))); }
    CGunEditor& Editor() { return static_cast<CGunPageEditor*>(Page()->Editor())->Editor(); }
    // Picks gun index g in the gun list, as the user does.
    void Select(int g) {
        // The folder marker at index 0 has no row in the list, so gun index 1 is list row 0.
        C("gun_list").SelectItem(g - 1);
        test::Pump(5);
    }
    // Declaring any C here hides the base class's, so the narrow-string form is repeated beside
    // the one for control names.
    ui::Control C(const char* name) { return MainWindowTest::C(name); }
    ui::Control C(const std::u16string& name) { return wnd->FindControl(QString::fromStdU16String(name)); }
    QLineEdit* EditOf(BulletField f, int row) { return C(BulletEditControlName(f, row)).as<QLineEdit>(); }
    QPushButton* Step(BulletField f, bool up, int row) {
        return C(StepButtonControlName(f, up, row)).as<QPushButton>();
    }
    // Takes the focus away from a bullet field, which is the moment its typed text gets stored.
    void Leave() { Act::Focus(C("edit_gun_name").widget()); }
    // Returns the live record, not a copy. A test that needs the state before an edit has to copy
    // it first.
    GunData& Record(int g) { return *store().gunList[static_cast<std::size_t>(g)]; }
    // The gun file as stored, once the saves asked for so far are written.
    std::string GunFile() {
        // Saves may still be under way when an edit returns; reading the file without this wait
        // could give the old contents.
        store().WaitForSaves();
        return dir.ReadFile("Data/gun.bin");
    }
    // Cuts one GunData out of the file by position. If the file is too short, the result stays all
    // zero.
    GunData FileRecord(int g) {
        GunData r{};
        const std::string bytes = GunFile();
        if (bytes.size() >= (g + 1) * sizeof r)
            std::memcpy(&r, bytes.data() + g * sizeof r, sizeof r);
        return r;
    }
    // Delivers a notification to the page as its controls would.
    void Send(const char* type, const QString& sender, uintptr_t wparam = 0) {
        // Dispatching straight to the page's handler skips the widgets, so a disabled or hidden
        // control can still appear to send something. The locked gun test depends on that.
        ui::TNotify n;
        n.type = QString::fromLatin1(type);
        n.sender = sender;
        n.control = wnd->FindControl(sender).widget();
        n.virtualWnd = QStringLiteral("GunPage");
        n.wParam = wparam;
        wnd->PM().GetVirtualWnd(QStringLiteral("GunPage"))->LoopDispatch(n);
    }
    QWidget* PageWidget() { return C("gun_page").widget(); }

    // Read during SetUp, so a derived fixture has to set it before calling this class's SetUp.
    bool withMouse_ = false;
    int refreshes = 0;
};

TEST_F(GunPageTest, SelectingAGunShowsItsRowsCountAndName) {
    const struct {
        int gun;
        int rows;
        int item;
        const char* name;
    } cases[] = {
        {kTwelve, 12, 11, "Twelve"}, {kSpray, 30, 29, "Spray"},
        {kShort, 5, 4, "Short"},     {kForeign, 30, 29, "Foreign"}, // a count over 30 shows 30 rows
        {kLocked, 0, -1, ""},                                       // a locked gun shows no rows and no name
    };
    EXPECT_EQ(C("zidan_combo").GetCount(), 30);
    for (const auto& c : cases) {
        Select(c.gun);
        // Visits all rows for each gun, because going from 30 rows to 5 must also hide those the
        // previous gun had shown.
        for (int n = 1; n <= 30; ++n)
            EXPECT_EQ(C(BulletRowControlName(n)).IsVisible(), n <= c.rows) << c.name << " row " << n;
        EXPECT_EQ(C("zidan_combo").GetCurSel(), c.item) << c.name;
        EXPECT_EQ(C("edit_gun_name").GetText(), QString::fromLatin1(c.name));
    }
    Select(kTwelve);
    EXPECT_EQ(EditOf(BulletField::X, 2)->text(), QStringLiteral("-3"));
    EXPECT_EQ(EditOf(BulletField::Delay, 1)->text(), QStringLiteral("80"));
    EXPECT_EQ(EditOf(BulletField::Delay, 30)->text(),
              QStringLiteral("10")); // hidden rows hold their values too
    // Six selections in a row, and none of them counts as an edit.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(GunPageTest, BulletCountIsStoredInRecordAndFile) {
    Select(kTwelve);
    // Picks the twentieth item, which starts from 0 as item 19. Checking rows 20 and 21 covers
    // both sides of the new count.
    Act::PickComboItem(C("zidan_combo").widget(), 19);
    EXPECT_EQ(Record(kTwelve).bulletCount, 20);
    EXPECT_EQ(FileRecord(kTwelve).bulletCount, 20);
    EXPECT_TRUE(C(BulletRowControlName(20)).IsVisible());
    EXPECT_FALSE(C(BulletRowControlName(21)).IsVisible());
}

TEST_F(GunPageTest, TypedValuesAreLimitedAtOnceAndStoredOnLeaving) {
    Select(kSpray);
    const struct {
        BulletField field;
        int row;
        const char* typed;
        const char* whileTyping;
        const char* after;
        int stored;
    } cases[] = {
        {BulletField::Y, 3, "200", "127", "127", 127}, {BulletField::X, 4, "-300", "-127", "-127", -127},
        {BulletField::Delay, 5, "5", "5", "10", 10},   {BulletField::Delay, 6, "3000", "3000", "1270", 1270},
        {BulletField::X, 7, "abc", "abc", "0", 0},     {BulletField::Y, 8, "-42", "-42", "-42", -42},
    };
    // The offsets are cut as soon as they pass 127 either way, while a delay such as "3000" stays
    // as typed until the focus leaves and then becomes 1270.
    for (const auto& c : cases) {
        QLineEdit* e = EditOf(c.field, c.row);
        // A copy is needed here, since a reference to the live record would change together with
        // it and prove nothing.
        const GunBullet before = Record(kSpray).bullets[c.row - 1];
        Act::ClearAndType(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.whileTyping)) << c.typed;
        EXPECT_EQ(FieldOf(Record(kSpray).bullets[c.row - 1], c.field), FieldOf(before, c.field))
            << c.typed << ": nothing is stored while typing";
        Leave();
        EXPECT_EQ(e->text(), QString::fromLatin1(c.after)) << c.typed;
        EXPECT_EQ(FieldOf(Record(kSpray).bullets[c.row - 1], c.field), c.stored) << c.typed;
        // The read waits for pending saves, so this also proves that leaving the field asked for
        // one.
        EXPECT_EQ(FieldOf(FileRecord(kSpray).bullets[c.row - 1], c.field), c.stored) << c.typed;
    }
}

TEST_F(GunPageTest, StepButtonsMoveByOneAndStopAtTheLimits) {
    Select(kEdge);
    const struct {
        BulletField field;
        bool up;
        int row;
        int value;
    } cases[] = {
        {BulletField::X, false, 1, 5},      {BulletField::X, true, 1, 4},
        {BulletField::Y, true, 1, 5},       {BulletField::Y, false, 1, 4},
        {BulletField::Delay, true, 1, 101}, {BulletField::Delay, false, 1, 100},
        {BulletField::X, false, 2, 127},    {BulletField::Y, false, 2, -127},
        {BulletField::Delay, false, 2, 10}, {BulletField::X, true, 3, -127},
        {BulletField::Y, true, 3, 127},     {BulletField::Delay, true, 3, 1270},
    };
    // The cases build on each other: each pair on row 1 goes up by one and back, which leaves the
    // row at 4, 4 and 100. Rows 2 and 3 start at the limits and must not move.
    for (const auto& c : cases) {
        QPushButton* b = Step(c.field, c.up, c.row);
        ASSERT_NE(b, nullptr);
        Act::Click(b);
        EXPECT_EQ(EditOf(c.field, c.row)->text(), QString::number(c.value)) << c.row;
        EXPECT_EQ(FieldOf(Record(kEdge).bullets[c.row - 1], c.field), c.value) << c.row;
        EXPECT_EQ(FieldOf(FileRecord(kEdge).bullets[c.row - 1], c.field), c.value) << c.row;
    }
    // The row of the last press is marked, until another gun is shown.
    EXPECT_TRUE(C(BulletRowControlName(3)).widget()->property("current").toBool());
    Select(kSpray);
    EXPECT_FALSE(C(BulletRowControlName(3)).widget()->property("current").toBool());
    // The mark on the row and the selected bullet in the picture are separate, and both must be
    // reset when another gun is shown.
    EXPECT_EQ(Editor().Pattern()->SelectedBullet(), 0);
}

// Up and Down in a field step it as its upper and lower buttons do, limits included.
TEST_F(GunPageTest, ArrowKeysStepTheField) {
    Select(kEdge);
    const struct {
        BulletField field;
        int row;
        Qt::Key key;
        int value;
    } cases[] = {
        {BulletField::X, 1, Qt::Key_Up, 5},        {BulletField::Y, 1, Qt::Key_Down, 3},
        {BulletField::Delay, 1, Qt::Key_Up, 101},  {BulletField::X, 2, Qt::Key_Up, 127},
        {BulletField::Delay, 2, Qt::Key_Down, 10},
    };
    for (const auto& c : cases) {
        QLineEdit* e = EditOf(c.field, c.row);
        Act::Focus(e);
        QTest::keyClick(e, c.key);
        EXPECT_EQ(e->text(), QString::number(c.value)) << c.row;
        EXPECT_EQ(FieldOf(Record(kEdge).bullets[c.row - 1], c.field), c.value) << c.row;
    }
    // One read of the file at the end is enough: the delay of row 1 was stepped from 100 to 101 by
    // a key, and key steps must be saved as button steps are.
    EXPECT_EQ(FieldOf(FileRecord(kEdge).bullets[0], BulletField::Delay), 101);
}

TEST_F(GunPageTest, LockedGunNeverChangesWhateverItReceives) {
    Select(kLocked);
    // Taken before any input, so the final comparison covers the whole record, including fields
    // without a control.
    const GunData before = Record(kLocked);
    const std::string fileBefore = GunFile();
    EXPECT_FALSE(C("zidan_combo").IsEnabled());
    EXPECT_FALSE(C("edit_gun_name").IsEnabled());
    // Typed fields, steps and a bullet count. (Renaming works on a locked gun, as on a locked
    // macro: the library page tests cover it.)
    EditOf(BulletField::X, 1)->setText(QStringLiteral("50"));
    // Plays the loss of focus after text was forced into the field. The editor must discard the 50
    // and show 0 again.
    Send(ui::notify::kKillFocus, QStringLiteral("edit_zidan_x_1"));
    EXPECT_EQ(EditOf(BulletField::X, 1)->text(), QStringLiteral("0"));
    EditOf(BulletField::Delay, 2)->setText(QStringLiteral("500"));
    Send(ui::notify::kKillFocus, QStringLiteral("edit_zidan_delay_2"));
    Send(ui::notify::kClick, QStringLiteral("zidan_y_up_btn_1"));
    Send(ui::notify::kClick, QStringLiteral("zidan_delay_down_btn_3"));
    Send(ui::notify::kItemSelect, QStringLiteral("zidan_combo"), 19);
    // Gives any work the notifications queued a chance to run before the checks, so a delayed
    // change would be noticed.
    test::Pump(20);
    EXPECT_EQ(std::memcmp(&Record(kLocked), &before, sizeof before), 0);
    EXPECT_EQ(GunFile(), fileBefore);
    // The refusal is silent: no message box may open for any of these inputs.
    EXPECT_TRUE(boxes.Seen().empty());
    for (int n = 1; n <= 30; ++n)
        EXPECT_FALSE(C(BulletRowControlName(n)).IsVisible()) << n;
    ASSERT_NE(Editor().Pattern(), nullptr);
    EXPECT_TRUE(Editor().Pattern()->Points().empty());
    // The picture names the reason in the user's language instead of being left blank.
    EXPECT_EQ(Editor().Pattern()->Placeholder(), ui::GetText(u"gun_locked_text"));
}

TEST_F(GunPageTest, ForeignRecordShowsValidValuesAndIsStoredOnlyWhenEdited) {
    Select(kForeign);
    const std::string fileBefore = GunFile();
    EXPECT_EQ(EditOf(BulletField::X, 1)->text(), QStringLiteral("127"));
    EXPECT_EQ(EditOf(BulletField::Delay, 1)->text(), QStringLiteral("10"));
    Act::Focus(EditOf(BulletField::X, 1));
    Leave(); // passing through a field is no edit
    // Leaving a field whose text was not changed must not save, or merely looking at an odd record
    // would rewrite it.
    EXPECT_EQ(GunFile(), fileBefore);
    EXPECT_EQ(Record(kForeign).bulletCount, 40);
    // One step on a single field is enough to store the limited form of everything: y 2 becomes 3,
    // count 40 becomes 30, x 300 becomes 127 and delay 5 becomes 10.
    Act::Click(Step(BulletField::Y, true, 1));
    const GunData stored = FileRecord(kForeign);
    EXPECT_EQ(stored.bulletCount, 30);
    EXPECT_EQ(stored.bullets[0].x, 127);
    EXPECT_EQ(stored.bullets[0].y, 3);
    EXPECT_EQ(stored.bullets[0].delay, 10);
}

TEST_F(GunPageTest, PictureFollowsTheCumulativeOffsets) {
    Select(kShort);
    GunPatternView* view = Editor().Pattern();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    // Running sums of the gun's five offsets; the last bullet adds (0,1) to (0,10).
    EXPECT_EQ(view->Points(), (std::vector<PatternPoint>{{2, 5}, {1, 12}, {-3, 12}, {0, 10}, {0, 11}}));
    EXPECT_EQ(view->SelectedBullet(), 0);

    Act::Click(Step(BulletField::X, false, 2)); // x of bullet 2: -1 -> 0
    // The change of +1 at bullet 2 carries through to every later point, while the first stays at
    // (2,5).
    EXPECT_EQ(view->Points(), (std::vector<PatternPoint>{{2, 5}, {2, 12}, {-2, 12}, {1, 10}, {1, 11}}));
    EXPECT_EQ(view->SelectedBullet(), 2);
    Act::ClearAndType(EditOf(BulletField::Y, 3), QStringLiteral("9")); // followed while typing
    // Bullet 2 ends at y 12, and the 9 being typed makes it 21 for bullet 3, before anything is
    // stored.
    EXPECT_EQ(view->Points()[2], (PatternPoint{-2, 21}));
    EXPECT_EQ(view->SelectedBullet(), 3);
    Act::PickComboItem(C("zidan_combo").widget(), 1);
    EXPECT_EQ(view->Points().size(), 2u);
    Select(kTwelve);
    EXPECT_EQ(view->Points().size(), 12u);
    // Selecting another gun starts the sums afresh: 4-3 and 7+9 give (1,16).
    EXPECT_EQ(view->Points()[1], (PatternPoint{1, 16}));
}

// Screenshots of the page: a full 30-bullet pattern, a short one and a locked gun.
TEST_F(GunPageTest, Screenshots) {
    const struct {
        int gun;
        const char* shot;
        // Row whose Y field gets the focus for the picture; 0 means none, as the locked gun has no
        // visible row to focus.
        int focusRow;
    } cases[] = {
        {kSpray, "gun_page_30_bullets", 7}, {kShort, "gun_page_short", 3}, {kLocked, "gun_page_locked", 0}};
    for (const auto& c : cases) {
        Select(c.gun);
        if (c.focusRow > 0)
            Act::Focus(EditOf(BulletField::Y, c.focusRow));
        test::Pump(30);
        // SaveScreenshot returns an empty string on failure, so the test checks that a picture was
        // made, not what it looks like.
        EXPECT_FALSE(Act::SaveScreenshot(wnd->GetWidget(), QString::fromLatin1(c.shot)).isEmpty());
    }
}

class GunPageWithMouseTest : public GunPageTest {
  protected:
    // The flag has to be set first because the base SetUp passes it to Start, which decides
    // whether a virtual mouse runs.
    void SetUp() override {
        withMouse_ = true;
        GunPageTest::SetUp();
    }
};

// Editing a gun that the current profile uses redraws the button page (1127), and the next
// Apply sends the edited gun to the mouse.
TEST_F(GunPageWithMouseTest, EditingAGunTheProfileUsesReachesTheButtonsAndTheMouse) {
    ProfileData& p = *store().currentProfile;
    // Puts the gun into a slot of the current profile, which copies its bullets there. The
    // assignment itself raises no redraw, so the single one expected below comes from the edit.
    ASSERT_TRUE(AssignGunToSlot(p.buttons[3], store().gunList, kTwelve, 0, kDefaultGunColor));
    Select(kTwelve);
    Act::Click(Step(BulletField::Y, true, 1)); // 7 -> 8
    test::Pump(20);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(p.buttons[3].gunBullets[0].y, 8);
    store().WaitForSaves();
    const std::string profiles = Profiles(); // the slot's copy is saved too
    ASSERT_GE(profiles.size(), sizeof(ProfileData));
    ProfileData saved;
    // The profile file holds plain ProfileData records, and the first one is the current profile
    // here. Copying the bytes into a local object avoids reading the struct through a misaligned
    // pointer.
    std::memcpy(&saved, profiles.data(), sizeof saved);
    EXPECT_EQ(saved.buttons[3].gunBullets[0].y, 8);

    Click("btn_apply");
    ASSERT_TRUE(WaitIdle());
    // The expected bytes come from encoding the profile after the edit, so the test proves that
    // the mouse holds the edited gun; it does not check the encoding itself.
    const ButtonTableImage img = EncodeButtonTable(p, wnd->config());
    ASSERT_FALSE(img.gunBlocks.empty());
    const auto state = MouseState();
    // The gun takes two blocks of 128 bytes, compared as hex text with what the mouse reports as
    // blocks 5 and 6.
    EXPECT_EQ(state["blocks"]["5"], Hex(img.gunBlocks[0].first.data(), 128));
    EXPECT_EQ(state["blocks"]["6"], Hex(img.gunBlocks[0].second.data(), 128));

    // An edit of a gun only another profile holds redraws nothing, but that slot follows too.
    store().profileList.push_back(std::make_unique<ProfileData>(p));
    // Fetched after the profile was added to the list. The earlier reference p stays valid, since
    // the list holds pointers and growing it does not move the profiles.
    ProfileData& other = *store().profileList.back();
    ASSERT_TRUE(AssignGunToSlot(other.buttons[5], store().gunList, kSpray, 0, kDefaultGunColor));
    Select(kSpray);
    Act::Click(Step(BulletField::Y, true, 1));
    test::Pump(20);
    // Still the one redraw from the first edit.
    EXPECT_EQ(refreshes, 1);
    // Spray() builds the gun anew, so its first y of 14 is the value before the step and the slot
    // must hold 15.
    EXPECT_EQ(other.buttons[5].gunBullets[0].y, Spray().bullets[0].y + 1);
}

} // namespace
} // namespace pl

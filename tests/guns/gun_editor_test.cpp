// The gun editor on real widgets: rows, fields, step buttons, the bullet count and the picture.
#include "guns/gun_editor.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cstring>
#include <fstream>
#include <iterator>

#include "guns/gun_pattern_view.h"
#include "guns/gun_record.h"
#include "storage/record_store.h"
#include "ui/messages.h"
#include "ui/testing/gui_test_base.h"
#include "ui/window.h"

namespace pl {
namespace {

// A window holding the editor's controls as the gun page does.
constexpr char kSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>GunEditorTest</class>
 <widget class="QWidget" name="root"><property name="geometry"><rect><x>0</x><y>0</y><width>420</width><height>410</height></rect></property>
  <property name="virtualwnd" stdset="0"><string>GunPage</string></property>
  <widget class="QLineEdit" name="edit_gun_name"><property name="geometry"><rect><x>10</x><y>10</y><width>400</width><height>34</height></rect></property></widget>
  <widget class="QFrame" name="gun_count_box"><property name="geometry"><rect><x>10</x><y>50</y><width>400</width><height>40</height></rect></property></widget>
  <widget class="QFrame" name="gun_bullets_box"><property name="geometry"><rect><x>10</x><y>100</y><width>222</width><height>300</height></rect></property></widget>
  <widget class="QFrame" name="gun_pattern_box"><property name="geometry"><rect><x>242</x><y>100</y><width>168</width><height>300</height></rect></property></widget>
 </widget>
</ui>
)";

// Counts the requests to redraw the buttons and still passes them to the base class, so the window
// behaves as usual while a test reads the count.
class Host : public ui::WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("GunEditorTest"); }
    QString GetSkinFile() const override { return QStringLiteral("gunedittest.xml"); }
    intptr_t HandleCustomMessage(unsigned msg, uintptr_t w, intptr_t l, bool& handled) override {
        if (msg == ui::kMsgRefreshButtons)
            ++refreshes;
        return WindowImplBase::HandleCustomMessage(msg, w, l, handled);
    }
    int refreshes = 0;
};

// Routes the five notification kinds the editor handles to its methods. The handlers keep a
// reference to the editor, so the editor must outlive the pump.
class Pump : public ui::CNotifyPump {
  public:
    explicit Pump(CGunEditor& e) {
        On(QString::fromLatin1(ui::notify::kClick), [&e](ui::TNotify& n) { e.OnClick(n); });
        On(QString::fromLatin1(ui::notify::kItemSelect), [&e](ui::TNotify& n) { e.OnItemSelect(n); });
        On(QString::fromLatin1(ui::notify::kKillFocus), [&e](ui::TNotify& n) { e.OnKillFocus(n); });
        On(QString::fromLatin1(ui::notify::kTextChanged), [&e](ui::TNotify& n) { e.OnTextChanged(n); });
        On(QString::fromLatin1(ui::notify::kSetFocus), [&e](ui::TNotify& n) { e.OnSetFocus(n); });
    }
};

// The count is independent of the bullets listed: a gun may have count 12 and one bullet given,
// and the rest keep what NewGunRecord set, which the tests see as offsets 0 and delay 10. A count
// of 40 is possible too and makes a record that breaks the limits.
GunData Gun(const char16_t* name, int count, std::initializer_list<GunBullet> bullets = {}) {
    GunData g = NewGunRecord(u"A", name);
    g.bulletCount = static_cast<uint8_t>(count);
    int i = 0;
    for (const GunBullet& b : bullets)
        g.bullets[i++] = b;
    return g;
}

class GunEditorTest : public ui::test::GuiTestBase {
  protected:
    // The skin file has to exist before the window is created, because Host names it as its skin.
    // The editor is initialised after creation, when the window's controls can be found.
    void SetUp() override {
        GuiTestBase::SetUp();
        QFile f(ResDir() + QStringLiteral("/gunedittest.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSkin);
        f.close();
        store = std::make_unique<RecordStore>(ExeDir().toStdString());
        store->LoadState();
        // Two profiles let a test tell the current profile from another one. The profiles are held
        // by pointer, so currentProfile stays valid when the list grows.
        store->profileList.push_back(std::make_unique<ProfileData>());
        store->profileList.push_back(std::make_unique<ProfileData>());
        store->currentProfile = store->profileList[0].get();
        // The folder marker takes index 0, so the first gun a test adds gets index 1.
        store->gunList.push_back(std::make_unique<GunData>(NewGunFolderMarker(u"A")));
        editor = std::make_unique<CGunEditor>(*store, host.Handle());
        pump = std::make_unique<Pump>(*editor);
        ASSERT_TRUE(host.Create(nullptr, QString(), ui::kWindowNormal));
        host.PM().AddVirtualWnd(QStringLiteral("GunPage"), pump.get());
        editor->Init(&host.PM());
        host.ShowWindow(true);
        ProcessEvents();
    }
    // The pump is unregistered before the window closes, so that closing cannot deliver a
    // notification through a pump about to be destroyed.
    void TearDown() override {
        host.PM().RemoveVirtualWnd(QStringLiteral("GunPage"));
        host.Close();
        ProcessEvents();
        GuiTestBase::TearDown();
    }
    // Saves straight away, so the file matches memory before the test edits anything, and returns
    // the index that LoadGun and FileRecord take.
    int Add(const GunData& g) {
        store->gunList.push_back(std::make_unique<GunData>(g));
        store->SaveGuns();
        return static_cast<int>(store->gunList.size()) - 1;
    }
    std::vector<uint8_t> GunFile() const {
        std::ifstream f(store->FilePath(kGunFileName), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // The gun file is read as a plain array of GunData, so record n starts at n * sizeof(GunData).
    // A file too short for the record gives an all-zero one, which then fails the comparisons
    // instead of reading past the end.
    GunData FileRecord(int index) const {
        GunData g{};
        const auto bytes = GunFile();
        if (bytes.size() >= (index + 1) * sizeof g)
            std::memcpy(&g, bytes.data() + index * sizeof g, sizeof g);
        return g;
    }
    ui::Control C(const QString& name) { return host.FindControl(name); }
    ui::Control C(const std::u16string& name) { return C(QString::fromStdU16String(name)); }
    // Controls are looked up by the same name functions the editor's parsers are tested against.
    // The result is a raw widget pointer that belongs to the window.
    QLineEdit* EditOf(BulletField f, int row) { return C(BulletEditControlName(f, row)).as<QLineEdit>(); }
    QPushButton* Step(BulletField f, bool up, int row) {
        return C(StepButtonControlName(f, up, row)).as<QPushButton>();
    }
    // Moves the focus to the name field, so the bullet field being edited loses it; that loss is
    // what makes the editor store the typed value.
    void Leave() { Focus(C(QStringLiteral("edit_gun_name")).widget()); }

    // Members are destroyed in reverse order: pump, editor, store, host. The pump refers to the
    // editor, and the editor to the store and the host's handle, so reordering these lines would
    // leave references to dead objects.
    Host host;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<CGunEditor> editor;
    std::unique_ptr<Pump> pump;
};

TEST_F(GunEditorTest, LoadShowsTheGunsRowsCountAndName) {
    const int g = Add(Gun(u"Ak", 12, {{4, 7, 0, 80}}));
    editor->LoadGun(g);
    // All 30 rows exist the whole time; the count decides which are visible.
    for (int n = 1; n <= 30; ++n)
        EXPECT_EQ(C(BulletRowControlName(n)).IsVisible(), n <= 12) << n;
    // Combo items start at 0 for one bullet, so a count of 12 selects item 11.
    EXPECT_EQ(C(QStringLiteral("zidan_combo")).GetCurSel(), 11);
    EXPECT_EQ(C(QStringLiteral("zidan_combo")).GetCount(), 30);
    EXPECT_EQ(C(QStringLiteral("edit_gun_name")).GetText(), QStringLiteral("Ak"));
    EXPECT_EQ(EditOf(BulletField::X, 1)->text(), QStringLiteral("4"));
    EXPECT_EQ(EditOf(BulletField::Delay, 1)->text(), QStringLiteral("80"));
    EXPECT_EQ(EditOf(BulletField::Delay, 30)->text(), QStringLiteral("10")); // hidden rows too
    // Loading is no edit and must not ask for a redraw of the buttons.
    EXPECT_EQ(host.refreshes, 0);
    ProcessEvents();
    SaveScreenshot(host.GetWidget(), QStringLiteral("gun_editor_harness"));
}

TEST_F(GunEditorTest, CountComboStoresInRecordAndFile) {
    const int g = Add(Gun(u"Ak", 12));
    editor->LoadGun(g);
    // Item 19 stands for 20 bullets. The choice is stored at once, with no focus change needed,
    // and the row right after the new count must be hidden.
    PickComboItem(C(QStringLiteral("zidan_combo")).widget(), 19);
    EXPECT_EQ(store->gunList[g]->bulletCount, 20);
    EXPECT_EQ(FileRecord(g).bulletCount, 20);
    EXPECT_TRUE(C(BulletRowControlName(20)).IsVisible());
    EXPECT_FALSE(C(BulletRowControlName(21)).IsVisible());
}

// Offsets are limited while typing: "200" turns into "127" with its last digit. A delay is left
// alone until the field loses the focus, since "5" may be the start of "500"; it then becomes 10.
// Text without a number becomes 0.
TEST_F(GunEditorTest, TypedValuesAreLimitedAndStoredOnLeaving) {
    const int g = Add(Gun(u"Ak", 30));
    editor->LoadGun(g);
    const struct {
        BulletField field;
        int row;
        const char* typed;
        const char* shownWhileTyping;
        const char* shownAfter;
        int stored;
    } cases[] = {
        {BulletField::Y, 3, "200", "127", "127", 127}, {BulletField::X, 4, "-300", "-127", "-127", -127},
        {BulletField::Delay, 5, "5", "5", "10", 10},   {BulletField::Delay, 6, "3000", "3000", "1270", 1270},
        {BulletField::X, 7, "abc", "abc", "0", 0},     {BulletField::Y, 8, "-42", "-42", "-42", -42},
    };
    for (const auto& c : cases) {
        QLineEdit* e = EditOf(c.field, c.row);
        ClearAndType(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shownWhileTyping)) << c.typed;
        const GunBullet before = FileRecord(g).bullets[c.row - 1];
        EXPECT_EQ(std::memcmp(&before, &store->gunList[g]->bullets[c.row - 1], sizeof before), 0)
            << "nothing stored while typing";
        // Storing happens here. The field, the record in memory and the record in the file must
        // then all hold the same limited value.
        Leave();
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shownAfter)) << c.typed;
        const GunBullet& b = store->gunList[g]->bullets[c.row - 1];
        const GunBullet f = FileRecord(g).bullets[c.row - 1];
        // X, Y and Delay are separate members of the bullet, so the field under test is picked by
        // hand, once for memory and once for the file.
        const int stored = c.field == BulletField::X ? b.x : c.field == BulletField::Y ? b.y : b.delay;
        const int filed = c.field == BulletField::X ? f.x : c.field == BulletField::Y ? f.y : f.delay;
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_EQ(filed, c.stored) << c.typed;
    }
}

TEST_F(GunEditorTest, StepButtonsMoveByOneAndStopAtTheLimits) {
    // Row 1 has room on both sides, row 2 sits at the upper limit of X and the lower limits of Y
    // and Delay, and row 3 at the opposite ones.
    const int g = Add(Gun(u"Ak", 30, {{4, 4, 0, 100}, {127, -127, 0, 10}, {-127, 127, 0, 1270}}));
    editor->LoadGun(g);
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
    for (const auto& c : cases) {
        // A press stores at once, so field, memory and file are checked without leaving the field.
        Click(Step(c.field, c.up, c.row));
        const GunBullet& b = store->gunList[g]->bullets[c.row - 1];
        const GunBullet f = FileRecord(g).bullets[c.row - 1];
        const int stored = c.field == BulletField::X ? b.x : c.field == BulletField::Y ? b.y : b.delay;
        const int filed = c.field == BulletField::X ? f.x : c.field == BulletField::Y ? f.y : f.delay;
        EXPECT_EQ(EditOf(c.field, c.row)->text(), QString::number(c.value)) << c.row;
        EXPECT_EQ(stored, c.value) << c.row;
        EXPECT_EQ(filed, c.value) << c.row;
    }
}

TEST_F(GunEditorTest, LockedGunShowsNothingAndNothingChangesIt) {
    GunData locked = Gun(u"Secret", 12, {{4, 4, 0, 100}});
    locked.locked = 1;
    const int g = Add(locked);
    const auto fileBefore = GunFile();
    editor->LoadGun(g);
    // The editor does hold the locked record; it just shows none of its contents and refuses to
    // edit it.
    EXPECT_EQ(editor->CurrentRecord(), store->gunList[g].get());
    for (int n = 1; n <= 30; ++n)
        EXPECT_FALSE(C(BulletRowControlName(n)).IsVisible()) << n;
    EXPECT_EQ(C(QStringLiteral("edit_gun_name")).GetText(), QString());
    // No combo item is selected, since a visible count would reveal something about a locked gun.
    EXPECT_EQ(C(QStringLiteral("zidan_combo")).GetCurSel(), -1);
    EXPECT_EQ(EditOf(BulletField::X, 1)->text(), QStringLiteral("0"));

    // Whatever reaches the editor: typed fields, steps, a bullet count.
    EditOf(BulletField::X, 1)->setText(QStringLiteral("50"));
    // Notifications are handed to the editor directly, which gets past hidden and disabled
    // controls. The refusal therefore has to come from the editor and not from the widgets.
    ui::TNotify n;
    n.type = QString::fromLatin1(ui::notify::kKillFocus);
    n.sender = QStringLiteral("edit_zidan_x_1");
    editor->OnKillFocus(n);
    // Leaving the field puts the shown value back to 0, so rejected text does not stay in it.
    EXPECT_EQ(EditOf(BulletField::X, 1)->text(), QStringLiteral("0"));
    n.type = QString::fromLatin1(ui::notify::kClick);
    n.sender = QStringLiteral("zidan_y_up_btn_1");
    editor->OnClick(n);
    n.type = QString::fromLatin1(ui::notify::kItemSelect);
    n.sender = QStringLiteral("zidan_combo");
    // Asks for 20 bullets; the rows must stay hidden afterwards.
    n.wParam = 19;
    editor->OnItemSelect(n);
    editor->WriteBack();
    // Comparing whole records also catches a change to a field that no control shows.
    EXPECT_EQ(std::memcmp(store->gunList[g].get(), &locked, sizeof locked), 0);
    EXPECT_EQ(GunFile(), fileBefore);
    EXPECT_FALSE(C(BulletRowControlName(1)).IsVisible());
    EXPECT_FALSE(C(QStringLiteral("zidan_combo")).IsEnabled());
    ASSERT_NE(editor->Pattern(), nullptr);
    EXPECT_TRUE(editor->Pattern()->Points().empty());
    // A locked gun has no points to draw, so the picture must have a text to show in their place.
    EXPECT_FALSE(editor->Pattern()->Placeholder().isEmpty());
}

TEST_F(GunEditorTest, ForeignRecordIsShownValidAndStoredOnlyWhenEdited) {
    // Count 40, x 300 and delay 5 all lie outside the limits, as a file written elsewhere might
    // hold them. The controls show 30, 127 and 10.
    GunData foreign = Gun(u"Odd", 40, {{300, 2, 0, 5}});
    const int g = Add(foreign);
    const auto fileBefore = GunFile();
    editor->LoadGun(g);
    EXPECT_EQ(C(QStringLiteral("zidan_combo")).GetCurSel(), 29);
    EXPECT_EQ(EditOf(BulletField::X, 1)->text(), QStringLiteral("127"));
    EXPECT_EQ(EditOf(BulletField::Delay, 1)->text(), QStringLiteral("10"));
    Focus(EditOf(BulletField::X, 1));
    Leave(); // passing through a field is no edit
    EXPECT_EQ(GunFile(), fileBefore);
    EXPECT_EQ(store->gunList[g]->bulletCount, 40);
    // The first real edit stores the whole limited record: y goes from 2 to 3, and the count, x
    // and delay are corrected along with it.
    Click(Step(BulletField::Y, true, 1));
    EXPECT_EQ(store->gunList[g]->bulletCount, 30);
    EXPECT_EQ(FileRecord(g).bullets[0].x, 127);
    EXPECT_EQ(FileRecord(g).bullets[0].y, 3);
    EXPECT_EQ(FileRecord(g).bullets[0].delay, 10);
}

TEST_F(GunEditorTest, PictureFollowsTheCumulativeOffsets) {
    const int g = Add(Gun(u"Ak", 4, {{2, 5, 0, 10}, {-1, 7, 0, 10}, {-4, 0, 0, 10}, {3, -2, 0, 10}}));
    editor->LoadGun(g);
    GunPatternView* view = editor->Pattern();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Points(), (std::vector<PatternPoint>{{2, 5}, {1, 12}, {-3, 12}, {0, 10}}));
    // Selected bullet 0 means none, because bullets count from 1.
    EXPECT_EQ(view->SelectedBullet(), 0);

    Click(Step(BulletField::X, false, 2)); // x of bullet 2: -1 -> 0
    // Raising one offset moves that bullet and all later ones: points 2 to 4 shift right by 1 and
    // point 1 stays.
    EXPECT_EQ(view->Points(), (std::vector<PatternPoint>{{2, 5}, {2, 12}, {-2, 12}, {1, 10}}));
    EXPECT_EQ(view->SelectedBullet(), 2);

    ClearAndType(EditOf(BulletField::Y, 3), QStringLiteral("9")); // followed while typing
    // Bullet 3 now adds 9 to the 12 reached by bullet 2, giving 21. The picture follows the typed
    // text although the field still has the focus.
    EXPECT_EQ(view->Points()[2], (PatternPoint{-2, 21}));
    EXPECT_EQ(view->SelectedBullet(), 3);
    PickComboItem(C(QStringLiteral("zidan_combo")).widget(), 1);
    EXPECT_EQ(view->Points().size(), 2u);
}

TEST_F(GunEditorTest, EditingAGunTheCurrentProfileUsesRedrawsTheButtons) {
    const int g = Add(Gun(u"Ak", 10));
    // The slot gets a copy of the gun's bullets, so an edit has to be carried into each slot that
    // holds the gun or the slot keeps old values.
    ASSERT_TRUE(AssignGunToSlot(store->profileList[1]->buttons[3], store->gunList, g, 0, kDefaultGunColor));
    editor->LoadGun(g);
    Click(Step(BulletField::Y, true, 1));
    ProcessEvents();
    EXPECT_EQ(host.refreshes, 0); // only another profile holds it
    // The slot in the other profile follows the edit although no redraw was requested for it.
    EXPECT_EQ(store->profileList[1]->buttons[3].gunBullets[0].y, 1);

    ASSERT_TRUE(AssignGunToSlot(store->profileList[0]->buttons[5], store->gunList, g, 0, kDefaultGunColor));
    Click(Step(BulletField::Y, true, 1));
    ProcessEvents();
    // The same edit now also reaches the current profile, and one press makes exactly one request.
    // The y value is 2 because the first press had already made it 1.
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(store->profileList[0]->buttons[5].gunBullets[0].y, 2);
}

} // namespace
} // namespace pl

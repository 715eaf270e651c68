// The toolkit layer driven through real widgets: notifications as a page receives them,
// virtual windows, window messages across threads, modal runs, menus, the tray and images.
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <thread>
#include <vector>

#include "ui/color_palette.h"
#include "ui/language.h"
#include "ui/list_model.h"
#include "ui/menu.h"
#include "ui/testing/gui_test_base.h"
#include "ui/toolkit.h"
#include "ui/tray_icon.h"
#include "ui/window.h"

using namespace pl::ui;

namespace {

// A skin in Qt Designer's format with the controls the tests look up by name. Texts are language
// keys unless resourcetext is false. The group property names an option group, and virtualwnd
// names the page that gets the notifications from inside that widget. The boxes nav_a and nav_b
// each hold one member of both groups, so grouping by parent would give wrong results.
const char kProbeSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Probe</class>
 <widget class="QWidget" name="probe_root">
  <property name="geometry"><rect><x>0</x><y>0</y><width>600</width><height>500</height></rect></property>
  <layout class="QVBoxLayout" name="l">
   <item><widget class="QPushButton" name="click_btn"><property name="text"><string>ok_text</string></property></widget></item>
   <item><widget class="QLabel" name="label_key"><property name="text"><string>ok_text</string></property></widget></item>
   <item><widget class="QLabel" name="label_raw"><property name="text"><string>X: 1 Y: 2</string></property>
     <property name="resourcetext" stdset="0"><bool>false</bool></property></widget></item>
   <item><widget class="QLabel" name="label_missing"><property name="text"><string>no_such_key_text</string></property></widget></item>
   <item><widget class="QRadioButton" name="opt_1"><property name="text"><string>ok_text</string></property></widget></item>
   <item><widget class="QRadioButton" name="opt_2"><property name="text"><string>cancel_text</string></property></widget></item>
   <item><widget class="QWidget" name="nav_a"><layout class="QHBoxLayout" name="na">
     <item><widget class="QPushButton" name="nav_1"><property name="group" stdset="0"><string>nav</string></property></widget></item>
     <item><widget class="QRadioButton" name="rate_1"><property name="group" stdset="0"><string>rate</string></property></widget></item>
    </layout></widget></item>
   <item><widget class="QWidget" name="nav_b"><layout class="QHBoxLayout" name="nb">
     <item><widget class="QPushButton" name="nav_2"><property name="group" stdset="0"><string>nav</string></property></widget></item>
     <item><widget class="QRadioButton" name="rate_2"><property name="group" stdset="0"><string>rate</string></property></widget></item>
    </layout></widget></item>
   <item><widget class="QCheckBox" name="check_1"><property name="text"><string>ok_text</string></property></widget></item>
   <item><widget class="QSlider" name="slider_1">
     <property name="orientation"><enum>Qt::Horizontal</enum></property>
     <property name="minimum"><number>0</number></property><property name="maximum"><number>100</number></property>
     <property name="minimumSize"><size><width>400</width><height>24</height></size></property></widget></item>
   <item><widget class="QComboBox" name="combo_1">
     <property name="resourcetext" stdset="0"><bool>false</bool></property>
     <item><property name="text"><string>1</string></property></item>
     <item><property name="text"><string>2</string></property></item>
     <item><property name="text"><string>3</string></property></item></widget></item>
   <item><widget class="QListWidget" name="list_1"><property name="minimumSize"><size><width>300</width><height>90</height></size></property></widget></item>
   <item><widget class="QLineEdit" name="edit_1"/></item>
   <item><widget class="QLineEdit" name="edit_2"/></item>
   <item><widget class="ColorPalette" name="pal_1"><property name="minimumSize"><size><width>260</width><height>160</height></size></property></widget></item>
   <item><widget class="QStackedWidget" name="tabs_1">
     <widget class="QWidget" name="tab_a"/><widget class="QWidget" name="tab_b"/><widget class="QWidget" name="tab_c"/></widget></item>
   <item><widget class="QWidget" name="page_box">
     <property name="virtualwnd" stdset="0"><string>ProbePage</string></property>
     <layout class="QHBoxLayout" name="pl">
      <item><widget class="QPushButton" name="page_btn"><property name="text"><string>ok_text</string></property></widget></item>
     </layout></widget></item>
  </layout>
 </widget>
 <customwidgets><customwidget><class>ColorPalette</class><extends>QWidget</extends><header>ui/color_palette.h</header></customwidget></customwidgets>
</ui>)";

// One list row. The key label goes through the language, so key_A shows as "A". The delay label
// has the lookup off, since a number such as 190 is no key and would show in brackets.
const char kRowSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Row</class>
 <widget class="QWidget" name="row">
  <layout class="QHBoxLayout" name="rl">
   <item><widget class="QLabel" name="key"><property name="text"><string>key_A</string></property></widget></item>
   <item><widget class="QLabel" name="delay"><property name="resourcetext" stdset="0"><bool>false</bool></property></widget></item>
  </layout>
 </widget>
</ui>)";

// A copy of one notification, kept because the TNotify reference handed to a handler is not ours
// to hold on to after the call.
struct Seen {
    QString type, sender, virtualWnd;
    uintptr_t w;
    intptr_t l = 0;
    // Compares type, sender and w alone. An expected value can thus leave virtualWnd blank and
    // still equal an entry that holds "ProbePage"; tests that care about virtualWnd or l check
    // them separately.
    bool operator==(const Seen& o) const { return type == o.type && sender == o.sender && w == o.w; }
};

// Lets a failed comparison print readable entries, with the same three fields that operator==
// looks at.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.type.toStdString() << "(" << s.sender.toStdString() << ", " << s.w << ")";
}

// A page with handlers for click and mouseenter and no others, so a mouseleave from one of its
// controls must leave seen unchanged.
class ProbePage : public CNotifyPump {
  public:
    ProbePage() {
        // Both types share one recorder. The handlers capture this, so the page has to stay at its
        // address for as long as they can be called.
        for (const char* t : {notify::kClick, notify::kMouseEnter})
            On(QString::fromLatin1(t), [this](TNotify& n) {
                seen.push_back({n.type, n.sender, n.virtualWnd, n.wParam, n.lParam});
            });
    }
    std::vector<Seen> seen;
};

// A window that logs what reaches it. Notifications from controls go to seen, and window messages
// such as timers, menu commands and posts go to messages. The counters show how often the set-up
// and final hooks ran.
class ProbeWnd : public WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("ProbeWnd"); }
    QString GetSkinFile() const override { return skin; }
    void InitWindow() override { initCalls++; }
    // Records before anything else, so the click that closes the window is logged too. Close(7) is
    // called from inside the handler and the base class still gets the notification afterwards, so
    // closing must not destroy the window before this call returns.
    void Notify(TNotify& n) override {
        seen.push_back({n.type, n.sender, n.virtualWnd, n.wParam, n.lParam});
        if (n.type == QLatin1String("click") && n.sender == QLatin1String("click_btn") && closeOnClick)
            Close(7);
        WindowImplBase::Notify(n);
    }
    // Claims each message by setting handled. The result is built from the input so that a sender
    // can check it: message 1127 with l = 5 returns 1132.
    intptr_t HandleCustomMessage(unsigned msg, uintptr_t w, intptr_t l, bool& handled) override {
        messages.push_back({msg, w, l});
        handled = true;
        return intptr_t(msg) + l;
    }
    void OnFinalMessage() override { finalCalls++; }

    struct Msg {
        unsigned msg;
        uintptr_t w;
        intptr_t l;
    };
    std::vector<Seen> seen;
    std::vector<Msg> messages;
    // Read through GetSkinFile(), so a test that wants another skin has to set this before it
    // calls Create().
    QString skin = QStringLiteral("probe.xml");
    bool closeOnClick = false;
    int initCalls = 0, finalCalls = 0;

    // Returns copies, so a result stays usable after seen is cleared or grows with further input.
    std::vector<Seen> Of(const QString& type) const {
        std::vector<Seen> out;
        for (const auto& s : seen)
            if (s.type == type)
                out.push_back(s);
        return out;
    }
    // Adds the comparison as 0 or 1 for each entry, matching both the type and the sender.
    int Count(const QString& type, const QString& sender) const {
        int n = 0;
        for (const auto& s : seen)
            n += s.type == type && s.sender == sender;
        return n;
    }
};

// Shows one window made from kProbeSkin and gives short access to its controls. GoogleTest builds
// a new fixture object for each test, so control states and logs don't carry over.
class ToolkitTest : public test::GuiTestBase {
  protected:
    // The skins are written before Create(), because the window builds its controls from
    // probe.xml. The assertions stop the set-up early with the window's own error text, since the
    // tests are pointless without it.
    void SetUp() override {
        GuiTestBase::SetUp();
        WriteRes(QStringLiteral("probe.xml"), kProbeSkin);
        WriteRes(QStringLiteral("row.xml"), kRowSkin);
        ASSERT_TRUE(wnd.Create(nullptr, QStringLiteral("Probe"), kWindowNormal))
            << wnd.LastError().toStdString();
        wnd.ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wnd.GetWidget()));
        // Creating and exposing the window can raise notifications of its own; they are dropped so
        // the tests count from zero.
        wnd.seen.clear();
    }
    // The file is flushed and closed when f goes out of scope, so the text can be read as soon as
    // this returns. A failed assertion leaves just this helper, not the test that called it.
    void WriteRes(const QString& name, const char* text) {
        QFile f(ResDir() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Gives the Qt widget behind a control. The result is null when the name is unknown or the
    // widget isn't a T, so a wrong type shows up as a null pointer.
    template <class T> T* W(const char* name) {
        return qobject_cast<T*>(wnd.FindControl(QString::fromLatin1(name)).widget());
    }
    // Gives the toolkit's facade for the same control. For an unknown name the facade tests as
    // false and its calls do nothing.
    Control C(const char* name) { return wnd.FindControl(QString::fromLatin1(name)); }

    ProbeWnd wnd;
};

// Options report the one that became selected, checks report their new state, and a change made
// from code notifies depending on an argument whose default differs between Select() and
// SetCheck().
TEST_F(ToolkitTest, ButtonsOptionsAndChecksNotifyLikeAUser) {
    Click(W<QPushButton>("click_btn"));
    Click(W<QWidget>("opt_2"));
    Click(W<QWidget>("check_1"));
    EXPECT_EQ(wnd.Count("click", "click_btn"), 1);
    EXPECT_EQ(wnd.Count("selectchanged", "opt_2"), 1);
    EXPECT_EQ(wnd.Count("selectchanged", "opt_1"), 0); // only the option that became selected
    ASSERT_EQ(wnd.Of("checkclick").size(), 1u);
    // wParam carries the new state, 1 for checked.
    EXPECT_EQ(wnd.Of("checkclick")[0].w, 1u);
    EXPECT_TRUE(C("check_1").GetCheck());

    // From code: the same notification when asked for, none otherwise, none when unchanged.
    wnd.seen.clear();
    // Select() notifies by default. The option that loses the selection stays silent, as it does
    // when the user clicks.
    C("opt_1").Select(true);
    EXPECT_EQ(wnd.Count("selectchanged", "opt_1"), 1);
    EXPECT_FALSE(C("opt_2").IsSelected());
    C("opt_2").Select(true, false);
    C("opt_2").Select(true);
    C("check_1").SetCheck(false);
    // The single entry is the one from opt_1. Selecting opt_2 with false was silent, selecting it
    // again changed nothing, and SetCheck() without a second argument doesn't notify.
    EXPECT_EQ(wnd.seen.size(), 1u);
    C("check_1").SetCheck(true, true);
    EXPECT_EQ(wnd.Count("checkclick", "check_1"), 1);
}

TEST_F(ToolkitTest, OptionGroupsAreNamedNotByParent) {
    // nav_1 / nav_2 (buttons) and rate_1 / rate_2 (radios) sit in two containers, grouped by name.
    Click(W<QWidget>("nav_1"));
    // Clicked between the two nav buttons, so the checks below can tell that nav_2 clears nav_1
    // and leaves the rate group alone.
    Click(W<QWidget>("rate_2"));
    Click(W<QWidget>("nav_2"));
    EXPECT_FALSE(C("nav_1").IsSelected());
    EXPECT_TRUE(C("nav_2").IsSelected());
    EXPECT_TRUE(C("rate_2").IsSelected()) << "another group is untouched";
    C("rate_1").Select(true);
    EXPECT_FALSE(C("rate_2").IsSelected());
    EXPECT_TRUE(C("nav_2").IsSelected());
    std::vector<QString> selected;
    for (const auto& n : wnd.Of("selectchanged"))
        selected.push_back(n.sender);
    // Four selections give four entries in the order they were made. The members that were
    // switched off, nav_1 and later rate_2, add none.
    EXPECT_EQ(selected, (std::vector<QString>{"nav_1", "rate_2", "nav_2", "rate_1"}));
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so with such a
    // group Select(false) needs more than that call.
    C("nav_2").Select(false);
    EXPECT_FALSE(C("nav_2").IsSelected()) << "an exclusive group can still be cleared from code";
}

// Pages tell a live preview from a final value by the type: movevaluechanged comes during the
// drag, and valuechanged once when the handle is let go.
TEST_F(ToolkitTest, SliderReportsDragAndReleaseSeparately) {
    auto* s = W<QSlider>("slider_1");
    DragSlider(s, 30);
    DragSlider(s, 60);
    auto moves = wnd.Of("movevaluechanged");
    ASSERT_GE(moves.size(), 2u);
    // The drag works in pixels, so the value may land up to 2 steps beside the one asked for.
    EXPECT_NEAR(int(moves.back().w), 60, 2);
    EXPECT_TRUE(wnd.Of("valuechanged").empty()) << "no valuechanged while the handle is held";

    ReleaseSlider(s);
    auto released = wnd.Of("valuechanged");
    ASSERT_EQ(released.size(), 1u);
    // No tolerance here: the value reported on release must be the one the slider holds at the
    // end.
    EXPECT_EQ(int(released[0].w), s->value());

    // Keyboard steps are releases too; SetValue from code is silent.
    wnd.seen.clear();
    Focus(s);
    // Cleared again because moving the focus can raise notifications of its own.
    wnd.seen.clear();
    QTest::keyClick(s, Qt::Key_Right);
    EXPECT_EQ(wnd.Count("valuechanged", "slider_1"), 1);
    // The count below stays at 1, the one from the key press, so setting a value from code adds
    // none.
    C("slider_1").SetValue(5);
    EXPECT_EQ(wnd.Count("valuechanged", "slider_1"), 1);
    EXPECT_EQ(C("slider_1").GetValue(), 5);

    // Without tracking the value follows on release: still one valuechanged, with the new value.
    s->setTracking(false);
    wnd.seen.clear();
    MoveSlider(s, 80);
    ASSERT_EQ(wnd.Of("valuechanged").size(), 1u);
    EXPECT_NEAR(int(wnd.Of("valuechanged")[0].w), 80, 2);
    EXPECT_EQ(int(wnd.Of("valuechanged")[0].w), s->value());
}

// One running total of itemselect is followed through the whole test. It grows by one when the
// current item really changes and notifying isn't switched off, and stays put when items are added
// or removed.
TEST_F(ToolkitTest, ComboAndListItemSelectCarriesIndex) {
    PickComboItem(W<QComboBox>("combo_1"), 2);
    ASSERT_EQ(wnd.Of("itemselect").size(), 1u);
    EXPECT_EQ(wnd.Of("itemselect")[0], (Seen{"itemselect", "combo_1", "", 2}));

    Control list = C("list_1");
    for (int i = 0; i < 8; ++i)
        list.AddItem(QString::number(i), 30);
    EXPECT_EQ(list.GetCurSel(), -1) << "adding selects nothing";
    EXPECT_EQ(wnd.Of("itemselect").size(), 1u) << "adding items is silent";
    // The height given to AddItem is the row height the view works with.
    EXPECT_EQ(W<QListView>("list_1")->sizeHintForRow(3), 30);

    list.SelectItem(6); // from code: as the user's choice
    ASSERT_EQ(wnd.Of("itemselect").size(), 2u);
    // Equality skips lParam, so the previous index is checked separately after the next selection.
    EXPECT_EQ(wnd.Of("itemselect")[1], (Seen{"itemselect", "list_1", "", 6}));
    list.SelectItem(2);
    ASSERT_EQ(wnd.Of("itemselect").size(), 3u);
    EXPECT_EQ(wnd.Of("itemselect")[2].l, 6) << "lParam: the previous item";
    // Removing the current row leaves none current, so selecting its neighbour notifies.
    list.RemoveItem(2);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.GetCount(), 7);
    list.SelectItem(2);
    ASSERT_EQ(wnd.Of("itemselect").size(), 4u);
    // The texts were 0 to 7. With row 2 gone, "3" has moved up to index 2.
    EXPECT_EQ(list.ItemText(2), QStringLiteral("3"));
    // Selected without notifying, so that RemoveAll() runs with a current row and must clear it
    // silently as well.
    list.SelectItem(1, false);
    list.RemoveAll();
    EXPECT_EQ(wnd.Of("itemselect").size(), 4u);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurSel(), -1);

    C("combo_1").SelectItem(0);
    EXPECT_EQ(wnd.Of("itemselect").size(), 5u);
    // The last argument marks the text as a language key. ItemText() returns the key as stored,
    // while Qt's own itemText() returns what the user reads.
    const int added = C("combo_1").AddItem(QStringLiteral("ok_text"), 25, true);
    EXPECT_EQ(C("combo_1").ItemText(added), QStringLiteral("ok_text"));
    EXPECT_EQ(W<QComboBox>("combo_1")->itemText(added), QStringLiteral("OK"));
    EXPECT_EQ(W<QComboBox>("combo_1")->view()->sizeHintForRow(added), 25);

    // A combo filled from code has no current item until the page selects one.
    Control combo = C("combo_1");
    // QComboBox makes the first item added to an empty box current by itself. The toolkit has to
    // undo that, or the later SelectItem(0) would count as unchanged and not notify.
    combo.RemoveAll();
    for (const char* t : {"a", "b"})
        combo.AddItem(QString::fromLatin1(t));
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(list.GetCurSel(), -1);
    combo.SelectItem(0);
    ASSERT_EQ(wnd.Of("itemselect").size(), 6u);
    EXPECT_EQ(wnd.Of("itemselect")[5].sender, QStringLiteral("combo_1"));
    combo.SelectItem(0);
    // unchanged: no second notification
    EXPECT_EQ(wnd.Of("itemselect").size(), 6u);

    // A stacked widget takes the same calls as a list, with the page index in place of the row.
    C("tabs_1").SelectItem(2);
    EXPECT_EQ(W<QStackedWidget>("tabs_1")->currentIndex(), 2);
    EXPECT_EQ(C("tabs_1").GetCurSel(), 2);
}

// Rows built from a skin are reached through Item(), and scrolling has to bring either end of the
// list into view.
TEST_F(ToolkitTest, ListRowsFromARowSkinAndScrolling) {
    Control list = C("list_1");
    for (int i = 0; i < 20; ++i) {
        QWidget* row = LoadSkin(QStringLiteral("row.xml"));
        ASSERT_TRUE(row);
        // AddRow returns the index of the new row, which must match the order of adding.
        ASSERT_EQ(list.AddRow(row, 30), i);
        // The label name "delay" occurs in each row, so the search has to start at the row and not
        // at the window. Row 19 gets 19 * 10 = 190.
        list.Item(i).Find(QStringLiteral("delay")).SetText(QString::number(i * 10));
    }
    EXPECT_EQ(list.Item(19).Find(QStringLiteral("delay")).ShownText(), QStringLiteral("190"));
    EXPECT_EQ(list.Item(4).Find(QStringLiteral("key")).ShownText(), QStringLiteral("A"));
    // The image description is kept as given, so GetBkImage() returns the same string and not a
    // normalised form.
    list.Item(2).SetBkImage(QStringLiteral("res='skins/lock.png' dest='160,0,190,30'"));
    EXPECT_EQ(list.Item(2).GetBkImage(), QStringLiteral("res='skins/lock.png' dest='160,0,190,30'"));

    auto* lw = W<QListView>("list_1");
    // visualRect is relative to the viewport and changes with scrolling, so it is worked out anew
    // on each call.
    auto row = [lw](int i) { return lw->visualRect(lw->model()->index(i, 0)); };
    list.ScrollToEnd();
    ProcessEvents();
    EXPECT_TRUE(lw->viewport()->rect().intersects(row(19)));
    list.EnsureVisible(0);
    ProcessEvents();
    EXPECT_TRUE(lw->viewport()->rect().intersects(row(0)));
    // Row 19 starts 19 * 30 = 570 px below the top of row 0, so a list lower than that can't show
    // both.
    EXPECT_FALSE(lw->viewport()->rect().intersects(row(19)));
}

// Rows of labels are painted by the list: no row widget is shown, yet the row shows what its
// labels hold, a change through Control repaints it, and a taken row can be added again.
TEST_F(ToolkitTest, RowSkinRowsArePaintedFromTheirLabels) {
    Control list = C("list_1");
    auto* lv = W<QListView>("list_1");
    // Three rows of 30 px need 90 px. The larger minimum keeps them in view, as a row outside the
    // viewport could not be compared as a picture.
    lv->setMinimumSize(300, 200);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list.AddRow(LoadSkin(QStringLiteral("row.xml")), 30), i);
    ProcessEvents();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(list.Item(i).widget()->isVisible()) << "painted, not shown: " << i;
    // Lets pending repaints run, then cuts one row out of a picture of the viewport. Pictures are
    // compared because the row widgets are hidden and can't be checked on screen.
    auto shot = [&](int row) {
        ProcessEvents();
        const QImage img = lv->viewport()->grab().toImage();
        return img.copy(lv->visualRect(lv->model()->index(row, 0)));
    };
    EXPECT_EQ(shot(0), shot(1)) << "the same texts look the same";
    const QImage before = shot(1);
    list.Item(1).Find(QStringLiteral("delay")).SetText(QStringLiteral("250"));
    EXPECT_NE(shot(1), before) << "the new text is painted";
    EXPECT_NE(shot(0), shot(1));
    // Taken after the text change, so the next difference can come from the image alone.
    const QImage withText = shot(1);
    list.Item(1).Find(QStringLiteral("key")).SetBkImage(QStringLiteral("res='skins/lock.png' dest='0,0,30,30'"));
    EXPECT_NE(shot(1), withText) << "the label's image is painted";
    list.Item(1).Find(QStringLiteral("key")).SetVisible(false);
    EXPECT_EQ(list.Item(1).Find(QStringLiteral("key")).IsVisible(), false);

    // TakeRow gives the widget to the caller with its contents intact, where RemoveAll destroys
    // the row widgets. The caller has to add it again or delete it.
    QWidget* taken = list.TakeRow(1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Control(taken).Find(QStringLiteral("delay")).ShownText(), QStringLiteral("250"));
    // Two rows are left, so the row that was at index 1 comes back at the end as index 2.
    ASSERT_EQ(list.AddRow(taken, 30), 2);
    // The same widget must be in use again, not a copy with equal texts.
    EXPECT_EQ(list.Item(2), Control(taken));
    list.RemoveAll();
    // Gives deletions that were deferred to the event loop the chance to run before the labels are
    // looked for.
    ProcessEvents();
    EXPECT_TRUE(lv->findChildren<QLabel*>(QStringLiteral("delay")).isEmpty()) << "rows go with the list's rows";
}

// Text rows live in the list's model: a thousand rows make no widget, the lock image is drawn
// into its own row only, and a row asked for as a control gets one that shows the same text.
TEST_F(ToolkitTest, TextRowsAreModelRowsWithTheirImages) {
    Control list = C("list_1");
    auto* lv = W<QListView>("list_1");
    lv->setMinimumSize(300, 200);
    ProcessEvents();
    // A thousand rows would be costly as widgets; as model rows they need none until Item() asks
    // for one.
    for (int i = 0; i < 1000; ++i)
        list.AddItem(QStringLiteral("Macro %1").arg(i), 30);
    list.AddItem(QStringLiteral("ok_text"), 30, true);
    EXPECT_EQ(list.GetCount(), 1001);
    EXPECT_TRUE(lv->viewport()->findChildren<QWidget*>().isEmpty()) << "no widget per text row";
    EXPECT_EQ(list.ItemText(1000), QStringLiteral("ok_text"));
    // The model's display data is the translated text, while ItemText() above still returns the
    // key.
    EXPECT_EQ(lv->model()->index(1000, 0).data().toString(), QStringLiteral("OK"));

    // The dest rectangle runs from x = 250 to 280 and y = 0 to 30 within the row. The list's
    // minimum width of 300 leaves room for it.
    const QString lock = QStringLiteral("res='skins/lock.png' dest='250,0,280,30'");
    list.SetItemBkImage(1, lock);
    EXPECT_EQ(list.ItemBkImage(1), lock);
    EXPECT_TRUE(list.ItemBkImage(2).isEmpty());
    ProcessEvents();
    const QImage shot = lv->viewport()->grab().toImage();
    // Cuts out the 30 by 30 px where dest puts the image. The row texts differ at the left, so
    // whole rows could not be compared. The rectangle is clipped to the picture so that no pixels
    // from outside it take part.
    auto region = [&](int row) {
        const QRect r = lv->visualRect(lv->model()->index(row, 0));
        return shot.copy(QRect(r.left() + 250, r.top(), 30, 30).intersected(shot.rect()));
    };
    EXPECT_NE(region(1), region(2)) << "the lock is drawn in its row";
    EXPECT_EQ(region(0), region(2));

    list.SetItemText(2, QStringLiteral("Renamed"));
    EXPECT_EQ(list.ItemText(2), QStringLiteral("Renamed"));
    // Asking for the row as a control makes a widget for it, which has to start with the text
    // already changed in the model.
    Control row = list.Item(2);
    ASSERT_TRUE(row);
    EXPECT_EQ(row.ShownText(), QStringLiteral("Renamed"));
    // A change through the widget goes back into the model, so the list and the control can't show
    // different texts.
    row.SetText(QStringLiteral("Again"));
    EXPECT_EQ(list.ItemText(2), QStringLiteral("Again"));
    EXPECT_EQ(list.Item(2), row) << "one widget per row, made once";
}

// A combo built in code gets the toolkit's model when it is wired and keeps what Qt's own API
// stores with its items (user data), before and after.
TEST_F(ToolkitTest, CodeBuiltCombosKeepTheirItemData) {
    // The window is the Qt parent, so the combo is deleted together with it.
    auto* c = new QComboBox(wnd.GetWidget());
    c->setObjectName(QStringLiteral("code_combo"));
    c->setProperty("resourcetext", false); // its items are names, not language keys
    c->addItem(QStringLiteral("a"), 7);
    // Wiring comes after an item was added, so the text and the user data already stored have to
    // survive the change of model.
    WireControls(c);
    ASSERT_NE(ModelOf(c), nullptr);
    EXPECT_EQ(c->itemText(0), QStringLiteral("a"));
    EXPECT_EQ(c->itemData(0).toInt(), 7);
    // Added through Qt's own call after wiring; the toolkit's model must accept the user data too.
    c->addItem(QStringLiteral("b"), 8);
    EXPECT_EQ(c->itemData(1).toInt(), 8);
    Control combo(c);
    // The index counts the two items added through Qt, so both ways of adding share one list.
    EXPECT_EQ(combo.AddItem(QStringLiteral("ok_text"), 25, true), 2);
    EXPECT_EQ(c->itemText(2), QStringLiteral("OK"));
    EXPECT_EQ(combo.ItemText(2), QStringLiteral("ok_text"));

    // Never wired: the facade gives it the model on first use.
    auto* list = new QListView(wnd.GetWidget());
    Control l(list);
    EXPECT_EQ(l.AddItem(QStringLiteral("x"), 30), 0);
    EXPECT_EQ(l.GetCount(), 1);
    EXPECT_EQ(list->sizeHintForRow(0), 30);
}

TEST_F(ToolkitTest, EditsReportTypingAndFocus) {
    Focus(W<QWidget>("edit_1"));
    // One textchanged for each typed character, so "12a" gives three.
    Type(W<QWidget>("edit_1"), QStringLiteral("12a"));
    EXPECT_EQ(wnd.Count("setfocus", "edit_1"), 1);
    EXPECT_EQ(wnd.Count("textchanged", "edit_1"), 3);
    C("edit_1").SetText(QStringLiteral("from code")); // not typed: no textchanged
    EXPECT_EQ(wnd.Count("textchanged", "edit_1"), 3);
    EXPECT_EQ(C("edit_1").GetText(), QStringLiteral("from code"));

    Focus(W<QWidget>("edit_2"));
    EXPECT_EQ(wnd.Count("killfocus", "edit_1"), 1);
    EXPECT_EQ(wnd.Count("setfocus", "edit_2"), 1);
    // killfocus of the old control comes before setfocus of the new one.
    int kill = -1, set = -1;
    // Finds where the two notifications stand in the log. The counts checked above show that both
    // exist, which matters because a kill left at -1 would satisfy the comparison by itself.
    for (int i = 0; i < int(wnd.seen.size()); ++i) {
        if (wnd.seen[i].type == "killfocus" && wnd.seen[i].sender == "edit_1")
            kill = i;
        if (wnd.seen[i].type == "setfocus" && wnd.seen[i].sender == "edit_2")
            set = i;
    }
    EXPECT_LT(kill, set);
}

// A page gets notifications from controls inside the widget whose virtualwnd property has its
// name, and just while it is registered.
TEST_F(ToolkitTest, MouseEnterLeaveAndVirtualWindows) {
    ProbePage page;
    // The page is a local of this test and has to be removed from the window before it goes out of
    // scope.
    wnd.PM().AddVirtualWnd(QStringLiteral("ProbePage"), &page);
    Hover(W<QWidget>("page_btn"));
    Click(W<QWidget>("page_btn"));
    Unhover(W<QWidget>("page_btn"));
    ASSERT_EQ(page.seen.size(), 2u);
    EXPECT_EQ(page.seen[0], (Seen{"mouseenter", "page_btn", "", 0}));
    // Checked separately, because the comparison above ignores virtualWnd.
    EXPECT_EQ(page.seen[0].virtualWnd, QStringLiteral("ProbePage"));
    EXPECT_EQ(page.seen[1].type, QStringLiteral("click"));
    // The window saw them too (its Notify runs first); mouseleave has no handler in the page map.
    EXPECT_EQ(wnd.Count("mouseleave", "page_btn"), 1);

    Hover(W<QWidget>("click_btn"));
    EXPECT_EQ(wnd.Count("mouseenter", "click_btn"), 1);
    EXPECT_EQ(page.seen.size(), 2u) << "controls outside the page never reach it";
    wnd.PM().RemoveVirtualWnd(QStringLiteral("ProbePage"));
    // The page object still exists at this point, so an unchanged count shows that the
    // registration is really gone.
    Click(W<QWidget>("page_btn"));
    EXPECT_EQ(page.seen.size(), 2u);
}

TEST_F(ToolkitTest, ControlTimersNotifyUntilKilled) {
    Control list = C("list_1");
    list.SetTimer(3, 10);
    ASSERT_TRUE(WaitFor([&] { return wnd.Count("timer", "list_1") >= 2; }));
    // wParam is the timer's id, which lets one control run several timers.
    EXPECT_EQ(wnd.Of("timer")[0].w, 3u);
    list.KillTimer(3);
    EXPECT_FALSE(list.HasTimer(3));
    const int n = wnd.Count("timer", "list_1");
    // Long enough for about six ticks of a 10 ms timer, so a timer that was still running would
    // raise the count.
    ProcessEvents(60);
    EXPECT_EQ(wnd.Count("timer", "list_1"), n);
}

TEST_F(ToolkitTest, PaletteReportsDragThenRelease) {
    auto* p = W<ColorPalette>("pal_1");
    const QRect f = p->FieldRect();
    Press(p, f.topLeft() + QPoint(f.width() - 1, 0)); // full saturation and value
    MoveTo(p, f.topLeft() + QPoint(f.width() / 2, f.height() / 2));
    // The press counts as a change as well as the move, which makes two; the final notification
    // waits for the release.
    EXPECT_EQ(wnd.Count("colorchanged", "pal_1"), 2);
    EXPECT_EQ(wnd.Count("colorchangedbuttonup", "pal_1"), 0);
    // Black follows from the position: the bottom edge has value 0, so hue and saturation no
    // longer matter.
    Release(p, f.bottomLeft());
    EXPECT_EQ(wnd.Count("colorchangedbuttonup", "pal_1"), 1);
    EXPECT_EQ(p->GetSelectColor(), 0xFF000000u) << "bottom of the field is black";
    EXPECT_EQ(wnd.Of("colorchangedbuttonup")[0].w, 0xFF000000u);

    // Hue strip: the top is red; from code the colour is kept exactly.
    const QRect s = p->HueStripRect();
    Press(p, QPoint(s.center().x(), s.top()));
    Release(p, QPoint(s.center().x(), s.top()));
    C("pal_1").SetSelectColor(0xFF00FF00);
    EXPECT_EQ(C("pal_1").GetSelectColor(), 0xFF00FF00u);
    // A palette that kept just the marker positions in the field and the strip could not give back
    // the alpha 0x80, and could round the other channels.
    C("pal_1").SetSelectColor(0x80123456);
    EXPECT_EQ(C("pal_1").GetSelectColor(), 0x80123456u);
}

TEST_F(ToolkitTest, TextsAreKeysUnlessLookupIsOff) {
    EXPECT_EQ(C("label_key").ShownText(), QStringLiteral("OK"));
    // GetText() returns the stored key and ShownText() the text looked up for it, so a page can
    // read back what it set in any language.
    EXPECT_EQ(C("label_key").GetText(), QStringLiteral("ok_text"));
    EXPECT_EQ(C("label_raw").ShownText(), QStringLiteral("X: 1 Y: 2"));
    EXPECT_EQ(C("label_missing").ShownText(), QStringLiteral("[no_such_key_text]"));

    Control label = C("label_key");
    label.SetText(QStringLiteral("cancel_text"));
    EXPECT_EQ(label.ShownText(), QStringLiteral("Cancel"));
    label.SetResourceText(false);
    label.SetText(QStringLiteral("cancel_text"));
    EXPECT_EQ(label.ShownText(), QStringLiteral("cancel_text"));
    // Switching the lookup on again refreshes the label from its stored text, with no new
    // SetText().
    label.SetResourceText(true);
    EXPECT_EQ(label.ShownText(), QStringLiteral("Cancel"));

    // Reloading the language refreshes what is shown.
    QFile f(ExeDir() + QStringLiteral("other.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<language name="Test"><text key="cancel_text">Abbrechen</text></language>)");
    // Closed before loading, so the buffered text is on disk when LoadLanguage() opens the file.
    f.close();
    ASSERT_TRUE(LoadLanguage(f.fileName()));
    EXPECT_EQ(label.ShownText(), QStringLiteral("Abbrechen"));
    // The new file replaces the old texts and isn't merged with them. It has no ok_text, so the
    // button falls back to the key in brackets.
    EXPECT_EQ(C("click_btn").ShownText(), QStringLiteral("[ok_text]"));
}

TEST_F(ToolkitTest, BackgroundColourAndVisibility) {
    Control b = C("click_btn");
    b.SetBkColor(0xFF00FF00);
    EXPECT_EQ(b.GetBkColor(), 0xFF00FF00u);
    ProcessEvents();
    const QImage img = b.widget()->grab().toImage();
    // Taken 3 px below the top edge, away from the caption in the middle, so the pixel shows the
    // background.
    const QColor mid = img.pixelColor(img.width() / 2, 3);
    EXPECT_EQ(mid.green(), 255);
    EXPECT_EQ(mid.red(), 0);
    b.SetBkColor(0);
    EXPECT_EQ(b.GetBkColor(), 0u);

    b.SetVisible(false);
    EXPECT_FALSE(b.IsVisible());
    b.SetVisible(true);
    EXPECT_TRUE(b.IsVisible());

    // A missing control: every operation is harmless.
    Control none = wnd.FindControl(QStringLiteral("no_such_control"));
    EXPECT_FALSE(none);
    none.SetText(QStringLiteral("x"));
    none.SelectItem(3);
    none.SetTimer(1, 1);
    EXPECT_EQ(none.GetCurSel(), -1);
    EXPECT_FALSE(none.IsVisible());
}

// ---------------------------------------------------------------------------------------------

TEST_F(ToolkitTest, PostedMessagesFromThreadsArriveInOrder) {
    const PlWindowHandle* h = wnd.Handle();
    constexpr int kPerThread = 500;
    // The threads use separate message numbers. How the two streams mix is left open, so the order
    // is checked within each stream by its running l.
    std::thread a([h] {
        for (int i = 0; i < kPerThread; ++i)
            PlPostMessage(h, 1325, 1, i);
    });
    std::thread b([h] {
        for (int i = 0; i < kPerThread; ++i)
            PlPostMessage(h, 1326, 2, i);
    });
    a.join();
    b.join();
    // The messages are handled on this thread while WaitFor runs events. The joins came first, so
    // the 1000 posts have already been made by now.
    ASSERT_TRUE(WaitFor([&] { return wnd.messages.size() == 2 * kPerThread; }));
    intptr_t nextA = 0, nextB = 0;
    for (const auto& m : wnd.messages) {
        if (m.msg == 1325)
            EXPECT_EQ(m.l, nextA++);
        else if (m.msg == 1326)
            EXPECT_EQ(m.l, nextB++);
        else
            ADD_FAILURE() << m.msg;
    }
    // The total is 1000 and the loop reports foreign numbers, so 500 from the first thread means
    // 500 from the second too.
    EXPECT_EQ(nextA, kPerThread);

    // Sent from another thread: blocks until handled on this thread, returns the result.
    intptr_t result = 0;
    // SendMessage blocks that thread until this one handles the message. Events must therefore run
    // here before the join; joining first would leave both waiting for each other.
    std::thread c([&] { result = wnd.SendMessage(1127, 0, 5); });
    ASSERT_TRUE(WaitFor([&] { return result != 0; }));
    c.join();
    EXPECT_EQ(result, 1127 + 5);
    EXPECT_EQ(wnd.SendMessage(1037), 1037) << "on this thread: handled at once";
}

// A module may still hold a handle when its window has been deleted. Posts made before and after
// the deletion must both vanish.
TEST_F(ToolkitTest, PostingAfterTheWindowIsGoneIsIgnored) {
    auto* other = new ProbeWnd;
    const PlWindowHandle* h = other->Handle();
    // Still in the queue when the window is deleted, so the deletion has to cancel its delivery.
    PlPostMessage(h, 1326, 0, 0);
    delete other;
    // The handle itself stays readable after the window is gone (a module may still hold it);
    // posting through it must neither crash nor deliver. AddressSanitizer builds check the read.
    ASSERT_NE(h->post, nullptr);
    ASSERT_NE(h->context, nullptr);
    PlPostMessage(h, 1326, 0, 0);
    ProcessEvents(10);
    EXPECT_TRUE(wnd.messages.empty()) << "a post to a destroyed window reached another one";
}

TEST_F(ToolkitTest, ModalRunReturnsTheCloseResult) {
    ProbeWnd dlg;
    dlg.closeOnClick = true;
    ASSERT_TRUE(dlg.Create(&wnd, QStringLiteral("Dialog")));
    EXPECT_EQ(dlg.initCalls, 1);
    dlg.CenterWindow();
    // Set up first because ShowModal() doesn't return until the dialog is closed; the click has to
    // come from within its event loop.
    auto done = AnswerNextModal(QStringLiteral("click_btn"));
    EXPECT_EQ(dlg.ShowModal(), 7);
    EXPECT_TRUE(*done);
    // ShowModal() destroys the window but not the ProbeWnd object, so its counters and messages
    // can still be read.
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(dlg.finalCalls, 1);
    ASSERT_FALSE(dlg.messages.empty());
    // The destroy message comes last, after which a window can rely on getting no more.
    EXPECT_EQ(dlg.messages.back().msg, kWmDestroy);

    // Escape and the window manager's close give a result other than 1.
    for (int how = 0; how < 2; ++how) {
        ProbeWnd d2;
        ASSERT_TRUE(d2.Create(&wnd, QStringLiteral("Dialog")));
        bool answered = false;
        // Runs inside the event loop of ShowModal() below, once the dialog has had time to open.
        QTimer::singleShot(20, [&] {
            QWidget* m = ActiveModal();
            ASSERT_TRUE(m);
            if (how == 0)
                QTest::keyClick(m, Qt::Key_Escape);
            else
                m->close();
            answered = true;
        });
        EXPECT_EQ(d2.ShowModal(), kResultSystemClose);
        EXPECT_TRUE(answered);
        EXPECT_NE(kResultSystemClose, kResultOk);
    }
}

TEST_F(ToolkitTest, NonModalCloseDestroysAfterTheHandler) {
    // Outlives the click and the later destruction of its window. The toolkit doesn't delete the
    // object, so the test does so at the end.
    auto* dlg = new ProbeWnd;
    dlg->closeOnClick = true;
    ASSERT_TRUE(
        dlg->Create(nullptr, QStringLiteral("Popup"), kWindowTool | kWindowTopmost | kWindowNoActivate));
    dlg->MoveWindow(20, 20, 150, 150);
    dlg->ShowWindow(true, false);
    Click(dlg->FindControl(QStringLiteral("click_btn")));
    // Close() was called inside the click handler, so the destruction is put off until control is
    // back in the event loop.
    EXPECT_TRUE(WaitFor([&] { return dlg->finalCalls == 1; }));
    EXPECT_EQ(dlg->Result(), 7);
    delete dlg;
}

TEST_F(ToolkitTest, PrebuiltSkinIsTakenOnceAndWiredWhenLoaded) {
    const auto widgets = [] { return QApplication::allWidgets().size(); };
    // Counts the widgets of the whole application; the differences show whether a load built new
    // ones or used those already made.
    const auto before = widgets();
    PrebuildSkin(QStringLiteral("probe.xml"));
    const auto skinSize = widgets() - before;
    ASSERT_GT(skinSize, 10);
    // The language arrives after the widgets were made; they show it once loaded.
    QFile f(ExeDir() + QStringLiteral("other.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<language name="Test"><text key="ok_text">Gut</text></language>)");
    f.close();
    ASSERT_TRUE(LoadLanguage(f.fileName()));

    QWidget* root = LoadSkin(QStringLiteral("probe.xml"), wnd.GetWidget());
    ASSERT_TRUE(root);
    EXPECT_EQ(widgets(), before + skinSize) << "the prebuilt widgets are the ones loaded";
    EXPECT_EQ(root->parentWidget(), wnd.GetWidget());
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it needs
    // its own show().
    root->show();
    Control label(root->findChild<QWidget*>(QStringLiteral("label_key")));
    EXPECT_EQ(label.ShownText(), QStringLiteral("Gut"));
    EXPECT_EQ(label.GetText(), QStringLiteral("ok_text"));
    wnd.seen.clear();
    // The window's own skin has a click_btn too, so the button is looked up below root.
    Click(root->findChild<QWidget*>(QStringLiteral("click_btn")));
    EXPECT_EQ(wnd.Count("click", "click_btn"), 1) << "wired to the window it went into";

    // The copy is taken: the next load builds anew.
    QWidget* second = LoadSkin(QStringLiteral("probe.xml"));
    ASSERT_TRUE(second);
    // The first copy is still alive under the window, so a second full set of widgets must have
    // been added.
    EXPECT_EQ(widgets(), before + 2 * skinSize);
    // This copy was loaded without a parent, so nothing else deletes it.
    delete second;
    delete root;
}

TEST_F(ToolkitTest, MissingSkinFailsCleanly) {
    ProbeWnd dlg;
    dlg.skin = QStringLiteral("no_such_skin.xml");
    EXPECT_FALSE(dlg.Create(&wnd, QStringLiteral("x")));
    EXPECT_FALSE(dlg.LastError().isEmpty());
    // With no window to show, ShowModal() has to return at once instead of waiting for a close
    // that can't come.
    EXPECT_EQ(dlg.ShowModal(), kResultSystemClose);
    EXPECT_EQ(LoadSkin(QStringLiteral("../Language/lan.xml")), nullptr) << "skins stay inside res/";
}

TEST_F(ToolkitTest, WindowTimersReachHandleCustomMessage) {
    wnd.SetWindowTimer(52, 10);
    ASSERT_TRUE(WaitFor([&] { return !wnd.messages.empty(); }));
    EXPECT_EQ(wnd.messages[0].msg, kWmTimer);
    // wParam is the timer's id. Window timers arrive as messages, unlike control timers, which
    // arrive as notifications.
    EXPECT_EQ(wnd.messages[0].w, 52u);
    wnd.KillWindowTimer(52);
    const size_t n = wnd.messages.size();
    ProcessEvents(50);
    EXPECT_EQ(wnd.messages.size(), n);
}

// ---------------------------------------------------------------------------------------------

TEST_F(ToolkitTest, MenuDeliversTheChosenItemName) {
    WriteRes(QStringLiteral("testmenu.xml"), R"(<menu>
      <item name="configuration" text="configuration_text"/>
      <separator/>
      <menu name="more" text="profile_text">
        <item name="export_profile" text="export_profile_text" data="42"/>
      </menu>
      <item name="hidden_item" text="exit_text" visible="false"/>
      <item name="exit" text="exit_text"/>
    </menu>)");
    // The window given here is the one that gets the command message when an item is chosen.
    MenuWnd menu(&wnd);
    ASSERT_TRUE(menu.Load(QStringLiteral("testmenu.xml")));
    // The sub-menu counts as one entry; its own item, the separator and hidden_item don't count.
    EXPECT_EQ(menu.VisibleItemCount(), 3); // configuration, more, exit
    menu.Popup(QPoint(300, 300), kMenuAlignLeft | kMenuAlignTop);
    ASSERT_TRUE(WaitFor([&] { return menu.IsOpen(); }));
    // With these flags the menu ends at the given point instead of starting there, so its right
    // edge stays near x = 300.
    EXPECT_LE(menu.GetMenu()->geometry().right(), 301);
    SaveScreenshot(menu.GetMenu(), QStringLiteral("popup_menu"));

    // The user picks "exit" in the open menu.
    QMenu* m = menu.GetMenu();
    QAction* exitAction = nullptr;
    // The item's name from the XML is kept as the action's object name, which doesn't depend on
    // the language as the caption does.
    for (QAction* a : m->actions())
        if (a->objectName() == "exit")
            exitAction = a;
    ASSERT_TRUE(exitAction);
    EXPECT_EQ(exitAction->text(), QStringLiteral("Exit"));
    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(exitAction).center());
    ASSERT_TRUE(WaitFor([&] { return !wnd.messages.empty(); }));
    EXPECT_FALSE(menu.IsOpen());
    ASSERT_EQ(wnd.messages[0].msg, kMsgMenuCommand);
    // lParam stands for a command that waits to be collected. TakeMenuCommand() hands it over and
    // forgets it, so a second call or an unknown number gives nothing.
    auto cmd = TakeMenuCommand(wnd.messages[0].l);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->name, QStringLiteral("exit"));
    EXPECT_FALSE(TakeMenuCommand(wnd.messages[0].l)) << "a command is taken once";
    EXPECT_FALSE(TakeMenuCommand(12345));

    // Works with the menu closed and finds items in sub-menus, but refuses an item the user could
    // not see.
    EXPECT_TRUE(menu.Trigger(QStringLiteral("export_profile"))); // inside the sub-menu
    EXPECT_FALSE(menu.Trigger(QStringLiteral("hidden_item")));
    ASSERT_TRUE(WaitFor([&] { return wnd.messages.size() == 2; }));
    cmd = TakeMenuCommand(wnd.messages[1].l);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->name, QStringLiteral("export_profile"));
    EXPECT_EQ(cmd->userData, QStringLiteral("42"));

    menu.Popup(QPoint(10, 10));
    ASSERT_TRUE(WaitFor([&] { return menu.IsOpen(); }));
    menu.Close();
    EXPECT_FALSE(menu.IsOpen());
    MenuWnd broken(&wnd);
    EXPECT_FALSE(broken.Load(QStringLiteral("no_such_menu.xml")));
    EXPECT_EQ(broken.VisibleItemCount(), 0);
}

TEST_F(ToolkitTest, TrayClicksBecomeMessage1025) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_FALSE(TrayIcon::IsAvailable()) << "the offscreen platform has no notification area";
    }
    TrayIcon tray;
    // Create() has to succeed exactly where the platform has a notification area, so the test
    // holds with and without one.
    EXPECT_EQ(tray.Create(&wnd, QIcon(ExeDir() + QStringLiteral("logo.png")), QStringLiteral("Pointlark")),
              TrayIcon::IsAvailable());
    tray.SimulateLeftClick();
    tray.SimulateRightClick();
    ASSERT_TRUE(WaitFor([&] { return wnd.messages.size() == 2; }));
    EXPECT_EQ(wnd.messages[0].msg, 1025u);
    // lParam tells the buttons apart: 0x202 for the left click and 0x205 for the right one.
    EXPECT_EQ(wnd.messages[0].l, 0x202);
    EXPECT_EQ(wnd.messages[1].l, 0x205);
}

TEST_F(ToolkitTest, FileDialogsAreScripted) {
    Dialogs().AnswerNext(QStringLiteral("/tmp/a.pbin"));
    // The answers are used in the order they were queued, and nullopt stands for the user
    // cancelling.
    Dialogs().AnswerNext(std::nullopt);
    FileDialogRequest r{QStringLiteral("t"),
                        QStringLiteral("Profile (*.pbin)"),
                        QStringLiteral("/tmp"),
                        {},
                        QStringLiteral("pbin")};
    EXPECT_EQ(FileDialogs().SaveFile(nullptr, r), QStringLiteral("/tmp/a.pbin"));
    EXPECT_EQ(FileDialogs().OpenFile(nullptr, r), std::nullopt);
    EXPECT_EQ(FileDialogs().OpenFile(nullptr, r), std::nullopt) << "an empty script cancels";
    // Requests are logged even when no answer was queued, so a test can check what was asked for
    // in a cancelled dialog.
    ASSERT_EQ(Dialogs().Requests().size(), 3u);
    EXPECT_TRUE(Dialogs().Requests()[0].save);
    EXPECT_EQ(Dialogs().Requests()[1].request.filter, QStringLiteral("Profile (*.pbin)"));
}

TEST_F(ToolkitTest, InstalledImagesAndLogoAreRendered) {
    for (const char* name :
         {"skins/lock.png", "skins/mouse.png", "skins/keyboard_key_action.png", "skins/macro_key_down.png",
          "skins/macro_key_up.png", "skins/move.png", "logo.png"}) {
        QImage img(ResourcePath(QString::fromLatin1(name)));
        EXPECT_FALSE(img.isNull()) << name;
        EXPECT_GE(img.width(), 16) << name;
    }
    QImage logo(ExeDir() + QStringLiteral("logo.png"));
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.pixelColor(0, 0).alpha(), 0) << "transparent corners";
    EXPECT_EQ(logo.pixelColor(logo.width() / 2, logo.height() / 2).alpha(), 255);
}

TEST_F(ToolkitTest, LoadPixmapReadsByNameAndFallsBackOnContent) {
    // Width and height differ, so a swapped size would be noticed.
    QImage red(6, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString dir = ResDir() + QLatin1Char('/');
    ASSERT_TRUE(red.save(dir + QStringLiteral("red.png"), "PNG"));
    // The format argument decides what is written, whatever the extension says. The loader has to
    // look at the content once reading it as a PNG fails.
    ASSERT_TRUE(red.save(dir + QStringLiteral("bmp_named.png"), "BMP")); // content unlike the name
    ASSERT_TRUE(red.save(dir + QStringLiteral("red.bmp"), "BMP"));
    ASSERT_TRUE(red.save(dir + QStringLiteral("red.jpg"), "JPG")); // read by a plugin
    QFile junk(dir + QStringLiteral("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    const struct {
        const char* file;
        bool loads;
    } cases[] = {{"red.png", true}, {"bmp_named.png", true}, {"red.bmp", true},
                 {"red.jpg", true}, {"junk.png", false},     {"missing.png", false}};
    for (const auto& c : cases) {
        QPixmap pix;
        EXPECT_EQ(LoadPixmap(dir + QString::fromLatin1(c.file), pix), c.loads) << c.file;
        if (c.loads) {
            EXPECT_EQ(pix.size(), QSize(6, 4)) << c.file;
            EXPECT_GT(pix.toImage().pixelColor(2, 2).red(), 200) << c.file; // lossy for JPEG
        } else {
            // A failed load must leave the pixmap null, so a caller that ignores the result draws
            // nothing.
            EXPECT_TRUE(pix.isNull()) << c.file;
        }
    }
}

TEST_F(ToolkitTest, ThemeDrawsRoundedDarkWindows) {
    // Puts the controls into their checked, selected and filled states, so the screenshot shows
    // how the theme draws them.
    C("check_1").SetCheck(true);
    C("opt_1").Select(true, false);
    C("slider_1").SetValue(40);
    for (int i = 0; i < 3; ++i)
        C("list_1").AddItem(QStringLiteral("row %1").arg(i), 26);
    C("list_1").SelectItem(1, false);
    C("edit_1").SetText(QStringLiteral("128"));
    ProcessEvents(20);
    const QImage img = wnd.GetWidget()->grab().toImage();
    SaveScreenshot(wnd.GetWidget(), QStringLiteral("theme_controls"));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "rounded corner";
    // Halfway down and 4 px in from the right edge, where the window's own background shows
    // instead of a control.
    const QColor inside = img.pixelColor(img.width() - 4, img.height() / 2);
    EXPECT_EQ(inside, QColor(0x17, 0x19, 0x1f)) << inside.name().toStdString();
}

} // namespace

// The message box and the colour picker, driven as a user drives them.
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "app/msg_window.h"
#include "settings/select_color_window.h"
#include "ui/color_palette.h"
#include "ui/testing/gui_test_base.h"

using namespace pl;
using namespace pl::ui;

namespace {

class DialogsTest : public test::GuiTestBase {
  protected:
    // Gives null for a missing box, an unknown name or a control of another type, so a caller that
    // does not check relies on the control being there.
    template <class T> static T* Child(QWidget* modal, const char* name) {
        return modal ? modal->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
};

// ---------------------------------------------------------------------------------------------
// Message box

TEST_F(DialogsTest, MessageBoxResultsByButton) {
    struct Case {
        const char* control;
        int result;
    };
    // Only ok_btn gives 1. The other two both give 0, so a caller cannot tell a cancel from a
    // closed box.
    for (const Case& c : {Case{"ok_btn", 1}, Case{"cancel_btn", 0}, Case{"exit_btn", 0}}) {
        // The answer has to be arranged first: MsgBox returns only with the result, so nothing
        // after it could press the button.
        auto done = AnswerNextModal(QString::fromLatin1(c.control));
        EXPECT_EQ(MsgBox(nullptr, QStringLiteral("warning_title_text"), QStringLiteral("reset_profile_text")),
                  c.result)
            << c.control;
        EXPECT_TRUE(*done) << c.control;
    }
}

TEST_F(DialogsTest, MessageBoxEnterConfirms) {
    // No button is named here; the callback answers the box itself.
    auto done = AnswerNextModal(QString(), [](QWidget* m) {
        QWidget* focus = m->focusWidget();
        // A failed ASSERT leaves only this lambda, not the test, but it keeps the null pointer
        // from being used below.
        ASSERT_TRUE(focus);
        // The key goes to whichever widget has the focus, so Enter confirms only if the box opens
        // with the focus on ok_btn.
        EXPECT_EQ(focus->objectName(), QStringLiteral("ok_btn"));
        QTest::keyClick(focus, Qt::Key_Return);
    });
    EXPECT_EQ(MsgBox(nullptr, QStringLiteral("warning_title_text"), QStringLiteral("update_fw_text")), 1);
    EXPECT_TRUE(*done);
}

TEST_F(DialogsTest, MessageBoxClosedByTheSystemIsARefusal) {
    // Two ways to close without a button: the Escape key and a close of the window itself.
    for (bool escape : {true, false}) {
        auto done = AnswerNextModal(QString(), [escape](QWidget* m) {
            if (escape)
                QTest::keyClick(m, Qt::Key_Escape);
            else
                m->close();
        });
        // Any value but 1 counts as a refusal, so the test does not pin the exact number.
        EXPECT_NE(
            MsgBox(nullptr, QStringLiteral("warning_title_text"), QStringLiteral("no_connect_device_text")),
            1);
        EXPECT_TRUE(*done);
    }
}

TEST_F(DialogsTest, MessageBoxShowsTheTextsOfItsKeys) {
    QString title, text, missing;
    // The labels are read while the box is open and copied into locals. Capturing by reference
    // works because the callback runs inside the MsgBox call, while those locals are alive.
    auto done = AnswerNextModal(QStringLiteral("ok_btn"), [&](QWidget* m) {
        title = Child<QLabel>(m, "label_title")->text();
        text = Child<QLabel>(m, "label_string")->text();
        SaveScreenshot(m, QStringLiteral("msg_box"));
    });
    EXPECT_EQ(MsgBox(nullptr, QStringLiteral("warning_title_text"), QStringLiteral("delete_profile_text")),
              1);
    EXPECT_EQ(title, QStringLiteral("Notice"));
    EXPECT_EQ(text, QStringLiteral("Delete this profile? This cannot be undone."));

    // A key the language lacks shows as itself; the box still answers.
    done = AnswerNextModal(QStringLiteral("ok_btn"),
                           [&](QWidget* m) { missing = Child<QLabel>(m, "label_string")->text(); });
    EXPECT_EQ(MsgBox(nullptr, QStringLiteral("warning_title_text"), QStringLiteral("not_in_the_file_text")),
              1);
    // The square brackets mark the key as a missing text.
    EXPECT_EQ(missing, QStringLiteral("[not_in_the_file_text]"));
}

TEST_F(DialogsTest, MessageBoxOverAnOwnerAndSelfDeleting) {
    CMsgWnd owner;
    owner.SetTitleKey(QStringLiteral("warning_title_text"));
    ASSERT_TRUE(owner.Create(nullptr, QStringLiteral("MsgWnd"), kWindowNormal));
    owner.ShowWindow();

    // Static because the member functions of a local class cannot use the automatic variables of
    // the enclosing function.
    static bool destroyed;
    // Set apart from the declaration: a static is initialised only once, and a repeated run in the
    // same process would start with true.
    destroyed = false;
    struct Tracked : CMsgWnd {
        Tracked() : CMsgWnd(true) {}
        ~Tracked() override { destroyed = true; }
    };
    // There is no delete for this box: constructed with true, it deletes itself once ShowModal has
    // ended, so the pointer must not be used after that.
    auto* box = new Tracked;
    box->SetTextKey(QStringLiteral("update_fw_text"));
    ASSERT_TRUE(box->Create(&owner, QStringLiteral("MsgWnd")));
    box->CenterWindow();
    auto done = AnswerNextModal(QStringLiteral("cancel_btn"));
    EXPECT_EQ(box->ShowModal(), 0); // box is gone after this
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(owner.IsVisible()) << "the owner stays";

    // The main window may be hidden in the notification area: its box still shows and answers.
    owner.ShowWindow(false);
    done = AnswerNextModal(QStringLiteral("ok_btn"));
    EXPECT_EQ(MsgBox(&owner, QStringLiteral("warning_title_text"), QStringLiteral("no_connect_device_text")),
              1);
    EXPECT_TRUE(*done);
    // Answering the box must not bring its hidden owner back.
    EXPECT_FALSE(owner.IsVisible());
}

// ---------------------------------------------------------------------------------------------
// Colour picker

TEST_F(DialogsTest, ColourPickerShowsTheStartColour) {
    CSelectColorWnd dlg;
    // The bytes are alpha, red, green, blue from the top: 0xFF00FF00 is opaque with red 0, green
    // 255 and blue 0, as the three edits show below.
    dlg.SetColor(0xFF00FF00);
    ASSERT_TRUE(dlg.Create(nullptr, QStringLiteral("SelectColorWnd")));
    EXPECT_EQ(dlg.FindControl(QStringLiteral("r_edit")).GetText(), QStringLiteral("0"));
    EXPECT_EQ(dlg.FindControl(QStringLiteral("g_edit")).GetText(), QStringLiteral("255"));
    EXPECT_EQ(dlg.FindControl(QStringLiteral("b_edit")).GetText(), QStringLiteral("0"));
    EXPECT_EQ(dlg.FindControl(QStringLiteral("current_color_control")).GetBkColor(), 0xFF00FF00u);
    EXPECT_EQ(dlg.FindControl(QStringLiteral("color_Pallet")).GetSelectColor(), 0xFF00FF00u);

    dlg.CenterWindow();
    auto done = AnswerNextModal(QStringLiteral("ok_btn"), [](QWidget* m) {
        // Lets pending events run, so that the dialog can paint before the picture is taken.
        QTest::qWait(20);
        SaveScreenshot(m, QStringLiteral("select_color"));
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.GetColor(), 0xFF00FF00u);
}

TEST_F(DialogsTest, ColourPickerTypedComponents) {
    // typed text, the text afterwards, the resulting colour (start 0xFF102030, typed into r_edit)
    struct Case {
        const char* typed;
        const char* shown;
        uint32_t color;
    };
    // Only the red byte 0x10 changes. 300 is limited to 255 (FF) and -5 to 0, and the field is
    // rewritten to match. "12x" reads as its leading 12 (0C) and keeps its text, as does 200 (C8),
    // which is in range.
    const Case cases[] = {
        {"256", "255", 0xFFFF2030},         {"300", "255", 0xFFFF2030}, {"-5", "0", 0xFF002030},
        {"abc", "abc", 0xFF002030}, // letters read as 0, the text is left alone
        {"12x", "12x", 0xFF0C2030},         {"200", "200", 0xFFC82030}, {"", "", 0xFF002030},
        {"99999999999", "255", 0xFFFF2030}, // the field takes 4 characters; no overflow either way
    };
    // A new dialog for each case, so that every one starts from the same colour and no earlier
    // text is left in the field.
    for (const Case& c : cases) {
        CSelectColorWnd dlg;
        dlg.SetColor(0xFF102030);
        ASSERT_TRUE(dlg.Create(nullptr, QStringLiteral("SelectColorWnd")));
        dlg.ShowWindow();
        QWidget* r = dlg.FindControl(QStringLiteral("r_edit")).widget();
        ClearAndType(r, QString::fromLatin1(c.typed));
        // The field, the dialog's colour, the preview and the palette must all agree after typing,
        // with no confirmation needed.
        EXPECT_EQ(qobject_cast<QLineEdit*>(r)->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(dlg.GetColor(), c.color) << c.typed;
        EXPECT_EQ(dlg.FindControl(QStringLiteral("current_color_control")).GetBkColor(), c.color) << c.typed;
        EXPECT_EQ(dlg.FindControl(QStringLiteral("color_Pallet")).GetSelectColor(), c.color) << c.typed;
        dlg.Close(0);
    }
}

TEST_F(DialogsTest, ColourMadeByTheEditsIsOpaque) {
    CSelectColorWnd dlg;
    // Starts with alpha 0. Typing 64 (0x40) replaces the blue 0x33, red 0x11 and green 0x22 stay,
    // and alpha becomes FF: 0xFF112240.
    dlg.SetColor(0x00112233);
    ASSERT_TRUE(dlg.Create(nullptr, QStringLiteral("SelectColorWnd")));
    dlg.ShowWindow();
    ClearAndType(dlg.FindControl(QStringLiteral("b_edit")).widget(), QStringLiteral("64"));
    EXPECT_EQ(dlg.GetColor(), 0xFF112240u);
    dlg.Close(0);
}

TEST_F(DialogsTest, ColourPickerDragUpdatesAtOnceAndExitKeepsTheCallersColour) {
    uint32_t callers = 0xFF336699;
    uint32_t whileDragging = 0;
    QString redWhileDragging;
    auto done = AnswerNextModal(QStringLiteral("exit_btn"), [&](QWidget* m) {
        auto* pal = Child<ColorPalette>(m, "color_Pallet");
        ASSERT_TRUE(pal);
        const QRect f = pal->FieldRect();
        Press(pal, f.topLeft());                             // white corner
        // The last column inside the field is at width - 1; an offset of the full width would lie
        // outside it.
        MoveTo(pal, f.topLeft() + QPoint(f.width() - 1, 0)); // fully saturated hue (no release)
        // Both values are taken before Release, which shows that the edits follow the drag and do
        // not wait for its end.
        whileDragging = pal->GetSelectColor();
        redWhileDragging = Child<QLineEdit>(m, "r_edit")->text();
        Release(pal, f.topLeft() + QPoint(f.width() - 1, 0));
    });
    EXPECT_FALSE(CSelectColorWnd::Pick(nullptr, callers));
    EXPECT_TRUE(*done);
    EXPECT_EQ(callers, 0xFF336699u) << "exit_btn returns 0 and the caller keeps its colour";
    // Without this check the test would also pass if the drag had changed nothing, and the
    // caller's unchanged colour would prove little.
    EXPECT_NE(whileDragging, 0xFF336699u);
    // Shifting by 16 brings the red byte down to the lowest 8 bits.
    EXPECT_EQ(redWhileDragging, QString::number((whileDragging >> 16) & 0xFF));
}

TEST_F(DialogsTest, ColourPickerConfirmsThePaletteColour) {
    uint32_t colour = 0xFF000000;
    auto done = AnswerNextModal(QStringLiteral("ok_btn"), [&](QWidget* m) {
        auto* pal = Child<ColorPalette>(m, "color_Pallet");
        const QRect s = pal->HueStripRect();
        const QRect f = pal->FieldRect();
        // The field comes first because the start colour is black: without saturation and
        // brightness, a new hue alone would still give black.
        Press(pal, f.topLeft() + QPoint(f.width() - 1, 0)); // saturated, bright
        Release(pal, f.topLeft() + QPoint(f.width() - 1, 0));
        // Hue runs down the strip, so a third of its height is 120 of 360 degrees.
        Press(pal, QPoint(s.center().x(), s.top() + s.height() / 3)); // hue 1/3: green
        Release(pal, QPoint(s.center().x(), s.top() + s.height() / 3));
    });
    EXPECT_TRUE(CSelectColorWnd::Pick(nullptr, colour));
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore, so
    // the check for 255 is a real one.
    const QColor c = QColor::fromRgba(colour);
    EXPECT_EQ(c.alpha(), 255);
    EXPECT_EQ(c.green(), 255);
    // Whole pixels seldom hit the exact third. In a strip 200 high the press is at 66, a hue of
    // 0.33, which leaves a red of about 5.
    EXPECT_LE(c.red(), 8);
    EXPECT_LE(c.blue(), 8);
}

} // namespace

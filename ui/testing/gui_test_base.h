#pragma once
// Base of the UI tests: one QApplication on the offscreen platform, a temporary ExeDirectory
// holding copies of the built res/ and Language/, the toolkit initialised on it, scripted file
// dialogs, and helpers that drive real widgets as a user would.
#include "ui/control.h"
#include "ui/file_dialogs.h"
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QWidget;
class QSlider;

namespace pl::ui::test {

// The process's QApplication (created on first use with the offscreen platform).
void EnsureApplication();

class GuiTestBase : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary program directory (with a trailing '/'), its res/ and Language/ copies.
    QString ExeDir() const;
    QString ResDir() const;
    ScriptedFileDialogs& Dialogs() { return *dialogs_; }

    // --- user actions on real widgets -------------------------------------------------
    static void Click(QWidget* w); // left press and release in the middle
    static void Click(const Control& c) { Click(c.widget()); }
    static void Type(QWidget* w, const QString& text);         // focus, then key presses
    static void ClearAndType(QWidget* w, const QString& text); // select all, then type
    static void Focus(QWidget* w); // gives w the keyboard focus (setfocus/killfocus)
    // Slider: press on the handle and drag to value without releasing; then release.
    static void DragSlider(QSlider* s, int value);
    static void ReleaseSlider(QSlider* s);
    static void MoveSlider(QSlider* s, int value) {
        DragSlider(s, value);
        ReleaseSlider(s);
    }
    // Chooses item index of a combo as the user does (through its popup list).
    static void PickComboItem(QWidget* combo, int index);
    // Mouse press / move / release at a position inside w (custom widgets, drags).
    static void Press(QWidget* w, QPoint pos);
    static void MoveTo(QWidget* w, QPoint pos); // with the left button held
    static void Release(QWidget* w, QPoint pos);
    static void Hover(QWidget* w);   // the pointer enters w
    static void Unhover(QWidget* w); // and leaves it

    // --- waiting and modal windows ----------------------------------------------------
    // Processes events until cond() holds or timeoutMs passes; returns cond().
    static bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 3000);
    static void ProcessEvents(int ms = 0);
    // Queues an answer for the next modal window: once one is open, `before` runs on it (may be
    // empty) and the control named controlName is clicked. Returns a flag that turns true when
    // it was done (false after timeoutMs without a modal window).
    std::shared_ptr<bool> AnswerNextModal(const QString& controlName,
                                          std::function<void(QWidget* modal)> before = {},
                                          int timeoutMs = 5000);
    static QWidget* ActiveModal();

    // Saves w as a PNG under <build>/screenshots/<name>.png; returns the path (empty on failure).
    static QString SaveScreenshot(QWidget* w, const QString& name);

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedFileDialogs> dialogs_;
    IFileDialogs* oldDialogs_ = nullptr;
};

} // namespace pl::ui::test

/*
 * Runs UI tests against real widgets in a throwaway program directory. SetUp creates the
 * application once per process, copies the built resources into a fresh temporary directory,
 * starts the toolkit on it and installs scripted file dialogs; TearDown undoes the per-test part.
 * The input helpers send Qt events straight to a widget, with slider positions computed from the
 * style's own geometry. The waiting helpers run the event loop, and AnswerNextModal works from a
 * timer because a modal run blocks the test that opened it.
 */
#include "ui/testing/gui_test_base.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <cstdio>

#include "ui/language.h"
#include "ui/toolkit.h"

namespace pl::ui::test {
namespace {

// Copies files by their path relative to from, so "res/a/b.xml" lands in "<to>/a/b.xml"; empty
// directories are not recreated. QFile::copy does not overwrite, so a target that already exists
// makes the copy fail.
bool CopyTree(const QString& from, const QString& to) {
    QDir src(from);
    if (!src.exists())
        return false;
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + src.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// button is the one that changed and buttons are those held afterwards: a press passes left and
// left, a drag none and left, a release left and none. sendEvent delivers before it returns, so
// the event can live on the stack.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The style option the slider paints itself with, for finding its groove and handle.
QStyleOptionSlider SliderOption(QSlider* s) {
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    // A plain horizontal slider gives false (minimum at the left), a plain vertical one true
    // (minimum at the bottom); an inverted appearance flips either.
    opt.upsideDown = s->invertedAppearance() != (s->orientation() == Qt::Vertical);
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    if (s->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return opt;
}

QPoint SliderPoint(QSlider* s, int value) {
    const QStyleOptionSlider opt = SliderOption(s);
    const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s);
    const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
    if (s->orientation() == Qt::Horizontal) {
        // The handle's near edge travels the groove length less the handle length, and half a
        // handle is added to reach its centre. With a groove of 110 at 0, a handle of 10 and a
        // range of 0 to 100, value 25 puts the edge at 25 and the point at 30.
        const int span = groove.width() - handle.width();
        const int x = groove.x() + QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), value, span,
                                                                   opt.upsideDown);
        return QPoint(x + handle.width() / 2, handle.center().y());
    }
    const int span = groove.height() - handle.height();
    const int y =
        groove.y() + QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), value, span, opt.upsideDown);
    return QPoint(handle.center().x(), y + handle.height() / 2);
}

QPoint HandleCenter(QSlider* s) {
    const QStyleOptionSlider opt = SliderOption(s);
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

QtMessageHandler g_previousHandler = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    // The offscreen platform reports every window-manager call it lacks; that is not news.
    if (msg.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, ctx, msg);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

} // namespace

void EnsureApplication() {
    if (qApp)
        return;
    // Installed before the QApplication exists, so messages from its construction are filtered
    // too. The platform variable must also be set by then, as the constructor reads it.
    g_previousHandler = qInstallMessageHandler(QuietHandler);
    // Offscreen unless the caller chose a platform (e.g. xcb under Xvfb to try a real X server).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "pointlark-ui-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends
}

void GuiTestBase::SetUp() {
    EnsureApplication();
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    const QString bin = QStringLiteral(PL_BIN_DIR);
    ASSERT_TRUE(CopyTree(bin + QStringLiteral("/res"), ResDir())) << "build the res target first";
    ASSERT_TRUE(CopyTree(bin + QStringLiteral("/Language"), ExeDir() + QStringLiteral("Language")));
    QFile::copy(bin + QStringLiteral("/logo.png"), ExeDir() + QStringLiteral("logo.png"));
    ASSERT_TRUE(InitToolkit({ResDir(), true}));
    ASSERT_TRUE(LoadLanguage(ExeDir() + QStringLiteral("Language/lan.xml")));
    dialogs_ = std::make_unique<ScriptedFileDialogs>();
    // The returned dialogs are kept for TearDown to put back.
    oldDialogs_ = SetFileDialogs(dialogs_.get());
}

void GuiTestBase::TearDown() {
    // Close what a failed test may have left open.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->hide();
    }
    // Runs pending events and deletions while the scripted dialogs and the directory still exist.
    // The old dialogs are then put back before the scripted ones are destroyed, so the toolkit is
    // not left with a dangling pointer.
    ProcessEvents();
    SetFileDialogs(oldDialogs_);
    dialogs_.reset();
    dir_.reset();
}

QString GuiTestBase::ExeDir() const {
    return dir_->path() + QLatin1Char('/');
}
QString GuiTestBase::ResDir() const {
    return dir_->path() + QStringLiteral("/res");
}

void GuiTestBase::Click(QWidget* w) {
    ASSERT_TRUE(w);
    // Check boxes and options react only on their indicator and text: click the indicator.
    QPoint at = w->rect().center();
    // Aims 8 pixels from the left edge, or at half the width when that is less: a 100x20 box is
    // clicked at (8,10).
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        at = QPoint(std::min(8, w->width() / 2), w->height() / 2);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

void GuiTestBase::Focus(QWidget* w) {
    ASSERT_TRUE(w);
    QWidget* top = w->window();
    if (!top->isVisible())
        top->show();
    // A widget gets the keyboard focus only while its window is active, so the window is shown and
    // activated first.
    QApplication::setActiveWindow(top);
    w->setFocus(Qt::MouseFocusReason);
    ProcessEvents();
}

void GuiTestBase::Type(QWidget* w, const QString& text) {
    ASSERT_TRUE(w);
    if (!w->hasFocus())
        Focus(w);
    QTest::keyClicks(w, text);
}

void GuiTestBase::ClearAndType(QWidget* w, const QString& text) {
    ASSERT_TRUE(w);
    if (!w->hasFocus())
        Focus(w);
    // Typing replaces the selection. Empty text has no key to do that, so Delete clears the edit.
    // Widgets other than a QLineEdit just receive the keys.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Delete);
    }
    QTest::keyClicks(w, text);
}

// Presses only when the handle is not already held, so repeated calls continue one drag. When the
// range has more values than the groove has pixels, neighbouring values share a point and the
// slider may stop beside the requested one.
void GuiTestBase::DragSlider(QSlider* s, int value) {
    ASSERT_TRUE(s);
    if (!s->isSliderDown()) {
        SendMouse(s, QEvent::MouseButtonPress, HandleCenter(s), Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(s->isSliderDown())
            << "the press missed the slider handle at " << HandleCenter(s).x() << "," << HandleCenter(s).y()
            << " of " << s->width() << "x" << s->height() << " visible " << s->isVisible();
    }
    SendMouse(s, QEvent::MouseMove, SliderPoint(s, value), Qt::NoButton, Qt::LeftButton);
}

void GuiTestBase::ReleaseSlider(QSlider* s) {
    ASSERT_TRUE(s);
    SendMouse(s, QEvent::MouseButtonRelease, HandleCenter(s), Qt::LeftButton, Qt::NoButton);
}

void GuiTestBase::PickComboItem(QWidget* w, int index) {
    auto* combo = qobject_cast<QComboBox*>(w);
    ASSERT_TRUE(combo);
    ASSERT_TRUE(index >= 0 && index < combo->count());
    QWidget* top = combo->window();
    if (!top->isVisible())
        top->show();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    const QModelIndex item = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    // Scroll first: the rectangle of a row out of view lies outside the viewport, and a click
    // there would miss.
    view->scrollTo(item);
    const QRect r = view->visualRect(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    WaitFor([view] { return !view->isVisible(); }, 1000);
}

// Press, MoveTo and Release form one drag when called in that order on the same widget.
void GuiTestBase::Press(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
void GuiTestBase::MoveTo(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
void GuiTestBase::Release(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Sends just the enter event; the real pointer does not move.
void GuiTestBase::Hover(QWidget* w) {
    const QPointF local = QPointF(w->rect().center());
    QEnterEvent e(local, local, QPointF(w->mapToGlobal(local.toPoint())));
    QApplication::sendEvent(w, &e);
}

void GuiTestBase::Unhover(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Tests cond before processing events, so a condition that already holds returns at once, and once
// more after the timeout. cond runs many times and should have no side effects.
bool GuiTestBase::WaitFor(const std::function<bool()>& cond, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(1);
    }
    return true;
}

void GuiTestBase::ProcessEvents(int ms) {
    if (ms > 0)
        QTest::qWait(ms);
    QCoreApplication::processEvents();
    // A plain processEvents call can leave deleteLater objects alive, so their deletion is forced
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* GuiTestBase::ActiveModal() {
    return QApplication::activeModalWidget();
}

// Call this before opening the dialog. It returns at once, and the timer then fires inside the
// dialog's own event loop. The timeout counts from this call, not from the opening. The lambda
// holds copies of the shared pointers, so the flag outlives a caller that drops it.
std::shared_ptr<bool> GuiTestBase::AnswerNextModal(const QString& controlName,
                                                   std::function<void(QWidget*)> before, int timeoutMs) {
    auto done = std::make_shared<bool>(false);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopped before answering, because before or the click may run events and would let
            // the timer answer a second time.
            poll->stop();
            if (before)
                before(modal);
            if (QWidget* target = modal->findChild<QWidget*>(controlName))
                QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
            *done = true;
            poll->deleteLater();
        } else if (started->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
    return done;
}

QString GuiTestBase::SaveScreenshot(QWidget* w, const QString& name) {
    if (!w)
        return {};
    const QString dir = QStringLiteral(PL_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // Applies the style to a widget that was not shown yet, so that grab renders its final look.
    w->ensurePolished();
    return w->grab().save(path, "PNG") ? path : QString();
}

} // namespace pl::ui::test

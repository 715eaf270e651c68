/*
 * Turns key, mouse-button and wheel events of the program's own widgets into Windows-style message
 * numbers and virtual-key codes and passes them to a feed function. RegisterInputFilter gives
 * Switch to the platform layer; a call of it with a feed function puts an InputFilter on the
 * application, and a call with null takes the filter away. The filter drops the copies of an event
 * that climb the parent chain, translates the rest and lets every event go on untouched. The
 * filter is created and deleted on the GUI thread, to which Switch queues calls from other
 * threads.
 */
#include "ui/input_filter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/input_feed.h"
#include "platform/virtual_keys.h"

namespace pl::ui {

namespace {

constexpr unsigned kKeyMessage = 0x500;
constexpr unsigned kMouseMessage = 0x501;

// Any code other than rightCode gives the left key, so a scan code of 0 still yields a usable
// modifier.
int SidedModifier(uint32_t nativeScanCode, int left, int right, uint32_t rightCode) {
    return nativeScanCode == rightCode ? right : left;
}

// Both characters of a US key share one code, so the result does not depend on Shift: '-' and '_'
// both give 0xBD. 0 means the key is not in the table.
int PunctuationByUsKey(int key) {
    switch (key) {
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    // Shifted digits of a US keyboard give their digit's code.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

// Digits map by offset: Key_7 gives 0x60 + 7 = 0x67. A key that is not listed gives 0, so a keypad
// key that arrives as Key_Home falls through to NamedKey and gets 0x24.
int KeypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0x60 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period: case Qt::Key_Comma: return 0x6E;
    case Qt::Key_Slash: return 0x6F;
    case Qt::Key_Enter: return 0x0D;
    default: return 0;
    }
}

// Function keys map by offset: Key_F5 gives 0x70 + 4 = 0x74. The scan code matters only for
// modifiers whose side the Qt key does not tell.
int NamedKey(int key, uint32_t scan) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Print: case Qt::Key_SysReq: return 0x2C;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Menu: return 0x5D;
    // X key codes of the right-hand modifiers (evdev + 8); without a native code, the left one.
    case Qt::Key_Shift: return SidedModifier(scan, 0xA0, 0xA1, 62);
    case Qt::Key_Control: return SidedModifier(scan, 0xA2, 0xA3, 105);
    case Qt::Key_Alt: return SidedModifier(scan, 0xA4, 0xA5, 108);
    case Qt::Key_AltGr: return 0xA5;
    case Qt::Key_Meta: case Qt::Key_Super_L: return SidedModifier(scan, 0x5B, 0x5C, 134);
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_VolumeMute: return 0xAD;
    case Qt::Key_VolumeDown: return 0xAE;
    case Qt::Key_VolumeUp: return 0xAF;
    case Qt::Key_MediaNext: return 0xB0;
    case Qt::Key_MediaPrevious: return 0xB1;
    case Qt::Key_MediaStop: return 0xB2;
    case Qt::Key_MediaPlay: case Qt::Key_MediaTogglePlayPause: return 0xB3;
    default: return 0;
    }
}

// An event that a widget did not take travels on to its parents, each time through the
// application's filters: only its first receiver counts.
struct LastSeen {
    QEvent::Type type = QEvent::None;
    int code = 0;
    quint64 timestamp = 0;
    // Becomes null when the widget is destroyed, so a new object at the same address is not taken
    // for the old receiver.
    QPointer<QObject> receiver;
};

// The walk starts at o itself, so an object counts as its own ancestor; Repeated rules out that
// case separately.
bool IsAncestorOf(const QObject* maybeAncestor, const QObject* o) {
    for (; o; o = o->parent())
        if (o == maybeAncestor)
            return true;
    return false;
}

class InputFilter final : public QObject {
  public:
    // The feed is called without a null check, so it must not be null; SwitchOnGuiThread creates
    // the filter only for a non-null one.
    explicit InputFilter(InputFeedFn feed) : feed_(feed) {}

    bool eventFilter(QObject* receiver, QEvent* e) override {
        // Widget windows pass every input event on to a widget; take it there.
        if (receiver->isWidgetType())
            Take(receiver, e);
        return false; // the program sees every event as before
    }

  private:
    void Take(QObject* receiver, QEvent* e) {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (Repeated(receiver, e->type(), k->key(), k->timestamp()))
                return;
            const int vk = VirtualKeyOfKeyEvent(k->key(), k->modifiers(), k->nativeScanCode());
            // Keys without a known code are not fed. The last argument is 0 for a press and 1 for
            // a release.
            if (vk != 0)
                feed_(kKeyMessage, static_cast<uintptr_t>(vk), e->type() == QEvent::KeyPress ? 0 : 1);
            return;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (Repeated(receiver, e->type(), m->button(), m->timestamp()))
                return;
            // Qt sends a widget a double-click event in place of the second press, so it counts as
            // down; otherwise the second release would have no press before it.
            const bool down = e->type() != QEvent::MouseButtonRelease;
            switch (m->button()) {
            case Qt::LeftButton: feed_(kMouseMessage, down ? 0x201 : 0x202, 0); break;
            case Qt::RightButton: feed_(kMouseMessage, down ? 0x204 : 0x205, 0); break;
            case Qt::MiddleButton: feed_(kMouseMessage, down ? 0x207 : 0x208, 0); break;
            // The back and forward buttons share their message numbers; the last argument, 1 or 2,
            // tells them apart.
            case Qt::BackButton: feed_(kMouseMessage, down ? 0x20B : 0x20C, 1); break;
            case Qt::ForwardButton: feed_(kMouseMessage, down ? 0x20B : 0x20C, 2); break;
            default: break;
            }
            return;
        }
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(e);
            // Purely horizontal scrolling is dropped before Repeated is asked, so it leaves last_
            // unchanged. The feed learns that the wheel turned, not how far or which way.
            if (w->angleDelta().y() == 0 || Repeated(receiver, e->type(), 0, w->timestamp()))
                return;
            feed_(kMouseMessage, 0x20A, 0);
            return;
        }
        default:
            return;
        }
    }

    // True when the same event, by type, code and timestamp, now reaches an ancestor of its first
    // receiver. The same receiver seen again is a new event, so the presses of a held key are all
    // fed.
    bool Repeated(QObject* receiver, QEvent::Type type, int code, quint64 timestamp) {
        const bool onward = last_.type == type && last_.code == code && last_.timestamp == timestamp &&
                            last_.receiver && receiver != last_.receiver.data() &&
                            IsAncestorOf(receiver, last_.receiver.data());
        if (onward)
            return true;
        // Stored only for a first receiver. For a label in a panel in a window, last_ keeps the
        // label while the panel and then the window are recognised as its ancestors.
        last_ = {type, code, timestamp, receiver};
        return false;
    }

    InputFeedFn feed_;
    LastSeen last_;
};

QPointer<InputFilter> g_filter;

// Deleting the old filter also removes it from the application, so at most one is installed. With
// a null feed the function stops there, which switches filtering off.
void SwitchOnGuiThread(InputFeedFn feed) {
    delete g_filter.data();
    g_filter = nullptr;
    if (feed && qApp) {
        g_filter = new InputFilter(feed);
        qApp->installEventFilter(g_filter);
    }
}

// Without an application object the request is dropped, not remembered. From another thread the
// switch happens later, when the GUI thread's event loop gets to it, so the caller cannot count on
// it being done on return; the lambda therefore holds its own copy of feed.
void Switch(InputFeedFn feed) {
    if (!qApp)
        return;
    if (QThread::currentThread() == qApp->thread())
        SwitchOnGuiThread(feed);
    else
        QMetaObject::invokeMethod(qApp, [feed] { SwitchOnGuiThread(feed); }, Qt::QueuedConnection);
}

} // namespace

void RegisterInputFilter() {
    SetInputFeedSwitch(&Switch);
}

bool InputFilterActive() {
    return !g_filter.isNull();
}

// The order matters. The keypad comes first, because a keypad 7 is also Key_7 and would otherwise
// give '7' (0x37) instead of 0x67. The position is the last resort, for keys that no table knows;
// a scan code of 8 or less, including 0, gives 0.
int VirtualKeyOfKeyEvent(int key, Qt::KeyboardModifiers modifiers, uint32_t scan) {
    if (modifiers & Qt::KeypadModifier)
        if (const int vk = KeypadKey(key))
            return vk;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // the codes of letters and digits are their upper-case characters
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    if (const int vk = NamedKey(key, scan))
        return vk;
    if (const int vk = PunctuationByUsKey(key))
        return vk;
    // Keys of other scripts: the code of their position, where the platform tells it.
    return scan > 8 ? UsVirtualKeyOfPosition(static_cast<int>(scan) - 8) : 0;
}

} // namespace pl::ui

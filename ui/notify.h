#pragma once
// Notifications: what a control reports to the page or window that handles it.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <map>

namespace pl::ui {

// Notification types.
namespace notify {
inline constexpr char kClick[] = "click"; // push button, option, check box pressed by the user
inline constexpr char kSelectChanged[] = "selectchanged"; // an option became selected (user or Select())
inline constexpr char kItemSelect[] =
    "itemselect"; // combo / list current item: wparam = index, lparam = previous
inline constexpr char kValueChanged[] = "valuechanged";         // slider released or stepped: wparam = value
inline constexpr char kMoveValueChanged[] = "movevaluechanged"; // slider dragged: wparam = value
inline constexpr char kCheckClick[] = "checkclick";             // check box toggled by the user: wparam = 0/1
inline constexpr char kTextChanged[] = "textchanged";           // edit text typed by the user (not SetText)
inline constexpr char kReturn[] = "return"; // Enter pressed in an edit
inline constexpr char kSetFocus[] = "setfocus";
// Focus moved from the control to another one, or its window closed. A popup opening over the
// control (its own context menu) or another window becoming active is not a focus change: the
// control raises nothing then, and nothing either when the focus comes back to it.
inline constexpr char kKillFocus[] = "killfocus";
inline constexpr char kMouseEnter[] = "mouseenter";
inline constexpr char kMouseLeave[] = "mouseleave";
inline constexpr char kTimer[] = "timer";               // control timer: wparam = timer id
inline constexpr char kColorChanged[] = "colorchanged"; // palette dragged: wparam = 0xAARRGGBB
inline constexpr char kColorChangedButtonUp[] = "colorchangedbuttonup"; // palette released
} // namespace notify

struct TNotify {
    QString type;              // one of notify::k*
    QString sender;            // objectName of the control
    QPointer<QWidget> control; // the control itself (may be gone if a handler deleted it)
    QString virtualWnd;        // "virtualwnd" property of the control or its nearest ancestor
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// A message map: one handler per notification type. Pages derive from it and bind their
// handlers in their constructor:  On(notify::kClick, [this](TNotify& n) { OnClick(n); });
class CNotifyPump {
  public:
    using Handler = std::function<void(TNotify&)>;
    virtual ~CNotifyPump() = default;

    void On(const QString& type, Handler handler);
    // Calls the handler bound to msg.type; false when none is bound.
    bool LoopDispatch(TNotify& msg);
    bool Handles(const QString& type) const;

  private:
    std::map<QString, Handler> map_;
};

// Receives every notification of the controls under one window (WindowImplBase is one).
class INotifySink {
  public:
    virtual ~INotifySink() = default;
    virtual void DeliverNotify(TNotify& msg) = 0;
};

} // namespace pl::ui

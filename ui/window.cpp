/*
 * Gives a skinned window its Qt side: a frameless host widget wraps the widget tree loaded from
 * the skin, and a receiver object carries messages into HandleCustomMessage. Control notifications
 * enter at DeliverNotify, pass through Notify and end in a registered virtual window's pump or in
 * the window's own. Create must succeed before there is anything to show. Close hides the host,
 * then either ends the modal loop or queues DestroyWindow, which lets go of the host before it
 * runs the final hooks. PostState is what posting threads share with the window.
 */
#include "ui/window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <mutex>

#include "ui/internal.h"
#include "ui/toolkit.h"

namespace pl::ui {

// ---------------------------------------------------------------------------------------------
// Posted messages

namespace {

// registerEventType reserves a number no other event of the program gets, so the type check in
// MessageReceiver::event is enough to justify its static_cast.
const QEvent::Type kPostedMessageEvent = QEvent::Type(QEvent::registerEventType());

struct PostedMessage : QEvent {
    PostedMessage(unsigned m, uintptr_t w, intptr_t l)
        : QEvent(kPostedMessageEvent), msg(m), wparam(w), lparam(l) {}
    unsigned msg;
    uintptr_t wparam;
    intptr_t lparam;
};

} // namespace

// Lives on the user-interface thread as long as the window object; receives posted messages.
class MessageReceiver : public QObject {
  public:
    // A QObject belongs to the thread that creates it, so the thread that constructs the window is
    // the one its messages are handled on.
    explicit MessageReceiver(WindowImplBase* w) : window_(w) {}
    // The handler's return value and its handled flag are dropped here, because the poster has
    // long since moved on; SendMessage is the way to get a result.
    bool event(QEvent* e) override {
        if (e->type() == kPostedMessageEvent) {
            auto* m = static_cast<PostedMessage*>(e);
            bool handled = false;
            window_->HandleCustomMessage(m->msg, m->wparam, m->lparam, handled);
            return true;
        }
        return QObject::event(e);
    }

  private:
    WindowImplBase* window_;
};

struct WindowImplBase::PostState {
    std::mutex mutex;
    MessageReceiver* receiver = nullptr; // null once the window object is gone
    // Set by Handle and never reset: from then on the destructor has to assume that somebody still
    // holds the address of handle.
    bool handleGiven = false;
    // The handle modules post to lives here, not in the window, so that a module still holding
    // it after the window is gone reads valid memory (and its posts are dropped).
    PlWindowHandle handle{};

    static void Post(void* context, unsigned msg, uintptr_t wparam, intptr_t lparam) {
        auto* s = static_cast<PostState*>(context);
        // The lock is held across postEvent as well as the test. The destructor clears receiver
        // under the same mutex before deleting it, so the receiver cannot vanish between the two
        // steps.
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->receiver)
            QCoreApplication::postEvent(s->receiver, new PostedMessage(msg, wparam, lparam));
    }
};

// ---------------------------------------------------------------------------------------------
// The top-level widget of a window

class WindowHost : public QWidget {
  public:
    WindowHost(WindowImplBase* w, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), window_(w) {}

    // After this the host ignores close requests and Escape, which matters because a host released
    // with deleteLater outlives its link to the window.
    void Detach() { window_ = nullptr; }

  protected:
    // Ignoring the event stops Qt from hiding the widget itself; hiding and teardown are left to
    // WindowImplBase::Close, which also records the result.
    void closeEvent(QCloseEvent* e) override {
        // The window manager's close: the derived window sees it as Close(kResultSystemClose).
        e->ignore();
        if (window_)
            window_->HostClosedBySystem();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Escape refuses a dialog; it never closes a program's main window.
        if (e->key() == Qt::Key_Escape && window_ && window_->IsModalRunning()) {
            window_->HostClosedBySystem();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Widgets marked caption=true move the frameless window.
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton)
                break;
            // When the platform takes over the move, dragging_ stays false and the two cases below
            // let later mouse events through. The manual drag is only the fallback.
            if (windowHandle() && windowHandle()->startSystemMove())
                return true;
            // The offset is the cursor's place inside the window. Pressing at (500,310) on a
            // window at (400,300) stores (100,10); a move to (520,330) then puts the window at
            // (420,320).
            dragOffset_ = me->globalPosition().toPoint() - frameGeometry().topLeft();
            dragging_ = true;
            return true;
        }
        case QEvent::MouseMove:
            if (dragging_) {
                move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                dragging_ = false;
                return true;
            }
            break;
        default:
            break;
        }
        return QWidget::eventFilter(o, e);
    }

  private:
    // Not owned; null after Detach, so each use has to test it.
    WindowImplBase* window_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

// ---------------------------------------------------------------------------------------------
// PaintManager

Control PaintManager::FindControl(const QString& name) const {
    // Root is the host widget, not the skin's own root, and Create names the host after
    // GetWindowClassName. Looking up that name therefore yields the host itself.
    QWidget* root = Root();
    // An empty name is refused early, as it would compare equal to the name of an unnamed root.
    if (!root || name.isEmpty())
        return Control();
    // findChild searches descendants only, so the root needs its own comparison.
    if (root->objectName() == name)
        return Control(root);
    return Control(root->findChild<QWidget*>(name));
}

QWidget* PaintManager::Root() const {
    return window_->GetWidget();
}

// A null pump unregisters the name, and a second pump under the same name replaces the first.
void PaintManager::AddVirtualWnd(const QString& name, CNotifyPump* pump) {
    if (pump)
        virtualWnds_[name] = pump;
    else
        virtualWnds_.erase(name);
}

void PaintManager::RemoveVirtualWnd(const QString& name) {
    virtualWnds_.erase(name);
}

CNotifyPump* PaintManager::GetVirtualWnd(const QString& name) const {
    auto it = virtualWnds_.find(name);
    return it == virtualWnds_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// WindowImplBase

WindowImplBase::WindowImplBase() : pm_(this), post_(std::make_shared<PostState>()) {
    post_->receiver = new MessageReceiver(this);
    // The context is a raw pointer into PostState and adds no reference, which is why the
    // destructor has to deal with handles already given out.
    post_->handle.context = post_.get();
    post_->handle.post = &PostState::Post;
    // The lambda makes a virtual call when the click arrives, so binding it in the base
    // constructor still reaches the derived window's OnClick.
    On(QString::fromLatin1(notify::kClick), [this](TNotify& n) { OnClick(n); });
}

// The derived part is already gone here, so virtual hooks would only reach the base versions. That
// is why the host is removed directly, without DestroyWindow and its OnDestroy and OnFinalMessage
// calls.
WindowImplBase::~WindowImplBase() {
    if (host_) {
        auto* host = static_cast<WindowHost*>(host_.data());
        host->Detach();
        host->setProperty("pl_sink", QVariant());
        delete host;
    }
    MessageReceiver* receiver;
    bool keepState;
    {
        // Once receiver is null under the lock, a post in progress has finished and later ones do
        // nothing. Only then can the object be deleted.
        std::lock_guard<std::mutex> lock(post_->mutex);
        receiver = post_->receiver;
        post_->receiver = nullptr;
        keepState = post_->handleGiven;
    }
    // The window timers are children of the receiver and go with it, as do queued DestroyWindow
    // calls that captured this.
    delete receiver; // drops messages still queued for it
    // A module may still hold the handle: its context must outlive us (posting then does nothing).
    if (keepState)
        new std::shared_ptr<PostState>(post_);
}

void WindowImplBase::Notify(TNotify& msg) {
    if (!msg.virtualWnd.isEmpty()) {
        // A name without a registered pump is not an error: the notification falls through to the
        // window's own map.
        if (CNotifyPump* pump = pm_.GetVirtualWnd(msg.virtualWnd)) {
            pump->LoopDispatch(msg);
            return;
        }
    }
    LoopDispatch(msg);
}

intptr_t WindowImplBase::HandleCustomMessage(unsigned, uintptr_t, intptr_t, bool& handled) {
    handled = false;
    return 0;
}

bool WindowImplBase::Create(WindowImplBase* owner, const QString& windowName, unsigned flags) {
    if (host_)
        return true;
    owner_ = owner;
    result_ = kResultSystemClose;
    // Resetting the flag and the result lets the same object be created again after an earlier run
    // was destroyed.
    closed_ = false;
    // The skin is loaded before any widget is made, so a failure leaves no host behind and the
    // reason in lastError_.
    QWidget* root = LoadSkin(GetSkinFile(), nullptr, &lastError_);
    if (!root)
        return false;

    Qt::WindowFlags wf = Qt::FramelessWindowHint | ((flags & kWindowTool) ? Qt::Tool : Qt::Window);
    if (flags & kWindowTopmost)
        wf |= Qt::WindowStaysOnTopHint;
    if (flags & kWindowNoActivate)
        wf |= Qt::WindowDoesNotAcceptFocus;
    QWidget* parent = owner ? owner->GetWidget() : nullptr;
    auto* host = new WindowHost(this, parent, wf);
    host_ = host;
    host->setObjectName(GetWindowClassName());
    host->setWindowTitle(windowName);
    host->setAttribute(Qt::WA_TranslucentBackground);
    if (flags & kWindowNoActivate)
        host->setAttribute(Qt::WA_ShowWithoutActivating);
    // The cast to INotifySink comes first because that base can sit at a different address inside
    // the object than this. A reader of the property must turn the number back into an INotifySink
    // pointer, not a WindowImplBase one.
    host->setProperty("pl_sink", QVariant::fromValue<quintptr>(
                                     reinterpret_cast<quintptr>(static_cast<INotifySink*>(this))));

    // The skin's root widget sets the window's size.
    const QSize size = root->size().isValid() && !root->size().isEmpty() ? root->size() : root->sizeHint();
    root->setParent(host);
    root->setAttribute(Qt::WA_StyledBackground, true);
    // A value the skin set itself is left alone, even if it is false.
    if (!root->property("windowroot").isValid())
        root->setProperty("windowroot", true);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    // The minimum wins separately in each direction: a size of 300x200 with a minimum of 320x100
    // gives 320x200.
    host->resize(size.expandedTo(root->minimumSize()));
    // The search runs once, before InitWindow, so a caption widget added later gets no filter.
    // findChildren leaves out the root, which is checked separately below.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->property("caption").toBool())
            w->installEventFilter(host);
    }
    if (root->property("caption").toBool())
        root->installEventFilter(host);

    // Runs last, when the host is complete and host_ is set, so the override can look up controls,
    // set timers or even call Close.
    InitWindow();
    return host_ != nullptr;
}

bool WindowImplBase::IsCreated() const {
    return host_ != nullptr;
}

QWidget* WindowImplBase::GetWidget() const {
    return host_.data();
}

void WindowImplBase::CenterWindow() {
    if (!host_)
        return;
    QRect area;
    QWidget* ownerWidget = owner_ ? owner_->GetWidget() : nullptr;
    if (ownerWidget && ownerWidget->isVisible())
        area = ownerWidget->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty())
        return;
    QRect g = host_->frameGeometry();
    // Integer centring: a 400x300 window on an area of 1920x1080 at (0,0) has its centre put at
    // (959,539) and lands at (760,390).
    g.moveCenter(area.center());
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // Keep the title bar on the screen.
        const QRect screen = s->availableGeometry();
        // Only the top and left edges are clamped. Centred on a 200x100 owner at (0,0), a 400x300
        // window would start at (-100,-100) and is moved to (0,0) on a screen that begins there.
        g.moveTop(std::max(g.top(), screen.top()));
        g.moveLeft(std::max(g.left(), screen.left()));
    }
    host_->move(g.topLeft());
}

void WindowImplBase::ShowWindow(bool show, bool activate) {
    if (!host_)
        return;
    if (!show) {
        host_->hide();
        return;
    }
    // The attribute must be in place before show. It is not cleared again, so a later activating
    // call depends on the explicit activateWindow below.
    if (!activate)
        host_->setAttribute(Qt::WA_ShowWithoutActivating);
    host_->show();
    if (activate)
        host_->activateWindow();
}

bool WindowImplBase::IsVisible() const {
    return host_ && host_->isVisible();
}

void WindowImplBase::Minimize() {
    if (host_)
        host_->showMinimized();
}

bool WindowImplBase::IsMinimized() const {
    return host_ && host_->isMinimized();
}

void WindowImplBase::Restore() {
    if (!host_)
        return;
    // showNormal would also drop a maximised state, so it is used only when the window really is
    // minimised; show then covers a window that was merely hidden.
    if (host_->isMinimized())
        host_->showNormal();
    host_->show();
}

void WindowImplBase::BringToFront() {
    if (!host_)
        return;
    host_->raise();
    host_->activateWindow();
}

void WindowImplBase::MoveWindow(int x, int y, int width, int height) {
    if (host_)
        host_->setGeometry(x, y, width, height);
}

void WindowImplBase::SetTitle(const QString& text) {
    if (host_)
        host_->setWindowTitle(text);
}

void WindowImplBase::SetIcon(const QIcon& icon) {
    if (host_)
        host_->setWindowIcon(icon);
}

int WindowImplBase::ShowModal() {
    if (!host_)
        return kResultSystemClose;
    // Starting the loop now would hang, since Close has already run and would not run again to end
    // it. The DestroyWindow that Close queued later finds host_ null and returns, or is dropped
    // with the receiver.
    if (closed_) { // closed already (by InitWindow, say)
        const int r = result_;
        DestroyWindow();
        return r;
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    host_->setWindowModality(Qt::ApplicationModal);
    host_->show();
    host_->raise();
    host_->activateWindow();
    // Blocks here while events go on being handled. If the loop ends without Close, as when the
    // application quits, result_ still holds the kResultSystemClose set by Create.
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    const int r = result_;
    DestroyWindow(); // may delete this (self-deleting windows): touch no member afterwards
    return r;
}

// The first call wins: further ones return at the guard and cannot change the result.
void WindowImplBase::Close(int result) {
    if (!host_ || closed_)
        return;
    // Set before the focus and visibility change, so a Close triggered by those events returns at
    // once.
    closed_ = true;
    result_ = result;
    detail::ReleaseFocus(host_);
    host_->hide();
    // In a modal run ShowModal does the destroying after its loop returns, so nothing is queued
    // here.
    if (modalLoop_) {
        modalLoop_->exit(result);
        return;
    }
    // Not modal: destroy once the current notification has returned.
    QMetaObject::invokeMethod(
        post_->receiver, [this] { DestroyWindow(); }, Qt::QueuedConnection);
}

void WindowImplBase::HostClosedBySystem() {
    Close(kResultSystemClose);
}

// Reached from ShowModal or from the call Close queues. A repeated call does nothing once host_ is
// null.
void WindowImplBase::DestroyWindow() {
    if (!host_ || destroying_)
        return;
    destroying_ = true;
    for (auto& [id, t] : windowTimers_)
        delete t;
    windowTimers_.clear();
    auto* host = static_cast<WindowHost*>(host_.data());
    // Cleared before the teardown, so IsCreated is already false and DeliverNotify drops whatever
    // the dying controls still send.
    host_ = nullptr;
    host->Detach();
    host->setProperty("pl_sink", QVariant());
    host->hide();
    host->deleteLater(); // a notification of one of its controls may still be on the stack
    destroying_ = false;
    OnDestroy();
    bool handled = false;
    HandleCustomMessage(kWmDestroy, 0, 0, handled);
    OnFinalMessage(); // last: may delete this
}

void WindowImplBase::PostMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    PostState::Post(post_.get(), msg, wparam, lparam);
}

intptr_t WindowImplBase::SendMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) {
    intptr_t result = 0;
    auto call = [&] {
        bool handled = false;
        result = HandleCustomMessage(msg, wparam, lparam, handled);
    };
    // A blocking queued call to the caller's own thread would deadlock, so that case calls
    // straight through. In the other case the captured references stay valid because the caller
    // waits until the call is over.
    if (QThread::currentThread() == post_->receiver->thread())
        call();
    else
        QMetaObject::invokeMethod(post_->receiver, call, Qt::BlockingQueuedConnection);
    return result;
}

const PlWindowHandle* WindowImplBase::Handle() const {
    std::lock_guard<std::mutex> lock(post_->mutex);
    post_->handleGiven = true;
    return &post_->handle;
}

void WindowImplBase::SetWindowTimer(int id, int ms) {
    // This is a reference to the map's slot: a new id starts as null and gets a timer, while a
    // known id keeps its timer and only restarts with the new interval.
    QTimer*& t = windowTimers_[id];
    if (!t) {
        t = new QTimer(post_->receiver);
        QObject::connect(t, &QTimer::timeout, post_->receiver, [this, id] {
            bool handled = false;
            HandleCustomMessage(kWmTimer, uintptr_t(id), 0, handled);
        });
    }
    // A negative interval becomes 0, which makes the timer fire whenever the event loop has
    // nothing else to do.
    t->start(std::max(ms, 0));
}

void WindowImplBase::KillWindowTimer(int id) {
    auto it = windowTimers_.find(id);
    if (it == windowTimers_.end())
        return;
    it->second->stop();
    // May be called from this timer's own timeout, so the object is stopped at once but deleted
    // only after control returns to the event loop.
    it->second->deleteLater();
    windowTimers_.erase(it);
}

void WindowImplBase::DeliverNotify(TNotify& msg) {
    if (!host_)
        return;
    Notify(msg);
}

} // namespace pl::ui

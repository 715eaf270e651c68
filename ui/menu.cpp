/*
 * Builds popup menus from XML files and turns a chosen item into a message to the owner window.
 * Load parses the file into a QMenu; a click on an item, or Trigger by name, ends in Choose, which
 * stores the item's name, text and data in a process-wide registry and posts the new id. The owner
 * trades that id for the command through TakeMenuCommand. A mutex guards the registry, but not the
 * menu.
 */
#include "ui/menu.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMenu>
#include <map>
#include <mutex>

#include "ui/language.h"
#include "ui/messages.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace pl::ui {
namespace {

std::mutex g_commandsMutex;
std::map<intptr_t, MenuCommand> g_commands;
intptr_t g_nextCommand = 0x4D00;

intptr_t StoreCommand(MenuCommand cmd) {
    std::lock_guard<std::mutex> lock(g_commandsMutex);
    const intptr_t id = ++g_nextCommand;
    g_commands.emplace(id, std::move(cmd));
    return id;
}

} // namespace

// Finds, moves out and erases under one lock, so of two callers with the same id one gets the
// command and the other nullopt.
std::optional<MenuCommand> TakeMenuCommand(intptr_t id) {
    std::lock_guard<std::mutex> lock(g_commandsMutex);
    auto it = g_commands.find(id);
    if (it == g_commands.end())
        return std::nullopt;
    MenuCommand cmd = std::move(it->second);
    g_commands.erase(it);
    return cmd;
}

struct MenuWnd::Impl {
    WindowImplBase* owner;
    // The owner's widget is the menu's Qt parent and may delete it first; QPointer then reads as
    // null, and the delete in ~MenuWnd does nothing.
    QPointer<QMenu> menu;

    // Searches depth first in menu order, so with duplicate names the first one wins.
    QAction* FindAction(QMenu* m, const QString& name) const {
        if (!m)
            return nullptr;
        for (QAction* a : m->actions()) {
            if (a->objectName() == name)
                return a;
            if (QAction* sub = FindAction(a->menu(), name))
                return sub;
        }
        return nullptr;
    }

    void Choose(QAction* a) {
        MenuCommand cmd{a->objectName(), a->text(), a->data().toString()};
        if (menu)
            menu->hide();
        if (owner)
            owner->PostMessage(kMsgMenuCommand, 0, StoreCommand(std::move(cmd)));
    }

    // readNextStartElement returns false at the parent's end tag and also on an error; hasError
    // tells the two apart. Each branch must consume its element to the end tag, or the loop would
    // stop there and drop the following siblings.
    bool Parse(QXmlStreamReader& r, QMenu* into) {
        while (r.readNextStartElement()) {
            const auto attrs = r.attributes();
            const QString name = attrs.value(QLatin1String("name")).toString();
            const QString key = attrs.value(QLatin1String("text")).toString();
            // A missing attribute compares as empty and so means shown, as does any value except
            // exactly "false".
            const bool visible = attrs.value(QLatin1String("visible")) != u"false";
            const bool enabled = attrs.value(QLatin1String("enabled")) != u"false";
            if (r.name() == u"item") {
                QAction* a = into->addAction(GetText(key));
                a->setObjectName(name);
                a->setProperty("pl_textkey", key);
                a->setData(attrs.value(QLatin1String("data")).toString());
                a->setVisible(visible);
                a->setEnabled(enabled);
                // The lambda uses this Impl, which outlives the actions because ~MenuWnd deletes
                // the menu before d_ goes.
                QObject::connect(a, &QAction::triggered, a, [this, a] { Choose(a); });
                r.skipCurrentElement();
            } else if (r.name() == u"separator") {
                into->addSeparator();
                r.skipCurrentElement();
            } else if (r.name() == u"menu") {
                QMenu* sub = into->addMenu(GetText(key));
                sub->setObjectName(name);
                // FindAction compares the names of actions, so a sub-menu is found through this
                // one.
                sub->menuAction()->setObjectName(name);
                sub->menuAction()->setVisible(visible);
                sub->menuAction()->setEnabled(enabled);
                if (!Parse(r, sub))
                    return false;
            } else {
                r.skipCurrentElement();
            }
        }
        return !r.hasError();
    }
};

MenuWnd::MenuWnd(WindowImplBase* owner) : d_(std::make_unique<Impl>()) {
    d_->owner = owner;
}

MenuWnd::~MenuWnd() {
    delete d_->menu.data();
}

bool MenuWnd::Load(const QString& file, QString* error) {
    // Deleted before the checks below, so a failed Load also loses the previous menu.
    delete d_->menu.data();
    d_->menu = new QMenu(d_->owner ? d_->owner->GetWidget() : nullptr);
    d_->menu->setObjectName(QStringLiteral("popupmenu"));
    // Rounded corners of the theme need a see-through window behind them.
    d_->menu->setWindowFlags(d_->menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    d_->menu->setAttribute(Qt::WA_TranslucentBackground);
    const QString clean = QDir::cleanPath(file);
    // cleanPath has already folded inner steps: "sub/../a.xml" became "a.xml" and passes,
    // "sub/../../a.xml" became "../a.xml" and is refused.
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean.startsWith(QLatin1String(".."))) {
        if (error)
            *error = QStringLiteral("not a menu name: %1").arg(file);
        return false;
    }
    QFile f(ResourcePath(clean));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    QXmlStreamReader r(&f);
    if (!r.readNextStartElement() || r.name() != u"menu") {
        if (error)
            *error = QStringLiteral("%1: the root element is not <menu>").arg(f.fileName());
        return false;
    }
    if (!d_->Parse(r, d_->menu)) {
        if (error)
            *error =
                QStringLiteral("%1 line %2: %3").arg(f.fileName()).arg(r.lineNumber()).arg(r.errorString());
        d_->menu->clear();
        return false;
    }
    return true;
}

int MenuWnd::VisibleItemCount() const {
    if (!d_->menu)
        return 0;
    int n = 0;
    for (QAction* a : d_->menu->actions())
        if (a->isVisible() && !a->isSeparator())
            ++n;
    return n;
}

void MenuWnd::SetItemVisible(const QString& name, bool visible) {
    if (QAction* a = d_->FindAction(d_->menu, name))
        a->setVisible(visible);
}

void MenuWnd::SetItemEnabled(const QString& name, bool enabled) {
    if (QAction* a = d_->FindAction(d_->menu, name))
        a->setEnabled(enabled);
}

bool MenuWnd::HasItem(const QString& name) const {
    return d_->FindAction(d_->menu, name) != nullptr;
}

void MenuWnd::Popup(QPoint screenPos, unsigned align) {
    if (!d_->menu)
        return;
    const QSize size = d_->menu->sizeHint();
    QPoint p = screenPos;
    // p is the menu's top left corner. A 200x300 menu at (500,400) with left and top alignment
    // opens at (300,100).
    if (align & kMenuAlignLeft)
        p.rx() -= size.width();
    if (align & kMenuAlignTop)
        p.ry() -= size.height();
    if (QScreen* s = QGuiApplication::screenAt(screenPos) ? QGuiApplication::screenAt(screenPos)
                                                          : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // With an area from 0 to 1919 and a width of 200, x is at most 1719. The inner max keeps
        // the upper bound from falling below the lower, which std::clamp requires, when the menu
        // is wider than the area.
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    d_->menu->popup(p);
}

void MenuWnd::Close() {
    if (d_->menu)
        d_->menu->hide();
}

bool MenuWnd::IsOpen() const {
    return d_->menu && d_->menu->isVisible();
}

bool MenuWnd::Trigger(const QString& name) {
    QAction* a = d_->FindAction(d_->menu, name);
    // A sub-menu's action is refused, since it opens a menu and is no command.
    if (!a || !a->isVisible() || !a->isEnabled() || a->menu())
        return false;
    d_->Choose(a);
    return true;
}

QMenu* MenuWnd::GetMenu() const {
    return d_->menu;
}

} // namespace pl::ui

#pragma once
// Popup menus built from menu files of our own XML format under res/:
//   <menu>
//     <item name="configuration" text="configuration_text"/>
//     <separator/>
//     <menu name="macro_sub" text="macro_text">       <!-- a sub-menu -->
//       <item name="export_macro" text="export_macro_text" data="any user data"/>
//     </menu>
//     <item name="exit" text="exit_text" visible="false" enabled="false"/>
//   </menu>
// text is a language key. Choosing an item posts kMsgMenuCommand (1027) to the owner window with
// lparam = a command id; the owner calls TakeMenuCommand(lparam) to get the item's name (the
// command is kept in a registry, so a stale or forged id reads as nothing and never points into
// freed memory).
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <optional>

class QMenu;

namespace pl::ui {

class WindowImplBase;

struct MenuCommand {
    QString name;     // the item's name, as in the menu file
    QString text;     // the shown text
    QString userData; // the item's data attribute
};

// Returns the command once and forgets it; nullopt for an unknown or already taken id.
std::optional<MenuCommand> TakeMenuCommand(intptr_t id);

// Alignment of the menu against its anchor point (may be combined).
enum MenuAlign : unsigned {
    kMenuAlignLeft = 1u << 1,   // the menu ends at the point's x (it opens to the left)
    kMenuAlignTop = 1u << 2,    // the menu ends at the point's y (it opens upwards)
    kMenuAlignRight = 1u << 3,  // the menu starts at the point's x (default)
    kMenuAlignBottom = 1u << 4, // the menu starts at the point's y (default)
};

class MenuWnd {
  public:
    explicit MenuWnd(WindowImplBase* owner);
    ~MenuWnd(); // closes the menu if open
    MenuWnd(const MenuWnd&) = delete;
    MenuWnd& operator=(const MenuWnd&) = delete;

    // Reads the menu file from the res directory; false (empty menu) when it is missing or invalid.
    bool Load(const QString& file, QString* error = nullptr);

    int VisibleItemCount() const; // top level, separators not counted
    void SetItemVisible(const QString& name, bool visible);
    void SetItemEnabled(const QString& name, bool enabled);
    bool HasItem(const QString& name) const;

    // Opens the menu at a screen point without blocking; it stays on screen (moved inside the
    // available area when it would leave it). One menu is open per MenuWnd.
    void Popup(QPoint screenPos, unsigned align = kMenuAlignRight | kMenuAlignBottom);
    void Close();
    bool IsOpen() const;
    // Chooses an item as the user would (tests, keyboard shortcuts): closes the menu and posts
    // 1027. False when no visible, enabled item has this name.
    bool Trigger(const QString& name);
    QMenu* GetMenu() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace pl::ui

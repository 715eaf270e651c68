#pragma once
// The name input dialogs of the two libraries: one dialog class, with the title and prompt keys
// of each kind taken from its library's name table. The dialog checks the typed name against the
// caller's record list with the library's own rule (CheckName) and refuses empty, duplicate and
// over-long names with a message box, staying open until the name is acceptable or the user
// cancels. An unchanged name (letter case aside) closes as cancel.
#include <QtCore/QString>
#include <functional>
#include <optional>

#include "macros/library.h"
#include "ui/window.h"

namespace pl {

// Shows the program's message box owned by owner: title key, text key; 1 means confirmed.
using MessageBoxFn = std::function<int(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey)>;

class CEditNameWnd : public ui::WindowImplBase {
  public:
    explicit CEditNameWnd(const LibraryNames& names) : names_(names) {}

    // 0 add folder, 1 add item, 2 rename folder, 3 rename item (NameMode).
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    // The list the name is checked against (the macro list or the gun list).
    void SetRecords(const MacroList& list);
    void SetRecords(const GunList& list);
    // The folder an item name must be unique in (item modes).
    void SetFolder(const QString& folder) { folder_ = folder; }
    // The initial text of the field (the current name when renaming); on OK the accepted name.
    void SetName(const QString& name) { name_ = name; }
    // Text shown in the field instead of the name (a name typed elsewhere); the check still
    // compares with the name.
    void SetProposed(const QString& text) { proposed_ = text; }
    QString Name() const { return name_; }
    void SetMessageBox(MessageBoxFn box) { messageBox_ = std::move(box); }

    // The keys shown in label_title and label_string for the mode (empty for other modes).
    QString TitleKey() const;
    QString PromptKey() const;

    QString GetWindowClassName() const override { return QStringLiteral("EditMacroName"); }
    QString GetSkinFile() const override { return QStringLiteral("editname.xml"); }
    void InitWindow() override;
    void Notify(ui::TNotify& msg) override;

    // Creates the dialog owned by owner under the kind's window name, centres it and runs it
    // modally: 1 (OK, Name() holds the accepted name) or 0.
    int Run(ui::WindowImplBase* owner);

  private:
    void Check();

    const LibraryNames& names_;
    int mode_ = 0;
    std::function<NameCheck(NameMode, std::u16string_view folder, std::u16string_view initial,
                            std::u16string_view text)>
        check_;
    QString folder_, name_;
    std::optional<QString> proposed_;
    MessageBoxFn messageBox_;
    ui::Control okBtn_, cancelBtn_, exitBtn_, labelTitle_, labelString_, editName_;
};

class CEditMacroName : public CEditNameWnd {
  public:
    CEditMacroName() : CEditNameWnd(kMacroLibraryNames) {}
};

class CEditGunName : public CEditNameWnd {
  public:
    CEditGunName() : CEditNameWnd(kGunLibraryNames) {}
};

} // namespace pl

#pragma once
// The profile manager: the main window's profile strip (selector, name, add, delete, menu,
// reset, apply) over the record store. The naming, deleting and import rules themselves are in
// storage/profile_manager.h; this class shows them and asks the user.
#include <QtCore/QString>
#include <functional>
#include <optional>
#include <vector>

#include "ui/control.h"
#include "ui/file_dialogs.h"

namespace pl {

class CMainWnd;

class ProfileStrip {
  public:
    explicit ProfileStrip(CMainWnd& wnd) : wnd_(wnd) {}

    void LookUpControls();
    // The pages' display refreshes, run in the order registered (button, performance, lighting).
    void AddPageRefresh(std::function<void()> refresh) { refreshes_.push_back(std::move(refresh)); }
    void RefreshPages();

    void Fill();
    void Select(int index);
    void Add();
    void Delete();
    void Rename();
    void Reset();
    void Apply();
    void OpenMenu();
    void Import();
    void Export();

    bool forceReselect = false;

  private:
    int ConfirmOverWindow(const char* textKey);
    // A file dialog with the window's cover shown around it.
    std::optional<QString> AskFile(const ui::FileDialogRequest& request, bool save);
    void SetBusy(bool busy);

    CMainWnd& wnd_;
    std::vector<std::function<void()>> refreshes_;
    ui::Control combo_, edit_, addBtn_, deleteBtn_, menuBtn_, applyBtn_, resetBtn_;
};

} // namespace pl

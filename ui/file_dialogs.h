#pragma once
// Open and save file dialogs behind an interface, so tests answer them without a person.
#include <QtCore/QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class QFileDialog;

namespace pl::ui {

struct FileDialogRequest {
    QString title;         // shown text (already looked up)
    QString filter;        // e.g. "Profile (*.pbin)" ; several separated by ";;"
    QString startDir;      // directory the dialog opens in
    QString defaultName;   // save: proposed file name
    QString defaultSuffix; // save: added when the user types a name without extension, e.g. "pbin"
};

class IFileDialogs {
  public:
    virtual ~IFileDialogs() = default;
    // The chosen absolute path, or nullopt when cancelled.
    virtual std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) = 0;
};

// The real dialogs: the desktop's own where the platform provides one, otherwise Qt's widgets
// (themed by res/theme.qss's file dialog rules).
class QtFileDialogs : public IFileDialogs {
  public:
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
};

// Answers from a queue, in order; an empty queue answers cancel. Records every request.
class ScriptedFileDialogs : public IFileDialogs {
  public:
    void AnswerNext(std::optional<QString> path) { answers_.push_back(std::move(path)); }
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogRequest& request) override;

    struct Asked {
        bool save;
        FileDialogRequest request;
    };
    const std::vector<Asked>& Requests() const { return asked_; }
    size_t Pending() const { return answers_.size(); }

  private:
    std::optional<QString> Next();
    std::deque<std::optional<QString>> answers_;
    std::vector<Asked> asked_;
};

// The dialog QtFileDialogs runs, set up for the request (not shown yet).
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& request, bool save);

// The dialogs the program uses (QtFileDialogs unless replaced). Returns the previous one.
IFileDialogs& FileDialogs();
IFileDialogs* SetFileDialogs(IFileDialogs* dialogs); // nullptr restores the Qt dialogs

} // namespace pl::ui

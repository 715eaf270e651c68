#pragma once
// Helpers of the program's UI tests: the Qt application, a temporary program directory laid
// out like build/bin, message boxes answered without a person, and waiting on the event loop.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QApplication;

namespace pl::test {

QApplication& App();

// Processes events until done() holds or ms pass; returns done().
bool WaitUntil(const std::function<bool()>& done, int ms = 5000);
// Processes events for ms.
void Pump(int ms);

// A fresh program directory: the module, skins, language, logo and the Default.pbin of the
// build linked in, a Data.ini copied (with the given keys of [Default] replaced) and no Data/
// files besides the template. Removed with everything in it.
class ProgramDir {
  public:
    explicit ProgramDir(const std::map<std::string, std::string>& iniDefaults = {});
    ~ProgramDir();
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;
    // With a trailing '/'.
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + relative; }
    // Copies the real program in (a copy, so that its own directory is this one).
    std::string InstallProgram() const;
    std::string ReadFile(const std::string& relative) const;
    // Removes the record files of Data/ (the template stays), as before a first start.
    void ClearData() const;

  private:
    std::string path_;
};

// Answers every message box that opens (OK unless told otherwise) and remembers its text key.
class BoxWatcher : public QObject {
  public:
    BoxWatcher();
    // The answers for the next boxes, in order: 1 OK, 0 Cancel. Afterwards: OK.
    void Answer(std::vector<int> results) { answers_.insert(answers_.end(), results.begin(), results.end()); }
    // Runs fn while the next box is open (from inside its modal run), then answers it.
    void WhileNextOpen(std::function<void()> fn) { whileOpen_ = std::move(fn); }
    const std::vector<QString>& Seen() const { return seen_; }
    int OpenCount() const; // boxes on screen now
    void Clear() { seen_.clear(); }

  private:
    void Poll();
    QTimer timer_;
    std::deque<int> answers_;
    std::vector<QString> seen_;
    std::vector<const void*> handled_;
    std::function<void()> whileOpen_;
};

} // namespace pl::test

#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

/*
 * Drives the UI under test without a person: one Qt application per process, loops that run its
 * events, a throwaway program directory, and a timer that answers message boxes. Everything runs
 * on the calling thread, so BoxWatcher acts only while an event loop turns, be it in WaitUntil, in
 * Pump or in a box's own modal run. It creates the application before starting its timer;
 * ProgramDir works on files alone and needs none.
 */
#include "tests/app/app_test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/control.h"

namespace pl::test {

namespace fs = std::filesystem;

QApplication& App() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "pointlark-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents called outside a running event loop leaves deleteLater() requests pending,
        // so they are delivered here; otherwise a condition that waits for an object to be
        // destroyed might never hold.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

ProgramDir::ProgramDir(const std::map<std::string, std::string>& iniDefaults) {
    std::string tmpl = (fs::temp_directory_path() / "pl-app-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
    const fs::path bin = PL_BIN_DIR;
    for (const char* name : {"libKestrun.so", "res", "Language", "logo.png", "pointlark-virtual-mouse"})
        if (fs::exists(bin / name))
            fs::create_symlink(bin / name, path_ + name);
    fs::create_directories(path_ + "Data");
    fs::copy_file(bin / "Data" / "Default.pbin", path_ + "Data/Default.pbin");

    std::ifstream in(bin / "Data.ini");
    std::ofstream out(path_ + "Data.ini");
    std::string line;
    // Keys still to be written. A key found in [Default] is replaced and erased; the rest are
    // added when the next section header arrives. With {B=2} and the lines [Default], A=1, [X],
    // the output is [Default], A=1, B=2, [X].
    auto leftover = iniDefaults;
    bool inDefault = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            if (inDefault)
                for (const auto& [k, v] : leftover)
                    out << k << '=' << v << '\n';
            if (inDefault)
                leftover.clear();
            inDefault = line.rfind("[Default]", 0) == 0;
        }
        const auto eq = line.find('=');
        if (inDefault && eq != std::string::npos) {
            auto it = leftover.find(line.substr(0, eq));
            if (it != leftover.end()) {
                out << it->first << '=' << it->second << '\n';
                leftover.erase(it);
                continue;
            }
        }
        out << line << '\n';
    }
}

ProgramDir::~ProgramDir() {
    std::error_code ec;
    // Symlinks are removed as links, so the build's own files stay. The error code keeps a failed
    // removal from throwing out of a destructor.
    fs::remove_all(path_, ec);
}

std::string ProgramDir::InstallProgram() const {
    const std::string exe = path_ + "pointlark";
    fs::copy_file(fs::path(PL_BIN_DIR) / "pointlark", exe, fs::copy_options::overwrite_existing);
    return exe;
}

std::string ProgramDir::ReadFile(const std::string& relative) const {
    std::ifstream in(path_ + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void ProgramDir::ClearData() const {
    for (const char* f : {"Data/Data.bin", "Data/profile.bin", "Data/macro.bin", "Data/gun.bin"}) {
        std::error_code ec;
        fs::remove(path_ + f, ec);
    }
}

BoxWatcher::BoxWatcher() {
    App();
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &BoxWatcher::Poll);
    timer_.start();
}

int BoxWatcher::OpenCount() const {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MsgWnd") && w->isVisible())
            ++n;
    return n;
}

void BoxWatcher::Poll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("MsgWnd") || !w->isVisible())
            continue;
        if (std::find(handled_.begin(), handled_.end(), w) != handled_.end())
            continue;
        // Marked before it is answered: the box stays visible until its click is delivered, and a
        // later tick must not use up a second answer for it.
        handled_.push_back(w);
        // Forget the widget once it is gone, so a new box at the same address counts.
        QObject::connect(w, &QObject::destroyed, this, [this, w] {
            handled_.erase(std::remove(handled_.begin(), handled_.end(), w), handled_.end());
        });
        seen_.push_back(ui::Control(w->findChild<QWidget*>(QStringLiteral("label_string"))).GetText());
        if (whileOpen_) {
            // Taken out before the call, so it runs for one box and fn may itself register a
            // callback for the next.
            auto fn = std::move(whileOpen_);
            whileOpen_ = {};
            fn();
        }
        int answer = 1;
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        auto* button =
            w->findChild<QPushButton*>(answer == 1 ? QStringLiteral("ok_btn") : QStringLiteral("cancel_btn"));
        QPointer<QPushButton> b(button);
        // The click waits for a later turn of the event loop. The box may be gone by then, or have
        // no such button; the QPointer is null in both cases.
        QTimer::singleShot(0, this, [b] {
            if (b)
                b->click();
        });
    }
}

} // namespace pl::test

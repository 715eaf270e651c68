// The real program, spawned: one instance per user, a second start wakes the first and ends
// with code 1; a socket left by a crashed instance does not block the next start.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <filesystem>

#include "tests/app/app_test_support.h"
#include "tests/device/virtual_mouse_fixture.h"

namespace pl {
namespace {

// Runs the installed program as separate processes, with a runtime folder and a virtual mouse of
// their own, so a copy already running for the user doesn't interfere. The tests watch it from
// outside, through its socket file, exit code and error output.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        exe = QString::fromStdString(dir.InstallProgram());
        std::filesystem::create_directories(dir.file("run"));
        // The runtime folder convention asks for access by the owner alone.
        std::filesystem::permissions(dir.file("run"), std::filesystem::perms::owner_all);
        test::VirtualMouseOptions o;
        o.socket = dir.file("mouse.sock");
        o.ini = dir.file("Data.ini");
        ASSERT_TRUE(mouse.Start(o)) << mouse.error();
    }
    void TearDown() override {
        // Asks a process to end, kills it after three seconds, and waits before deleting the
        // object. The mouse is a member and outlives this loop, so the programs don't lose it
        // while they close.
        for (QProcess* p : procs) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }
    QProcess* Spawn(QStringList args = {}) {
        auto* p = new QProcess;
        procs.push_back(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir.file("run")));
        env.insert(QStringLiteral("KESTRUN_VIRTUAL_MOUSE"), QString::fromStdString(dir.file("mouse.sock")));
        // The tests recognise an opened window by the word shown on standard error.
        env.insert(QStringLiteral("POINTLARK_REPORT_SHOWN"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(exe, args);
        p->waitForStarted(5000);
        return p;
    }
    // Has to match the path the program builds from the runtime folder and the user id.
    std::string Socket() { return dir.file("run/pointlark-" + std::to_string(::getuid()) + ".sock"); }
    // Polls every 20 ms, so the default allows 500 rounds. Time spent inside the check isn't
    // counted: one that blocks for 50 ms can stretch the wait to about 35 seconds.
    bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
        for (int waited = 0; waited < ms; waited += 20) {
            if (done())
                return true;
            ::usleep(20 * 1000);
        }
        return done();
    }

    test::ProgramDir dir;
    test::VirtualMouseProcess mouse;
    QString exe;
    std::vector<QProcess*> procs;
};

TEST_F(ProgramTest, SecondStartWakesTheFirstAndEndsWithOne) {
    // With an argument the first start stays hidden although the mouse is there.
    QProcess* first = Spawn({QStringLiteral("--autostart")});
    // The second start must not come before this, or it could become the first instance itself.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Socket()); }));
    // Leaves up to half a second for a window that shouldn't appear to be reported.
    first->waitForReadyRead(500);
    EXPECT_FALSE(first->readAllStandardError().contains("shown"));

    QProcess* second = Spawn();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_FALSE(second->readAllStandardError().contains("shown")); // created no window

    QByteArray err;
    ASSERT_TRUE(WaitFor([&] {
        first->waitForReadyRead(50);
        // Output arrives in pieces and reading removes it, so it is collected; the word could be
        // split between two reads.
        err += first->readAllStandardError();
        return err.contains("shown");
    })) << err.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    // The socket is the user's only.
    EXPECT_EQ(std::filesystem::status(Socket()).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(ProgramTest, StaleSocketDoesNotBlockTheStart) {
    // A socket file that nobody listens on, as a crashed instance leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = Socket();
    // The path field has a fixed size, and the strict comparison leaves room for the terminating
    // zero.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, path.c_str());
    // Binding creates the file and closing the descriptor doesn't remove it. Since listen was
    // never called, a connection to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));

    QProcess* p = Spawn();
    QByteArray err;
    ASSERT_TRUE(WaitFor([&] {
        p->waitForReadyRead(50);
        err += p->readAllStandardError();
        return err.contains("shown");
    })) << err.toStdString();
    EXPECT_EQ(p->state(), QProcess::Running);
}

} // namespace
} // namespace pl

/*
 * Supplies the device tests with temporary directories, program runs, a virtual mouse in a child
 * process and a recorder for posted messages. The mouse is driven over two pipes: Start waits for
 * its ready line, Command writes one line and reads one back, and Stop, CloseInput and Signal all
 * end in Wait, which reaps the child and resets the pid and descriptors. A pid that is not
 * positive marks that there is no child, and those calls then return at once. The recorder guards
 * its queue with a mutex, so posts may come from another thread.
 */
#include "tests/device/virtual_mouse_fixture.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace pl::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pointlark-test-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the template must be writable and
    // holds the final path afterwards.
    if (mkdtemp(tmpl.data()) == nullptr)
        std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    const std::string p = file(name);
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before a caller gets the path.
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

std::string BinDirectory() {
    return PL_TESTKIT_BIN_DIR;
}

// Runs a program to its end and collects stdout and stderr together. With an empty argv or no
// pipe, the result keeps its initial values.
ProgramResult RunProgram(const std::vector<std::string>& argv) {
    ProgramResult result;
    int out[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the copies made by dup2 below do not
    // carry the flag and stay open.
    if (argv.empty() || pipe2(out, O_CLOEXEC) != 0)
        return result;
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    // The pointers refer into args, which must not change until the spawn is done.
    for (auto& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write end before reading, or the loop would never see end of file.
    close(out[1]);
    if (rc == 0) {
        char buf[4096];
        // Reading comes before waitpid because a child with more output than the pipe holds would
        // block, and neither side would finish.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
            result.output.append(buf, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    return result;
}

VirtualMouseProcess::~VirtualMouseProcess() {
    if (pid_ > 0)
        Stop();
    // Still positive only if Stop timed out, since Wait sets the pid to -1 once the child is
    // reaped.
    if (pid_ > 0)
        Signal(SIGKILL);
}

bool VirtualMouseProcess::Start(const VirtualMouseOptions& options) {
    options_ = options;
    const std::string exe = BinDirectory() + "/pointlark-virtual-mouse";
    std::vector<std::string> args = {exe, "--socket", options.socket};
    if (!options.ini.empty())
        args.insert(args.end(), {"--ini", options.ini});
    if (!options.log.empty())
        args.insert(args.end(), {"--log", options.log});
    if (!options.firmware.empty())
        args.insert(args.end(), {"--firmware", options.firmware});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    // With the parent's copy of the write end gone, ReadLine sees end of file when the child
    // exits.
    close(out[1]);
    toMouse_ = in[1];
    fromMouse_ = out[0];
    if (rc != 0) {
        // After a failed spawn the pid has no defined value; -1 keeps the other methods from
        // signalling or waiting for it.
        pid_ = -1;
        error_ = "cannot start " + exe + ": " + std::strerror(rc);
        return false;
    }
    std::string line;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The child has five seconds to print the line.
    if (!ReadLine(&line, 5000) || line.rfind("ready ", 0) != 0) {
        error_ = "the virtual mouse did not get ready (" + line + ")";
        Signal(SIGKILL);
        return false;
    }
    return true;
}

// Returns one line without its newline and keeps the rest for the next call: from "ok\nnext" it
// yields "ok" and leaves "next" in the buffer. The timeout covers the whole call, however many
// reads it takes.
bool VirtualMouseProcess::ReadLine(std::string* line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            *line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || fromMouse_ < 0)
            return false;
        pollfd p{fromMouse_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check above decides
        // whether to give up.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[8192];
        const ssize_t n = read(fromMouse_, buf, sizeof buf);
        if (n <= 0)
            return false;
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
}

// An empty result can mean no child, a failed write, no answer within five seconds or an empty
// answer line.
std::string VirtualMouseProcess::Command(const std::string& line) {
    if (pid_ <= 0)
        return {};
    const std::string text = line + "\n";
    if (write(toMouse_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return {};
    std::string answer;
    ReadLine(&answer, 5000);
    return answer;
}

// Polls every 5 ms without blocking and returns -1 if the child is still running at the deadline;
// pid and pipes then stay usable for another attempt.
int VirtualMouseProcess::Wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // Once reaped, the number may be reused by another process, so it must be forgotten
            // here.
            pid_ = -1;
            if (toMouse_ >= 0)
                close(toMouse_);
            if (fromMouse_ >= 0)
                close(fromMouse_);
            toMouse_ = fromMouse_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int VirtualMouseProcess::Stop() {
    if (pid_ <= 0)
        return -1;
    Command("quit");
    return Wait(5000);
}

int VirtualMouseProcess::CloseInput() {
    if (pid_ <= 0)
        return -1;
    close(toMouse_);
    // Cleared so that Wait does not close the same descriptor number a second time.
    toMouse_ = -1;
    return Wait(5000);
}

int VirtualMouseProcess::Signal(int sig) {
    if (pid_ <= 0)
        return -1;
    kill(pid_, sig);
    return Wait(5000);
}

std::vector<std::string> VirtualMouseProcess::LogLines() const {
    std::vector<std::string> lines;
    std::ifstream f(options_.log);
    for (std::string l; std::getline(f, l);)
        lines.push_back(l);
    return lines;
}

// The handle stores this object's address, so the recorder must stay in place and outlive whoever
// posts through it.
MessageRecorder::MessageRecorder() : handle_{this, &MessageRecorder::Post} {}

void MessageRecorder::Post(void* context, unsigned msg, uintptr_t wparam, intptr_t lparam) {
    auto* self = static_cast<MessageRecorder*>(context);
    {
        std::lock_guard lock(self->mutex_);
        self->posted_.push_back({msg, wparam, lparam});
    }
    // Notifying after the lock is released lets the woken thread take the mutex at once.
    self->cv_.notify_all();
}

// Also finds messages posted before the call. A match is removed together with everything ahead of
// it, so successive calls check order: with A, B, C queued, waiting for B leaves only C.
bool MessageRecorder::WaitFor(const Posted& expected, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (bool last = false;;) {
        for (auto it = posted_.begin(); it != posted_.end(); ++it) {
            if (*it == expected) {
                posted_.erase(posted_.begin(), it + 1);
                return true;
            }
        }
        if (last)
            return false;
        // After a timeout the queue is scanned once more, which catches a message that arrived
        // right at the deadline.
        last = cv_.wait_until(lock, deadline) == std::cv_status::timeout;
    }
}

std::vector<MessageRecorder::Posted> MessageRecorder::Take() {
    std::lock_guard lock(mutex_);
    std::vector<Posted> out(posted_.begin(), posted_.end());
    posted_.clear();
    return out;
}

} // namespace pl::test

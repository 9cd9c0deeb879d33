#include "tests/support/terminal_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace cleavix {

TerminalProgram::TerminalProgram(const std::vector<std::string>& args,
                                 const std::vector<std::string>& environment) {
    std::vector<std::string> argStore = args;
    std::vector<std::string> envStore = environment;
    // Everything execve needs is made before the fork.
    std::vector<char*> argv, envp;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

TerminalProgram::~TerminalProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

bool TerminalProgram::ReadSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO once the program has closed the terminal
    screen_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool TerminalProgram::WaitFor(const std::string& text) {
    for (int idle = 0; idle < 300;) {
        const std::size_t at = screen_.find(text, consumed_);
        if (at != std::string::npos) {
            consumed_ = at + text.size();
            return true;
        }
        if (!ReadSome(100)) ++idle;
    }
    return false;
}

void TerminalProgram::Type(const std::string& text) {
    if (write(master_, text.data(), text.size()) < 0) std::abort();
}

bool TerminalProgram::EchoIsOn() const {
    // The two ends of a pseudo-terminal share one set of terminal modes.
    termios modes{};
    return tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

int TerminalProgram::Finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        ReadSome(50);  // keeps the terminal drained so the program never blocks on it
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            while (ReadSome(50)) {
            }
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return -1;
}

}  // namespace cleavix

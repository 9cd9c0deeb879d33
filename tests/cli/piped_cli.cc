#include "tests/cli/piped_cli.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/temp_folder.h"

namespace cleavix::cli {

PipedCli::PipedCli(End end, const std::vector<std::string>& args, const std::string& scratch,
                   const std::string& folder) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const bool input = end == End::kStandardInput;
    const int programEnd = input ? fds[0] : fds[1];
    pipe_ = input ? fds[1] : fds[0];
    std::vector<std::string> store{CLEAVIX_CLI_PATH};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore{"XDG_CONFIG_HOME=" + scratch + ".config", "HOME=" + scratch,
                                      "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    errPath_ = scratch + ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, programEnd, input ? 0 : 1);
    posix_spawn_file_actions_addopen(&actions, input ? 1 : 0, "/dev/null",
                                     input ? O_WRONLY : O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(programEnd);
}

PipedCli::~PipedCli() {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pipe_ >= 0) ::close(pipe_);
}

void PipedCli::Feed(const std::string& bytes) {
    (void)!::write(pipe_, bytes.data(), bytes.size());
}

bool PipedCli::WaitUntilOutputStalls(int seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int last = 0;
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        int queued = 0;
        if (::ioctl(pipe_, FIONREAD, &queued) != 0) return false;
        if (queued != last) {
            last = queued;
            since = Clock::now();
        } else if (queued > 0 && Clock::now() - since > std::chrono::milliseconds(300)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int PipedCli::DescriptionFlags(int fd) const {
    const std::string info =
        ReadBytes("/proc/" + std::to_string(pid_) + "/fdinfo/" + std::to_string(fd));
    const std::size_t at = info.find("flags:");
    if (at == std::string::npos) return -1;
    return static_cast<int>(std::strtol(info.c_str() + at + 6, nullptr, 8));
}

void PipedCli::Signal(int signal) {
    ::kill(pid_, signal);
}

int PipedCli::Wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string PipedCli::err() const {
    return ReadBytes(errPath_);
}

}  // namespace cleavix::cli

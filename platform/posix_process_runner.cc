#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process_runner.h"

extern char** environ;

namespace cleavix {
namespace {

ProcessExit ExitOf(int status) {
    ProcessExit end;
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : 0;
    return end;
}

class PosixProcessRunner : public ProcessRunner {
  public:
    ProcessStart Start(const ProcessSpec& spec) override {
        std::vector<char*> argv;
        for (const std::string& a : spec.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        if (spec.environment) {
            for (const std::string& e : *spec.environment)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!spec.folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, spec.folder.c_str());
        if (spec.silenced) {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = 0;
        // Not posix_spawnp: a search after the change of folder would find
        // a program there through a relative PATH entry.
        const int spawned = posix_spawn(&pid, spec.program.c_str(), &actions, nullptr, argv.data(),
                                        spec.environment ? envp.data() : environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return {-1, spawned};
        return {static_cast<int>(pid), 0};
    }

    ProcessExit Wait(int id) override {
        int status = 0;
        while (waitpid(id, &status, 0) < 0) {
            if (errno != EINTR) return {false, 0, errno};
        }
        return ExitOf(status);
    }

    int EndWatch(int id) override { return static_cast<int>(::syscall(SYS_pidfd_open, id, 0)); }

    std::optional<ProcessExit> TakeExit(int id, int watch) override {
        int status = 0;
        const pid_t reaped = waitpid(id, &status, WNOHANG);
        const int error = errno;
        if (watch >= 0) ::close(watch);
        if (reaped == 0) return std::nullopt;
        if (reaped != id) return ProcessExit{false, 0, error};
        return ExitOf(status);
    }
};

}  // namespace

ProcessRunner& SystemProcessRunner() {
    static PosixProcessRunner runner;
    return runner;
}

}  // namespace cleavix

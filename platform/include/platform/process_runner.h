#pragma once
// Starting another program (par2, the desktop's opener) and learning how it
// ended. Never through a shell and never by a search: the caller gives the
// absolute path that FindProgram settled on, so nothing in an argument is
// read as a command and no folder the program runs in can stand in for it.

#include <optional>
#include <string>
#include <vector>

namespace cleavix {

struct ProcessSpec {
    std::string program;                 // absolute path
    std::vector<std::string> arguments;  // the whole argument list, its name first
    // The folder it runs in; empty: ours.
    std::string folder;
    // Its environment as "NAME=value" entries; none given: ours.
    std::optional<std::vector<std::string>> environment;
    // Standard input, output and error on /dev/null instead of ours: a
    // program whose report is not ours to show, whose verdict is its exit
    // status.
    bool silenced = false;
};

// A started program: its process id, or the system's errno when it did not
// start (ENOENT: the program is gone).
struct ProcessStart {
    int id = -1;
    int error = 0;
    bool ok() const { return error == 0; }
};

// How a program ended. `exited` false: killed by a signal, or it could not
// be waited for (`error` then holds why).
struct ProcessExit {
    bool exited = false;
    int status = 0;
    int error = 0;
    bool succeeded() const { return exited && status == 0; }
};

class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;

    [[nodiscard]] virtual ProcessStart Start(const ProcessSpec& spec) = 0;
    // Waits until the program started as `id` has ended, and reaps it.
    [[nodiscard]] virtual ProcessExit Wait(int id) = 0;

    // For a caller that must not block: a descriptor that turns readable
    // once the program has ended, or -1 where the system gives none (the
    // caller then waits on a thread of its own). TakeExit, once it turned
    // readable, reaps the program and closes the descriptor; nothing when
    // the program had not ended after all.
    [[nodiscard]] virtual int EndWatch(int id) = 0;
    [[nodiscard]] virtual std::optional<ProcessExit> TakeExit(int id, int watch) = 0;
};

// The system's runner, over posix_spawn and waitpid.
ProcessRunner& SystemProcessRunner();

}  // namespace cleavix

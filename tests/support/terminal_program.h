#pragma once
// Runs a program on a pseudo-terminal, so that a test can answer a prompt it
// writes to its terminal (a password or passphrase read from the terminal)
// as a user would: wait for a text, then type.

#include <sys/types.h>

#include <string>
#include <vector>

namespace cleavix {

class TerminalProgram {
  public:
    // `args[0]` is the program's absolute path; `environment` its whole
    // environment, NAME=VALUE entries.
    explicit TerminalProgram(const std::vector<std::string>& args,
                             const std::vector<std::string>& environment = {"TERM=dumb",
                                                                            "LC_ALL=C.UTF-8"});
    ~TerminalProgram();
    TerminalProgram(const TerminalProgram&) = delete;
    TerminalProgram& operator=(const TerminalProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads the terminal until `text` has appeared after what earlier waits
    // consumed; false after 30 s without output (a loaded machine can be
    // slow to start a program), or at the end.
    bool WaitFor(const std::string& text);
    void Type(const std::string& text);
    // Reads to the end and returns the exit status (-1 when abnormal).
    int Finish();
    // Whether the terminal echoes what is typed, as the program left it.
    bool EchoIsOn() const;
    // Everything the program wrote to the terminal so far.
    const std::string& screen() const { return screen_; }

  private:
    bool ReadSome(int timeoutMs);

    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
    std::size_t consumed_ = 0;
};

}  // namespace cleavix

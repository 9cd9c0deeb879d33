#pragma once
// Runs a program on a pseudo-terminal, so that a test can answer a prompt it
// writes to its terminal (a passphrase read from /dev/tty) as a user would.

#include <sys/types.h>

#include <string>
#include <vector>

namespace cleavix::age {

class TerminalProgram {
  public:
    // `args[0]` is the program's absolute path.
    explicit TerminalProgram(const std::vector<std::string>& args);
    ~TerminalProgram();
    TerminalProgram(const TerminalProgram&) = delete;
    TerminalProgram& operator=(const TerminalProgram&) = delete;

    // Reads the terminal until `text` has appeared after what earlier waits
    // consumed; false after 30 s without output, or at the end.
    bool WaitFor(const std::string& text);
    void Type(const std::string& text);
    // Reads to the end and returns the exit status (-1 when abnormal).
    int Finish();
    const std::string& screen() const { return screen_; }

  private:
    bool ReadSome(int timeoutMs);

    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
    std::size_t consumed_ = 0;
};

}  // namespace cleavix::age

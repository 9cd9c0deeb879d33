#pragma once
// cleavix-cli with one of its standard streams a pipe that the test holds:
// standard input that the test feeds by hand, or standard output that
// nobody reads. The other one is /dev/null, standard error a file.

#include <sys/types.h>

#include <string>
#include <vector>

namespace cleavix::cli {

class PipedCli {
  public:
    enum class End { kStandardInput, kStandardOutput };

    // Runs in `folder`, with its settings under `scratch`.
    PipedCli(End end, const std::vector<std::string>& args, const std::string& scratch,
             const std::string& folder);
    // A program still running is killed.
    ~PipedCli();
    PipedCli(const PipedCli&) = delete;
    PipedCli& operator=(const PipedCli&) = delete;

    bool started() const { return pid_ > 0; }
    // Standard input: bytes for the program to read.
    void Feed(const std::string& bytes);
    // Standard output: whether, within `seconds`, the program has put bytes
    // into the pipe and then stopped for want of room.
    bool WaitUntilOutputStalls(int seconds);
    // The status flags (O_NONBLOCK, ...) of the file description that the
    // program holds as descriptor `fd`; -1 when they cannot be read.
    int DescriptionFlags(int fd) const;
    void Signal(int signal);
    // The exit status within `seconds`, or -1 (the program is then killed).
    int Wait(int seconds);
    std::string err() const;

  private:
    pid_t pid_ = -1;
    int pipe_ = -1;  // the test's end
    bool ended_ = false;
    std::string errPath_;
};

}  // namespace cleavix::cli

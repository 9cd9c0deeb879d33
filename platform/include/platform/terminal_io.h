#pragma once
// The program's standard streams and its terminal, as the command-line tool
// uses them: descriptors it reads and writes by hand, a pipe's size, the
// terminal's width and its echo.

#include <cstdint>
#include <vector>

namespace cleavix {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

bool IsTerminal(int fd);
// The terminal's width in columns; 0 when `fd` is no terminal or it does
// not tell.
int TerminalColumns(int fd);

// 1 once `fd` has something to read (or its end), 0 after `timeoutMs`, -1
// with errno set (EINTR: a signal came).
int WaitReadable(int fd, int timeoutMs);
// Bytes read or written, or -1 with errno set, as read() and write().
std::int64_t ReadSome(int fd, char* data, std::int64_t size);
std::int64_t WriteSome(int fd, const char* data, std::int64_t size);
// 0, or the errno of a close that failed.
int CloseDescriptor(int fd);
// -1 with errno set when the system refuses.
int DuplicateDescriptor(int fd);

// Asks for a pipe this large; the system may refuse, and anything but a
// pipe has no size to set.
void EnlargePipe(int fd, int bytes);
// A description of our own, non-blocking, on the pipe that `fd` writes to,
// asked to be `pipeBytes` large; -1 when `fd` is no pipe or it cannot be
// had. Opened non-blocking too: a FIFO nobody reads any more refuses the
// open (ENXIO) instead of holding it.
int ReopenPipeForWriting(int fd, int pipeBytes);

// Turns echo off on standard input for its lifetime and gives the terminal
// back as it found it, also when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the
// program meanwhile: Ctrl+C at a prompt must not leave the shell without
// echo. Nothing changes when standard input is no terminal.
class EchoOff {
  public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    std::vector<void (*)(int)> previous_;
};

}  // namespace cleavix

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/terminal_io.h"

namespace cleavix {
namespace {

// The terminal as it was before echo went off, for a signal that ends the
// program at the prompt.
termios gSavedTerminal;
volatile sig_atomic_t gTerminalSaved = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreTerminalAndEnd(int signal) {
    if (gTerminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0) return size.ws_col;
    return 0;
}

int WaitReadable(int fd, int timeoutMs) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, timeoutMs);
    return polled > 0 ? 1 : polled;
}

std::int64_t ReadSome(int fd, char* data, std::int64_t size) {
    return ::read(fd, data, static_cast<std::size_t>(size));
}

std::int64_t WriteSome(int fd, const char* data, std::int64_t size) {
    return ::write(fd, data, static_cast<std::size_t>(size));
}

int CloseDescriptor(int fd) {
    return ::close(fd) != 0 ? errno : 0;
}

int DuplicateDescriptor(int fd) {
    return ::dup(fd);
}

void EnlargePipe(int fd, int bytes) {
    (void)::fcntl(fd, F_SETPIPE_SZ, bytes);
}

int ReopenPipeForWriting(int fd, int pipeBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return -1;
    struct stat reopened {};
    // Only the same pipe: /proc may show another system's view.
    if (::fstat(own, &reopened) != 0 || reopened.st_dev != st.st_dev ||
        reopened.st_ino != st.st_ino) {
        ::close(own);
        return -1;
    }
    EnlargePipe(own, pipeBytes);
    return own;
}

EchoOff::EchoOff() {
    if (tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0) return;
    gTerminalSaved = 1;
    for (int s : kEndingSignals) previous_.push_back(std::signal(s, RestoreTerminalAndEnd));
    termios quiet = gSavedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

EchoOff::~EchoOff() {
    if (!gTerminalSaved) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    gTerminalSaved = 0;
    for (std::size_t i = 0; i < previous_.size(); ++i) std::signal(kEndingSignals[i], previous_[i]);
}

}  // namespace cleavix

#include "cli/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cleavix::cli {
namespace {

// Turns echo off for its lifetime and gives the terminal back as it found it.
class EchoOff {
  public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// Echo is off before the prompt appears, so that nothing typed in answer to
// it can ever show.
int PromptOnce(const char* prompt, std::string& password, std::string& error) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    return ReadPasswordLine(stdin, password, error);
}

}  // namespace

int ReadPasswordLine(std::FILE* in, std::string& password, std::string& error) {
    password.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        if (password.size() > kMaxPasswordBytes) break;  // keep one byte for a '\r'
        password.push_back(static_cast<char>(c));
    }
    if (std::ferror(in)) {
        WipePassword(password);
        error = std::string("cannot read the password: ") + std::strerror(errno);
        return 1;
    }
    if (!password.empty() && password.back() == '\r' && c == '\n') password.pop_back();
    if (password.size() > kMaxPasswordBytes) {
        WipePassword(password);
        error = "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes";
        return 1;
    }
    return 0;
}

int ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
    if (path == "-") return ReadPasswordLine(stdin, password, error);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot open the password file '" + path + "': " + std::strerror(errno);
        return 1;
    }
    const int result = ReadPasswordLine(in, password, error);
    std::fclose(in);
    return result;
}

int AskPassword(bool confirm, std::string& password, std::string& error) {
    if (!isatty(STDIN_FILENO)) {
        error = "--ask-password needs a terminal on standard input";
        return 1;
    }
    EchoOff echoOff(STDIN_FILENO);
    if (PromptOnce("Password: ", password, error) != 0) return 1;
    if (!confirm) return 0;
    std::string again;
    const int result = PromptOnce("Password (again): ", again, error);
    const bool same = result == 0 && again == password;
    WipePassword(again);
    if (result != 0) return 1;
    if (!same) {
        WipePassword(password);
        error = "the two passwords differ";
        return 1;
    }
    return 0;
}

void WipePassword(std::string& password) {
    // volatile keeps the compiler from dropping stores to memory about to die.
    volatile char* bytes = password.data();
    for (std::size_t i = 0; i < password.size(); ++i) bytes[i] = 0;
    password.clear();
}

}  // namespace cleavix::cli

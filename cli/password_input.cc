#include "password_input.h"

#include <cerrno>
#include <cstring>

#include "common/translation.h"
#include "platform/terminal_io.h"

namespace cleavix::cli {
namespace {

// Echo is off before the prompt appears, so that nothing typed in answer to
// it can ever show.
int PromptOnce(std::string_view prompt, std::string& password, std::string& error,
               std::size_t maxBytes) {
    std::fputs(Translate(prompt).c_str(), stderr);
    std::fflush(stderr);
    return ReadPasswordLine(stdin, password, error, maxBytes);
}

}  // namespace

int ReadPasswordLine(std::FILE* in, std::string& password, std::string& error,
                     std::size_t maxBytes) {
    password.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        if (password.size() > maxBytes) break;  // keep one byte for a '\r'
        password.push_back(static_cast<char>(c));
    }
    if (std::ferror(in)) {
        WipePassword(password);
        error = std::string("cannot read the password: ") + std::strerror(errno);
        return 1;
    }
    if (!password.empty() && password.back() == '\r' && c == '\n') password.pop_back();
    if (password.size() > maxBytes) {
        WipePassword(password);
        error = "the password is longer than " + std::to_string(maxBytes) + " bytes";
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

int AskPassword(bool confirm, std::string& password, std::string& error, std::size_t maxBytes) {
    if (!IsTerminal(kStandardInput)) {
        error = "--ask-password needs a terminal on standard input";
        return 1;
    }
    EchoOff echoOff;
    if (PromptOnce(kPasswordPrompt, password, error, maxBytes) != 0) return 1;
    if (!confirm) return 0;
    std::string again;
    const int result = PromptOnce(kPasswordAgainPrompt, again, error, maxBytes);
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

}  // namespace cleavix::cli

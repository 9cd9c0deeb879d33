#include "terminal_notices.h"

#include <cerrno>
#include <string>

#include "engine/messages.h"
#include "platform/terminal_io.h"

namespace cleavix::cli {

bool ReadAnswerLine(std::FILE* in, std::string& line) {
    line.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return c != EOF || !line.empty();
}

bool IsYesAnswer(std::string_view answer) {
    std::string lower(answer);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower == "y" || lower == "yes" || answer == "はい";
}

void TerminalNotices::Show(NoticeKind kind, NoticeOwner, std::string_view text) {
    if (kind == NoticeKind::kGuide && policy_.quiet) return;
    auto hold = console_.Hold();
    // The floppy prompt pauses the job until the next disk is in, as its box
    // would; at a terminal, Enter stands for the box's OK button. At the end
    // of the input there is nobody to wait for, and the job goes on.
    if (text == kMsgNextFloppy) {
        console_.Message(kNextFloppyAtTerminal);
        std::string line;
        WaitForLine(line);
        return;
    }
    console_.Message(text);
}

void TerminalNotices::ShowWithDetail(NoticeKind kind, NoticeOwner owner, std::string_view text,
                                     const FailureDetail& detail) {
    if (kind == NoticeKind::kGuide && policy_.quiet) return;
    // Held across both lines, so that nothing comes between them.
    auto hold = console_.Hold();
    Show(kind, owner, text);
    console_.Message(DetailLine(detail));
}

std::string DetailLine(const FailureDetail& detail) {
    std::string line = "cleavix-cli: ";
    line += DetailText(detail);
    return line;
}

bool TerminalNotices::Ask(NoticeOwner, std::string_view text) {
    if (policy_.preset) return *policy_.preset;
    return AskUser(text);
}

bool TerminalNotices::AskUser(std::string_view text) {
    if (!policy_.canAsk) return false;
    auto hold = console_.Hold();
    console_.Message(text);
    console_.Prompt("[y/N] ");
    std::string line;
    return WaitForLine(line) && IsYesAnswer(line);
}

bool TerminalNotices::AskForMedium(NoticeOwner, std::string_view text) {
    auto hold = console_.Hold();
    const std::string_view box = kMsgNextFloppy;
    if (text.size() >= box.size() && text.substr(text.size() - box.size()) == box) {
        std::string shown(text.substr(0, text.size() - box.size()));
        shown += kNextFloppyAtTerminal;
        console_.Message(shown);
    } else {
        console_.Message(text);
    }
    std::string line;
    return WaitForLine(line);
}

bool TerminalNotices::WaitForLine(std::string& line) {
    if (stop_ == nullptr) return ReadAnswerLine(in_, line);
    line.clear();
    const int fd = fileno(in_);
    for (;;) {
        if (stop_->load()) return false;
        // Looked at again and again, so that an interruption is seen soon.
        if (WaitReadable(fd, 100) <= 0) continue;
        const int c = std::getc(in_);
        if (c == EOF) {
            // A signal met the read: the loop looks at stop_ again.
            if (std::ferror(in_) && errno == EINTR) {
                std::clearerr(in_);
                continue;
            }
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return !line.empty();
        }
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace cleavix::cli

#include "console.h"

#include "common/translation.h"
#include "platform/terminal_io.h"

namespace cleavix::cli {

int Console::Columns() const {
    constexpr int kFallbackColumns = 80;
    const int columns = isTerminal_ ? TerminalColumns(fileno(out_)) : 0;
    return columns > 0 ? columns : kFallbackColumns;
}

void Console::ClearBarLocked() {
    if (!barShown_) return;
    std::fputs("\r\033[K", out_);
    barShown_ = false;
}

void Console::Message(std::string_view text) {
    const std::string shown = Translate(text);
    auto lock = Hold();
    ClearBarLocked();
    std::fwrite(shown.data(), 1, shown.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void Console::Prompt(std::string_view text) {
    const std::string shown = Translate(text);
    auto lock = Hold();
    ClearBarLocked();
    std::fwrite(shown.data(), 1, shown.size(), out_);
    std::fflush(out_);
}

void Console::DrawBar(std::string_view line) {
    if (!isTerminal_) return;
    auto lock = Hold();
    std::fputs("\r\033[K", out_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
    barShown_ = true;
}

void Console::EndBar() {
    auto lock = Hold();
    if (!barShown_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    barShown_ = false;
}

}  // namespace cleavix::cli

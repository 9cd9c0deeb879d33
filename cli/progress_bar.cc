#include "progress_bar.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/progress_text.h"
#include "common/translation.h"

namespace cleavix::cli {
namespace {

constexpr int kMaxBarCells = 30;
constexpr int kMinBarCells = 10;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// The time left after the label, as "1:05" or "2:03:04".
constexpr const char* kTimeLeft = "残り %s";

std::string TimeLeftText(std::int64_t seconds) {
    std::string text = Translate(kTimeLeft);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, ProgressClock(seconds));
    return text;
}

}  // namespace

std::string ProgressLine(const ProgressState& state, int columns) {
    const int room = std::max(columns, 1) - 1;
    std::int64_t done = std::max<std::int64_t>(state.done, 0);
    const std::int64_t total = state.total;
    if (total > 0 && done > total) done = total;
    const bool rateKnown = state.elapsedSeconds >= kMinSecondsForRate && done > 0;
    const double rate = rateKnown ? static_cast<double>(done) / state.elapsedSeconds : 0;

    // The parts after the bar, in the order in which they are given up.
    std::vector<std::string> parts;
    parts.push_back(total > 0 ? ProgressMegabytes(done) + "/" + ProgressMegabytes(total) + " MB"
                              : ProgressMegabytes(done) + " MB");
    if (rateKnown) parts.push_back(ProgressMegabytes(static_cast<std::int64_t>(rate)) + " MB/s");
    if (rateKnown && total > 0)
        parts.push_back(TimeLeftText(
            static_cast<std::int64_t>(static_cast<double>(total - done) / rate + 0.999)));

    std::string head;
    if (total > 0) {
        // done * 100 could overflow for sizes near the 64-bit limit; long
        // double keeps the digits that a percentage needs.
        const int percent = static_cast<int>(static_cast<long double>(done) * 100 / total);
        int tail = 0;
        for (const std::string& p : parts) tail += 1 + ProgressColumns(p);
        // The bar takes what the figures leave, up to its full length; where
        // that is too little for a bar, the figures alone.
        const int cells = std::min(kMaxBarCells, room - 7 - tail);  // "[", "] ", "100%"
        char number[8];
        if (cells >= kMinBarCells) {
            const int filled = static_cast<int>(static_cast<long double>(done) * cells / total);
            // Appended in place: gcc 12 sees overlaps in a + chain (-Wrestrict).
            head.assign(1, '[');
            head.append(filled, '#');
            head.append(cells - filled, '.');
            head.append("] ");
            std::snprintf(number, sizeof number, "%3d%%", percent);
        } else {
            std::snprintf(number, sizeof number, "%d%%", percent);
        }
        head += number;
    }
    std::string line = head;
    for (const std::string& p : parts) {
        if (ProgressColumns(line) + (line.empty() ? 0 : 1) + ProgressColumns(p) > room) break;
        line += (line.empty() ? "" : " ") + p;
    }
    return line;
}

ProgressBar::ProgressBar(Console& console, const JobProgress& progress, bool enabled, int columns)
    : console_(console), progress_(progress), columns_(columns > 0 ? columns : console.Columns()) {
    if (enabled && console_.IsTerminal()) thread_ = std::thread([this] { Run(); });
}

ProgressBar::~ProgressBar() {
    Stop();
}

void ProgressBar::Stop(bool succeeded) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // The final state, unless a notice (the job's end notice) came after
    // the bar and already closes the job's output.
    if (console_.BarShown()) Draw(succeeded);
    console_.EndBar();
}

void ProgressBar::Run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kPollInterval, [this] { return stopping_; })) Draw(false);
}

void ProgressBar::Draw(bool complete) {
    ProgressState state;
    state.total = progress_.totalBytes.load(std::memory_order_relaxed);
    state.done = complete && state.total > 0 ? state.total
                                             : progress_.bytesDone.load(std::memory_order_relaxed);
    const auto now = std::chrono::steady_clock::now();
    if (state.done < lastDone_) start_ = now;  // a new step's count
    lastDone_ = state.done;
    state.elapsedSeconds = std::chrono::duration<double>(now - start_).count();
    std::string line = ProgressLine(state, columns_);
    if (line == lastLine_) return;
    console_.DrawBar(line);
    lastLine_ = std::move(line);
}

}  // namespace cleavix::cli

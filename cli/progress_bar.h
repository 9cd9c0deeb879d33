#pragma once
// A bar on the terminal that follows a running job. It polls JobProgress from
// a thread of its own a few times a second and redraws only when the text
// changes, so it costs the job nothing but two relaxed loads per poll.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "common/job_record.h"
#include "console.h"

namespace cleavix::cli {

// What the bar shows at one moment.
struct ProgressState {
    std::int64_t done = 0;
    std::int64_t total = 0;     // 0 while unknown
    double elapsedSeconds = 0;  // since the job started
};

// The bar's text in at most `columns` - 1 columns (the last one is left
// free, so that a terminal never wraps the line): a bar and the percentage,
// the bytes done of the total, the rate and the time left. On a narrow
// terminal the bar shrinks, then gives way to the figures, of which the last
// ones go first; while the total is unknown (0), the bytes done and the rate.
std::string ProgressLine(const ProgressState& state, int columns);

class ProgressBar {
  public:
    // Draws nothing when `enabled` is false or the console is no terminal.
    // The bar fits `columns`, by default the width of the console's terminal.
    ProgressBar(Console& console, const JobProgress& progress, bool enabled, int columns = 0);
    ~ProgressBar();  // Stop(false)
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Draws the final state and ends the bar's line; after a job that
    // succeeded the bar stands at 100 %, whatever the last poll saw.
    void Stop(bool succeeded = false);

  private:
    void Run();
    void Draw(bool complete);

    Console& console_;
    const JobProgress& progress_;
    const int columns_;
    // When the current step's bytes began: the archive step's count, then
    // the split's or the extraction's, each starts again from 0.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::int64_t lastDone_ = 0;
    std::string lastLine_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cleavix::cli

#pragma once
// The pieces of a progress display that the tool's bar and the dialogs'
// status line share, so that both show a job alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace cleavix {

// Below this the rate says more about the start than about the job.
inline constexpr double kMinSecondsForRate = 0.5;

// Bytes as megabytes of 1,000,000 with one decimal: "12.3".
std::string ProgressMegabytes(std::int64_t bytes);
// A duration as "1:05" or "2:03:04".
std::string ProgressClock(std::int64_t seconds);
// Columns on a terminal or a status line: the program's texts are ASCII or
// Japanese, whose three-byte characters take two columns each.
int ProgressColumns(std::string_view text);

}  // namespace cleavix

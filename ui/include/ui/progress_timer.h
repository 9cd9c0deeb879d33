#pragma once
// The timer by which a job dialog redraws its progress bar while the job runs.

namespace cleavix {

inline constexpr int kProgressTimer = 11;
inline constexpr int kProgressPeriodMs = 50;

}  // namespace cleavix

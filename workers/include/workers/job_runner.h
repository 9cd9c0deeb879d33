#pragma once
// Runs one job at a time on a thread of its own. The front end that starts
// a job never waits for it: it learns of its end through JobOwner::JobEnded.

#include <functional>

namespace cleavix {

// Starts `body` on a new thread unless a job is still running in this
// process; then it returns false and starts nothing.
[[nodiscard]] bool StartJobThread(std::function<void()> body);

// True while a job's thread has not finished.
bool JobIsRunning();

// Waits until the thread of the last job has finished. A process calls it
// before it exits, so that no job thread outlives main().
void WaitForJob();

}  // namespace cleavix

#include "workers/job_runner.h"

#include <mutex>
#include <thread>

namespace cleavix {

namespace {

std::mutex gMutex;
bool gRunning = false;
std::thread gThread;

}  // namespace

bool StartJobThread(std::function<void()> body) {
    std::thread finished;
    {
        std::lock_guard lock(gMutex);
        if (gRunning) return false;
        gRunning = true;
        finished = std::move(gThread);
        gThread = std::thread([body = std::move(body)] {
            body();
            std::lock_guard lock(gMutex);
            gRunning = false;
        });
    }
    // The previous job has cleared its flag, so its thread is at its end.
    if (finished.joinable()) finished.join();
    return true;
}

bool JobIsRunning() {
    std::lock_guard lock(gMutex);
    return gRunning;
}

void WaitForJob() {
    std::thread last;
    {
        std::lock_guard lock(gMutex);
        last = std::move(gThread);
    }
    if (last.joinable()) last.join();
}

}  // namespace cleavix

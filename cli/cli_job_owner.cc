#include "cli_job_owner.h"

#include <algorithm>
#include <filesystem>

#include "common/path_helpers.h"
#include "workers/job_runner.h"

namespace cleavix::cli {

void CliJobOwner::ShowStatus(std::string_view text) {
    if (!quiet_) console_.Message(text);
}

void CliJobOwner::JobEnded(int result) {
    std::lock_guard lock(mutex_);
    result_ = result;
    done_ = true;
    ended_.notify_all();
}

void CliJobOwner::FileJoined(std::string_view name) {
    std::lock_guard lock(mutex_);
    joinedName_ = name;
}

int CliJobOwner::WaitForEnd() {
    {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return done_; });
    }
    WaitForJob();
    return result_;
}

std::vector<std::string> ChosenFilePaths(const std::vector<std::string>& given) {
    std::vector<std::string> paths;
    for (const std::string& path : given) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        paths.push_back(error ? path : absolute.lexically_normal().string());
    }
    // The order of the desktop program's file list, so both put the pieces
    // of the same files in the same folder.
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return ListOrderLess(a, b); });
    return paths;
}

}  // namespace cleavix::cli

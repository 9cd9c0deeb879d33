#pragma once
// The terminal as the owner of a worker's job: the stage and the notices go
// to standard error, and the tool's main thread waits for the job's end.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "console.h"
#include "workers/job_owner.h"

namespace cleavix::cli {

class CliJobOwner : public JobOwner {
  public:
    CliJobOwner(Console& console, NoticeSink& notices, bool quiet)
        : console_(console), notices_(notices), quiet_(quiet) {}

    void ShowStatus(std::string_view text) override;
    NoticeSink& Notices() override { return notices_; }
    void JobEnded(int result) override;
    void FileJoined(std::string_view name) override;

    // Blocks until JobEnded, then until the job's thread has finished;
    // returns the job's result.
    int WaitForEnd();
    // After WaitForEnd: the joined file's name; empty for a split.
    const std::string& joinedName() const { return joinedName_; }

  private:
    Console& console_;
    NoticeSink& notices_;
    bool quiet_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    int result_ = 1;
    std::string joinedName_;
};

// The chosen files as a split worker wants them: full paths, in the order of
// the desktop program's file list (ListOrderLess).
std::vector<std::string> ChosenFilePaths(const std::vector<std::string>& given);

}  // namespace cleavix::cli

// What a file-level operation of the archiver came to: whether all of it
// succeeded, its report (one "WHAT: WHY" line for each event worth telling,
// in order), and for the first failure the stream status behind it and, when
// a call of the system failed, that call's errno and the file it was about.
#pragma once

#include <string>

#include "lha/lha.h"

namespace cleavix::lha {

class [[nodiscard]] Outcome {
  public:
    Outcome() = default;  // success, with nothing to tell

    bool ok() const { return !failed_; }
    // The first failure's status where it had one (kIoError or kWriteError
    // for a call of the system), kOk otherwise.
    Status status() const { return status_; }
    // The errno of the first call of the system that failed, 0 when none did.
    int error() const { return error_; }
    // What that call was about, as its report line names it.
    const std::string& file() const { return file_; }
    const std::string& report() const { return report_; }

    // A failure told as "WHAT: WHY".
    Outcome& Fail(const std::string& what, const std::string& why, int error = 0);
    // A failure told with its status's text; `error` when a call of the
    // system lies behind it.
    Outcome& Fail(const std::string& what, Status status, int error = 0);
    // A call of the system that failed, told with the system's text.
    Outcome& FailSystem(const std::string& what, int error, Status status = Status::kIoError);
    // A line worth telling that is no failure ("WHAT: WHY"): something
    // left out on purpose.
    Outcome& Tell(const std::string& what, const std::string& why);
    // A failure with nothing more to tell (the counts say it).
    Outcome& MarkFailed() {
        failed_ = true;
        return *this;
    }
    // Another outcome's lines after these; failed when either is.
    Outcome& Merge(const Outcome& other);

  private:
    void Note(Status status, int error, const std::string& file);

    bool failed_ = false;
    Status status_ = Status::kOk;
    int error_ = 0;
    std::string file_;
    std::string report_;
};

}  // namespace cleavix::lha

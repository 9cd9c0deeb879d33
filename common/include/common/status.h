#pragma once
// How a step of a job ended, carried up to the one place that tells the
// user: whether it failed or was cancelled, and the notices to raise for
// it, in order, each with its kind and the file and reason behind it. A
// step returns its Status instead of raising notices on the side, so a
// caller (and a test) reads the outcome as a value.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/failure_detail.h"
#include "common/notices.h"

namespace cleavix {

enum class StatusCode {
    kOk,
    kFailed,     // the job could not do what it was asked
    kCancelled,  // the user stopped it
};

struct StatusNotice {
    NoticeKind kind = NoticeKind::kError;
    std::string text;
    std::optional<FailureDetail> detail;
};

class [[nodiscard]] Status {
  public:
    Status() = default;  // success, with nothing to tell

    // A failure told with an error notice (gated by errorNotices).
    static Status Failed(std::string text) {
        return Status(StatusCode::kFailed, {NoticeKind::kError, std::move(text), std::nullopt});
    }
    static Status Failed(std::string text, FailureDetail detail) {
        return Status(StatusCode::kFailed,
                      {NoticeKind::kError, std::move(text), std::move(detail)});
    }
    // The user's stop, told whatever the settings say.
    static Status Cancelled(std::string text) {
        return Status(StatusCode::kCancelled, {NoticeKind::kAlways, std::move(text), std::nullopt});
    }
    // The user's stop with nothing to tell: the step that meets it hands it
    // up, and whoever knows what the stop left says so.
    static Status Cancelled() {
        Status stopped;
        stopped.code_ = StatusCode::kCancelled;
        return stopped;
    }

    // A further notice after those already held (a close that failed after
    // a write did): raised in the order added.
    Status& Then(StatusNotice notice) {
        notices_.push_back(std::move(notice));
        return *this;
    }

    bool ok() const { return code_ == StatusCode::kOk; }
    bool cancelled() const { return code_ == StatusCode::kCancelled; }
    StatusCode code() const { return code_; }
    const std::vector<StatusNotice>& notices() const { return notices_; }
    // The first notice's text, empty on success.
    std::string_view message() const {
        return notices_.empty() ? std::string_view() : std::string_view(notices_.front().text);
    }

  private:
    Status(StatusCode code, StatusNotice first) : code_(code) {
        notices_.push_back(std::move(first));
    }

    StatusCode code_ = StatusCode::kOk;
    std::vector<StatusNotice> notices_;
};

// Raises each of the status's notices, as ShowError and ShowAlways do.
void RaiseStatus(NoticeSink& sink, const SettingsRecord& settings, const Status& status,
                 NoticeOwner owner = NoticeOwner::kJob);

}  // namespace cleavix

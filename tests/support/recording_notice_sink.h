#pragma once
// A NoticeSink for tests: records every box and answers questions from a
// script, so a test can check the exact texts a user would have seen.

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/notices.h"

namespace cleavix {

struct RecordedNotice {
    NoticeKind kind = NoticeKind::kGuide;
    NoticeOwner owner = NoticeOwner::kJob;
    std::string text;
    bool question = false;
    bool answer = false;                  // what a question was answered
    std::optional<FailureDetail> detail;  // what a failure box carried beside its text
};

class RecordingNoticeSink : public NoticeSink {
  public:
    // Answers for the coming questions, in order; once they run out every
    // question gets `defaultAnswer`.
    std::deque<bool> answers;
    bool defaultAnswer = false;
    // Runs after an OK box has been recorded, before it "returns"; a test
    // uses it to act while the job waits (swap a floppy disk, say).
    std::function<void(const RecordedNotice&)> onShow;
    // What each prompt for another medium answers (after `onShow` ran, with
    // the prompt recorded as a box shown whatever the settings say).
    bool mediumAnswer = true;

    void Show(NoticeKind kind, NoticeOwner owner, std::string_view text) override;
    void ShowWithDetail(NoticeKind kind, NoticeOwner owner, std::string_view text,
                        const FailureDetail& detail) override;
    bool Ask(NoticeOwner owner, std::string_view text) override;
    bool AskForMedium(NoticeOwner owner, std::string_view text) override;

    const std::vector<RecordedNotice>& notices() const { return notices_; }
    // The texts alone, in order, questions included.
    std::vector<std::string> Texts() const;
    // The texts of boxes of one kind (questions are never of a kind).
    std::vector<std::string> TextsOf(NoticeKind kind) const;
    // The details of the error boxes, in order, one per box: none for a box
    // shown without one.
    std::vector<std::optional<FailureDetail>> ErrorDetails() const;
    void Clear() { notices_.clear(); }

  private:
    std::vector<RecordedNotice> notices_;
};

// How a test failure shows a detail.
void PrintTo(const FailureDetail& detail, std::ostream* os);

}  // namespace cleavix

#pragma once
// A NoticeSink for tests: records every box and answers questions from a
// script, so a test can check the exact texts a user would have seen.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/notices.h"

namespace cleavix {

struct RecordedNotice {
    NoticeKind kind = NoticeKind::Guide;
    NoticeOwner owner = NoticeOwner::Job;
    std::string text;
    bool question = false;
    bool answer = false;  // what a question was answered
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

    void Show(NoticeKind kind, NoticeOwner owner, std::string_view text) override;
    bool Ask(NoticeOwner owner, std::string_view text) override;

    const std::vector<RecordedNotice>& notices() const { return notices_; }
    // The texts alone, in order, questions included.
    std::vector<std::string> Texts() const;
    // The texts of boxes of one kind (questions are never of a kind).
    std::vector<std::string> TextsOf(NoticeKind kind) const;
    void Clear() { notices_.clear(); }

  private:
    std::vector<RecordedNotice> notices_;
};

}  // namespace cleavix

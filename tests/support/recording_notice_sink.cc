#include "tests/support/recording_notice_sink.h"

namespace cleavix {

void RecordingNoticeSink::Show(NoticeKind kind, NoticeOwner owner, std::string_view text) {
    notices_.push_back({kind, owner, std::string(text), false, false, std::nullopt});
    if (onShow) onShow(notices_.back());
}

void RecordingNoticeSink::ShowWithDetail(NoticeKind kind, NoticeOwner owner, std::string_view text,
                                         const FailureDetail& detail) {
    notices_.push_back({kind, owner, std::string(text), false, false, detail});
    if (onShow) onShow(notices_.back());
}

bool RecordingNoticeSink::Ask(NoticeOwner owner, std::string_view text) {
    bool answer = defaultAnswer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    notices_.push_back({NoticeKind::kGuide, owner, std::string(text), true, answer, std::nullopt});
    return answer;
}

bool RecordingNoticeSink::AskForMedium(NoticeOwner owner, std::string_view text) {
    Show(NoticeKind::kAlways, owner, text);
    return mediumAnswer;
}

std::vector<std::string> RecordingNoticeSink::Texts() const {
    std::vector<std::string> texts;
    for (const RecordedNotice& n : notices_) texts.push_back(n.text);
    return texts;
}

std::vector<std::string> RecordingNoticeSink::TextsOf(NoticeKind kind) const {
    std::vector<std::string> texts;
    for (const RecordedNotice& n : notices_) {
        if (!n.question && n.kind == kind) texts.push_back(n.text);
    }
    return texts;
}

}  // namespace cleavix

namespace cleavix {

std::vector<std::optional<FailureDetail>> RecordingNoticeSink::ErrorDetails() const {
    std::vector<std::optional<FailureDetail>> details;
    for (const RecordedNotice& n : notices_) {
        if (!n.question && n.kind == NoticeKind::kError) details.push_back(n.detail);
    }
    return details;
}

void PrintTo(const FailureDetail& detail, std::ostream* os) {
    *os << detail.path << ": " << DescribeError(detail.error);
}

}  // namespace cleavix

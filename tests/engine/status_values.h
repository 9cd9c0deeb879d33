#pragma once
// A job's status read as values, in the terms the notice tables use: the
// texts of its error notices and what each carried beside its text.

#include <optional>
#include <string>
#include <vector>

#include "common/status.h"

namespace cleavix {

inline std::vector<std::string> StatusErrorTexts(const Status& status) {
    std::vector<std::string> texts;
    for (const StatusNotice& notice : status.notices()) {
        if (notice.kind == NoticeKind::kError) texts.push_back(notice.text);
    }
    return texts;
}

// Each error notice's detail, with the folder `dir` written "DIR/" as
// EngineFixture::ErrorDetails does.
inline std::vector<std::optional<FailureDetail>> StatusErrorDetails(const Status& status,
                                                                    const std::string& dir) {
    std::vector<std::optional<FailureDetail>> details;
    for (const StatusNotice& notice : status.notices()) {
        if (notice.kind != NoticeKind::kError) continue;
        std::optional<FailureDetail> detail = notice.detail;
        if (detail && detail->path.rfind(dir, 0) == 0) detail->path.replace(0, dir.size(), "DIR/");
        details.push_back(std::move(detail));
    }
    return details;
}

}  // namespace cleavix

// A status raises its notices in order, each gated as its kind is.

#include "common/status.h"

#include <gtest/gtest.h>

#include "tests/support/recording_notice_sink.h"

namespace cleavix {
namespace {

TEST(StatusTest, RaisesItsNoticesInOrderAsTheirKindsAreGated) {
    Status status = Status::Failed("write error", FailureDetail{"out.bin", 28});
    status.Then({NoticeKind::kError, "close error", std::nullopt});
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.code(), StatusCode::kFailed);
    EXPECT_EQ(status.message(), "write error");

    SettingsRecord settings;
    for (const bool errorsOn : {true, false}) {
        SCOPED_TRACE(errorsOn);
        settings.errorNotices = errorsOn ? Switch::kOn : Switch::kOff;
        RecordingNoticeSink sink;
        RaiseStatus(sink, settings, status);
        const std::vector<std::string> expected =
            errorsOn ? std::vector<std::string>{"write error", "close error"}
                     : std::vector<std::string>{};
        EXPECT_EQ(sink.TextsOf(NoticeKind::kError), expected);
        if (errorsOn) {
            EXPECT_EQ(sink.ErrorDetails().front(), (FailureDetail{"out.bin", 28}));
        }
    }

    const Status stopped = Status::Cancelled("stopped");
    EXPECT_TRUE(stopped.cancelled());
    RecordingNoticeSink sink;
    settings.errorNotices = Switch::kOff;
    RaiseStatus(sink, settings, stopped);
    EXPECT_EQ(sink.TextsOf(NoticeKind::kAlways), std::vector<std::string>{"stopped"});
    EXPECT_TRUE(Status().ok());
    EXPECT_TRUE(Status().notices().empty());
}

}  // namespace
}  // namespace cleavix

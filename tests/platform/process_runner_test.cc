#include "platform/process_runner.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>

#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

// A shell's exit status, the folder it ran in, its environment and its
// silenced output, all as the runner was asked.
TEST(ProcessRunnerTest, RunsTheProgramWhereAndAsAsked) {
    TempFolder dir;
    ProcessRunner& runner = SystemProcessRunner();
    ProcessSpec spec;
    spec.program = "/bin/sh";
    spec.arguments = {"sh", "-c", "pwd > where; echo \"$MARK\" > mark; echo noise; exit 3"};
    spec.folder = dir.path();
    spec.environment = std::vector<std::string>{"MARK=given"};
    spec.silenced = true;
    const ProcessStart started = runner.Start(spec);
    ASSERT_TRUE(started.ok()) << started.error;
    const ProcessExit end = runner.Wait(started.id);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 3);
    EXPECT_FALSE(end.succeeded());
    std::string folder = dir.path();
    if (folder.back() == '/') folder.pop_back();
    EXPECT_EQ(ReadBytes(dir / "where"), folder + "\n");
    EXPECT_EQ(ReadBytes(dir / "mark"), "given\n");
}

TEST(ProcessRunnerTest, AStartThatFailsGivesTheSystemsReason) {
    TempFolder dir;
    ProcessRunner& runner = SystemProcessRunner();
    const ProcessStart gone = runner.Start({dir / "no-such-program", {"x"}, {}, {}, true});
    EXPECT_EQ(gone.error, ENOENT);
    const ProcessStart nowhere = runner.Start({"/bin/true", {"true"}, dir / "gone", {}, true});
    EXPECT_EQ(nowhere.error, ENOENT);
}

// The watch turns readable at the program's end, and taking the exit then
// reaps it; a signal's end is no exit.
TEST(ProcessRunnerTest, TheEndWatchReportsHowTheProgramEnded) {
    ProcessRunner& runner = SystemProcessRunner();
    for (const char* script : {"exit 0", "kill -9 $$"}) {
        SCOPED_TRACE(script);
        const ProcessStart started = runner.Start({"/bin/sh", {"sh", "-c", script}, {}, {}, true});
        ASSERT_TRUE(started.ok());
        const int watch = runner.EndWatch(started.id);
        if (watch < 0) GTEST_SKIP() << "no process descriptors on this system";
        pollfd ready{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1);
        const std::optional<ProcessExit> end = runner.TakeExit(started.id, watch);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->succeeded(), std::string(script) == "exit 0");
    }
}

}  // namespace
}  // namespace cleavix

// The tool started with standard descriptors closed (`2>&-` and the like):
// the first file it opens would take such a descriptor, and its notices
// would go into that file. Each job must still leave exactly its data and
// exit as it does with the descriptors open.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

struct ClosedCase {
    const char* name;
    // Run by the shell in the job folder; CLI stands for the program, SRC for
    // the source in the scratch folder.
    const char* command;
    const char* checked;  // the file in the job folder that must hold `bytes`
    std::size_t bytes;    // the source's first bytes, or all of them
};

class ClosedDescriptorsTest : public CliRunTest, public ::testing::WithParamInterface<ClosedCase> {
  protected:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
    CliRun Shell(std::string command) {
        for (std::size_t at; (at = command.find("CLI")) != std::string::npos;)
            command.replace(at, 3, CLEAVIX_CLI_PATH);
        for (std::size_t at; (at = command.find("SRC")) != std::string::npos;)
            command.replace(at, 3, "'" + scratch_ / "f" + "'");
        return RunCliAt("/bin/sh", {"-c", "cd '" + job_.path() + "' && " + command},
                        scratch_.path(), "", 60);
    }
};

TEST_P(ClosedDescriptorsTest, NoticesStayOutOfTheData) {
    const ClosedCase& c = GetParam();
    const std::string original = PatternBytes(2500);
    WriteBytes(scratch_ / "f", original);
    // A set without its checksum file, whose join starts with a notice.
    CliRun run =
        Run({"split", "--no-checksum", "--size", "1", "--output-dir", job_.path(), scratch_ / "f"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (std::string(c.checked) == "data1") {
        for (const char* name : {"data1", "data2", "data3", "info.set"})
            ASSERT_EQ(std::remove((job_ / name).c_str()), 0);
    }

    run = Shell(c.command);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Compared whole, but told by size: the bytes themselves are noise.
    const std::string data = ReadBytes(job_ / c.checked);
    EXPECT_TRUE(data == original.substr(0, c.bytes)) << data.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    , ClosedDescriptorsTest,
    ::testing::Values(ClosedCase{"JoinWithoutStandardError", "CLI join info.set 2>&-", "f", 2500},
                      ClosedCase{"JoinWithNoStandardDescriptors", "CLI join info.set <&- >&- 2>&-",
                                 "f", 2500},
                      ClosedCase{"SplitOfAPipeWithoutStandardError",
                                 "cat SRC | CLI split --size 1 --name f - 2>&-", "data1", 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cleavix::cli

// cleavix-cli on small mounted media that fill up, with its prompts
// answered from a script or at a terminal, and a split interrupted by the
// user.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/terminal_notices.h"
#include "engine/messages.h"
#include "tests/cli/piped_cli.h"
#include "tests/cli/pty_session.h"
#include "tests/cli/run_cli.h"
#include "tests/support/small_media.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

using Names = std::vector<std::string>;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class CliMediaTest : public CliRunTest {
  protected:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
};

TEST_F(CliMediaTest, SameFullMediumConfirmedTwiceIsNoticedAndTheEndOfInputStops) {
    SmallMedia media(16 * 1024, 16 * 1024);
    if (!media.mounted()) GTEST_SKIP() << media.problem();
    WriteBytes(job_ / "f.bin", PatternBytes(50000));
    // 20,000 bytes take five 4 KiB pages; the medium has four.
    const CliRun r =
        RunCli({"split", "--size", "20KB", "--floppy=" + media.drive(), job_ / "f.bin"},
               scratch_.path(), "\n\n", 30);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Count(r.err, "ディスクの空き容量が足りません。21 KB 必要ですが、空きは 16 KB です。"),
              3u)
        << r.err;
    EXPECT_EQ(Count(r.err, kMsgSameMedium), 2u) << r.err;
    EXPECT_EQ(Count(r.err, kNextFloppyAtTerminal), 3u) << r.err;
    EXPECT_NE(r.err.find(kMsgNoMediumLeft), std::string::npos) << r.err;
    EXPECT_EQ(NamesIn(media.medium(0)), Names{}) << "nothing written on the full medium";
}

TEST_F(CliMediaTest, SetFilesThatDoNotFitGoOntoTheNextMedium) {
    SmallMedia media(20 * 1024, 64 * 1024);
    if (!media.mounted()) GTEST_SKIP() << media.problem();
    const std::string original = PatternBytes(15000, 3);
    WriteBytes(job_ / "f.bin", original);
    {
        // One piece of four pages on a medium of five: the checksum file and
        // the set file need a page each.
        PtySession split(
            {"split", "--size", "20KB", "--no-batch", "--floppy=" + media.drive(), job_ / "f.bin"},
            scratch_.path());
        ASSERT_TRUE(split.started());
        ASSERT_TRUE(split.WaitFor("ディスクの空き容量が足りません。")) << split.screen();
        ASSERT_TRUE(split.WaitFor("Enterキー")) << split.screen();
        EXPECT_EQ(NamesIn(media.medium(0)), Names{"data1"});
        media.Swap();
        split.Type("\n");
        EXPECT_EQ(split.Finish(), 0) << split.screen();
    }
    EXPECT_EQ(NamesIn(media.medium(0)), Names{"data1"});
    EXPECT_EQ(NamesIn(media.medium(1)), (Names{"info.set", "info.sha256"}));
    std::filesystem::copy_file(media.medium(0) + "data1", media.medium(1) + "data1");
    std::filesystem::remove(job_ / "f.bin");
    const CliRun j = Run({"join", media.medium(1) + "info.set"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    EXPECT_EQ(ReadBytes(media.medium(1) + "f.bin"), original);
}

// Recovery volumes on the removable destination: after the last piece each
// volume goes onto a medium of its own, and the index and the set files
// follow the last volume. Each time the program asks, the test takes the
// medium's files away into a folder of their own, as a user takes a disk
// out, and the set is joined back from all of them with a piece lost.
TEST_F(CliMediaTest, RecoveryVolumesEachGoOntoAMediumOfTheirOwn) {
    SmallMedia media(64 * 1024, 64 * 1024);
    if (!media.mounted()) GTEST_SKIP() << media.problem();
    const std::string original = PatternBytes(25000, 8);
    WriteBytes(job_ / "f.bin", original);
    TempFolder taken;
    std::vector<Names> disks;
    const auto takeOut = [&] {
        const std::string disk = taken / std::to_string(disks.size()) + "/";
        std::filesystem::create_directory(disk);
        const Names names = NamesIn(media.medium(0));
        for (const std::string& name : names) {
            std::filesystem::copy_file(media.medium(0) + name, disk + name);
            std::filesystem::remove(media.medium(0) + name);
        }
        disks.push_back(names);
    };
    {
        PtySession split({"split", "--size", "10KB", "--no-batch", "--recovery", "2",
                          "--floppy=" + media.drive(), job_ / "f.bin"},
                         scratch_.path());
        ASSERT_TRUE(split.started());
        // Three pieces, then two volumes: four times the next disk.
        for (int prompt = 0; prompt < 4; ++prompt) {
            ASSERT_TRUE(split.WaitFor("Enterキー")) << split.screen();
            takeOut();
            split.Type("\n");
        }
        EXPECT_EQ(split.Finish(), 0) << split.screen();
        takeOut();
    }
    EXPECT_EQ(disks,
              (std::vector<Names>{{"data1"},
                                  {"data2"},
                                  {"data3"},
                                  {"info.vol00+01.par2"},
                                  {"info.par2", "info.set", "info.sha256", "info.vol01+01.par2"}}));
    // The disks' files in one folder, the first piece lost.
    TempFolder joined;
    for (std::size_t d = 0; d < disks.size(); ++d) {
        for (const std::string& name : disks[d]) {
            if (name == "data1") continue;
            std::filesystem::rename(taken / std::to_string(d) + "/" + name, joined / name);
        }
    }
    const CliRun j = Run({"join", joined / "info.set"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    EXPECT_EQ(ReadBytes(joined / "f.bin"), original);
}

// Waits up to a few seconds for `path` to appear.
bool AppearsSoon(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (FileExists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct StopCase {
    const char* name;
    int signal;
    std::vector<std::string> options;
};

class CliInterruptTest : public CliMediaTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CliInterruptTest, InterruptedSplitLeavesNothingAndRunsAgain) {
    const StopCase& c = GetParam();
    WriteBytes(scratch_ / "pw", "stop word\n");
    std::vector<std::string> args{"split", "--size", "100KB"};
    for (std::string option : c.options) args.push_back(option == "PW" ? scratch_ / "pw" : option);
    args.insert(args.end(), {"--name", "slow.bin", "-"});
    WriteBytes(job_ / "mine", "the user's");
    const std::string data = PatternBytes(250'000, 4);
    {
        PipedCli split(PipedCli::End::kStandardInput, args, scratch_.path(), job_.path());
        ASSERT_TRUE(split.started());
        // Two full pieces and part of a third, then the writer keeps still
        // with the pipe open: the stop must not wait for it.
        split.Feed(data);
        ASSERT_TRUE(AppearsSoon(job_ / "data3")) << split.err();
        split.Signal(c.signal);
        EXPECT_EQ(split.Wait(10), 128 + c.signal) << split.err();
        EXPECT_NE(split.err().find(kMsgSplitInterrupted), std::string::npos) << split.err();
    }
    EXPECT_EQ(job_.Names(), Names{"mine"});

    // The same command again, the data from a file this time.
    WriteBytes(scratch_ / "data", data);
    std::vector<std::string> shell{"-c",
                                   "cd '" + job_.path() + "' && exec '" +
                                       std::string(CLEAVIX_CLI_PATH) + "' \"$@\" < '" +
                                       scratch_ / "data" + "'",
                                   "sh"};
    shell.insert(shell.end(), args.begin(), args.end());
    const CliRun rerun = RunCliAt("/bin/sh", shell, scratch_.path(), "", 30);
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
    Names expected{"data1", "data2", "data3", "info.set", "info.sha256", "mine"};
    if (c.signal == SIGHUP) expected.erase(expected.begin() + 4);
    EXPECT_EQ(job_.Names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    , CliInterruptTest,
    ::testing::Values(
        StopCase{"CtrlC", SIGINT, {}},
        StopCase{"TermEncrypted", SIGTERM, {"--cipher", "keystream", "--password-file", "PW"}},
        StopCase{"HangUpWithoutChecksum", SIGHUP, {"--no-checksum"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cleavix::cli

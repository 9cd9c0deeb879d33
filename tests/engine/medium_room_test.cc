// The removable destination on media that fill up: a piece cut short by a
// full medium is written again, whole, on the next one, and so is a
// recovery volume.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/translation.h"
#include "engine/messages.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shell_command.h"
#include "tests/support/small_media.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

bool IsRoomPrompt(const RecordedNotice& n) {
    return n.kind == NoticeKind::Always && n.text != kMsgNextFloppy;
}

struct FillCase {
    const char* name;
    std::int64_t fileBuffer;  // small: the write itself fails; large: the sync before the prompt
    bool encrypted;
};

class MediumFillsTest : public EngineFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(MediumFillsTest, PieceIsWrittenAgainFromItsStartOnTheNextMedium) {
    const FillCase& c = GetParam();
    SmallMedia media(64 * 1024, 1024 * 1024);
    if (!media.mounted()) GTEST_SKIP() << media.problem();
    real.SetBufferSize(c.fileBuffer);
    // The first medium claims more room than it has, so that the second
    // piece meets the full medium only while it is written.
    const std::uint64_t first = real.FreeSpace(media.medium(0)).device;
    files.FakeFreeSpace([&](const std::string& folder) {
        SpaceInfo space = real.FreeSpace(folder);
        if (space.ok() && space.device == first) space.freeBytes += 1 << 20;
        return space;
    });
    settings.floppyRoot = media.drive();
    settings.guideNotices = kSwitchOff;
    int roomPrompts = 0;
    notices.onShow = [&](const RecordedNotice& n) {
        if (!IsRoomPrompt(n)) return;  // the next-floppy prompts: the disk still seems to have room
        ++roomPrompts;
        EXPECT_EQ(NamesIn(media.medium(0)), Names{"data1"}) << "the partial piece is gone";
        media.Swap();
    };
    const std::string original = PatternBytes(100000, 5);
    WriteBytes(dir / "src.bin", original);
    JobRequest job = SplitJob("src.bin", 40000);
    job.destination = Destination::FloppyRoot;
    // The volume takes the rewritten piece's bytes once.
    job.recovery = {1, false};
    if (c.encrypted) {
        job.noPassword = false;
        job.keyText = "medium key";
    }
    ASSERT_EQ(Split(job), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(roomPrompts, 1);
    const Names second = {"data2",    "data3",       "info.par2",
                          "info.set", "info.sha256", "info.vol00+01.par2"};
    EXPECT_EQ(NamesIn(media.medium(1)), second);
    EXPECT_EQ(progress.bytesDone.load(), 100000) << "the rewritten bytes count once";

    // Every piece in one folder again: the join checks each digest, and
    // par2 the volume.
    for (const std::string& name : second)
        std::filesystem::copy_file(media.medium(1) + name, dir / name);
    std::filesystem::copy_file(media.medium(0) + "data1", dir / "data1");
    std::filesystem::remove(dir / "src.bin");
    std::string out;
    if (RunIn(dir.path(), "command -v par2", &out) == 0) {
        EXPECT_EQ(RunIn(dir.path(), "par2 verify -q info.par2", &out), 0) << out;
    }
    notices.Clear();
    ASSERT_EQ(Join(JoinJob(c.encrypted ? "medium key" : "")), 0)
        << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "src.bin"), original);
}

TEST_P(MediumFillsTest, VolumeThatFillsTheMediumGoesWholeOntoTheNext) {
    const FillCase& c = GetParam();
    SmallMedia media(128 * 1024, 1024 * 1024);
    if (!media.mounted()) GTEST_SKIP() << media.problem();
    real.SetBufferSize(c.fileBuffer);
    // The pieces fill the first medium to 100 KiB of its 128; it claims
    // room for the volume as well, which runs out while it is written.
    const std::uint64_t first = real.FreeSpace(media.medium(0)).device;
    files.FakeFreeSpace([&](const std::string& folder) {
        SpaceInfo space = real.FreeSpace(folder);
        if (space.ok() && space.device == first) space.freeBytes += 1 << 20;
        return space;
    });
    settings.floppyRoot = media.drive();
    settings.guideNotices = kSwitchOff;
    int roomPrompts = 0;
    notices.onShow = [&](const RecordedNotice& n) {
        if (!IsRoomPrompt(n)) return;  // the next-floppy prompts: the disk still seems to have room
        ++roomPrompts;
        EXPECT_EQ(NamesIn(media.medium(0)), (Names{"data1", "data2", "data3"}))
            << "the partial volume is gone";
        media.Swap();
    };
    const std::string original = PatternBytes(100000, 6);
    WriteBytes(dir / "src.bin", original);
    JobRequest job = SplitJob("src.bin", 40000);
    job.destination = Destination::FloppyRoot;
    job.recovery = {1, false};
    if (c.encrypted) {
        job.noPassword = false;
        job.keyText = "medium key";
    }
    ASSERT_EQ(Split(job), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(roomPrompts, 1);
    const Names second = {"info.par2", "info.set", "info.sha256", "info.vol00+01.par2"};
    EXPECT_EQ(NamesIn(media.medium(1)), second);

    for (const std::string& name : second)
        std::filesystem::copy_file(media.medium(1) + name, dir / name);
    for (const char* name : {"data1", "data2", "data3"})
        std::filesystem::copy_file(media.medium(0) + name, dir / name);
    std::filesystem::remove(dir / "src.bin");
    std::string out;
    if (RunIn(dir.path(), "command -v par2", &out) == 0) {
        EXPECT_EQ(RunIn(dir.path(), "par2 verify -q info.par2", &out), 0) << out;
    }
    notices.Clear();
    ASSERT_EQ(Join(JoinJob(c.encrypted ? "medium key" : "")), 0)
        << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "src.bin"), original);
}

INSTANTIATE_TEST_SUITE_P(, MediumFillsTest,
                         ::testing::Values(FillCase{"WriteFailsPlain", 4096, false},
                                           FillCase{"WriteFailsEncrypted", 4096, true},
                                           FillCase{"SyncFailsEncrypted", 1 << 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a mount: the measured room decides, and the prompt names the
// need and the room in KB.
TEST_F(SplitTest, TooSmallMediumIsAskedForBeforeThePieceAndTheSameOneNoticed) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    settings.guideNotices = kSwitchOff;
    // A medium with 4 KiB blocks and 8 KiB free: first one, then another
    // that is just as full (the user confirmed without changing it), then
    // a roomy one.
    int measured = 0;
    std::uint64_t device = 7;
    std::int64_t freeBytes = 8192;
    files.FakeFreeSpace([&](const std::string&) {
        ++measured;
        return SpaceInfo{0, freeBytes, 4096, device};
    });
    int prompts = 0;
    notices.onShow = [&](const RecordedNotice& n) {
        if (!IsRoomPrompt(n)) return;
        EXPECT_FALSE(FileExists(floppy + "data1")) << "asked before anything is written";
        if (++prompts == 2) {
            device = 8;
            freeBytes = 1 << 20;
        }
    };
    ASSERT_EQ(Split([&] {
                  JobRequest job = Prepared(25000);
                  job.pieceSize = 10000;
                  job.destination = Destination::FloppyRoot;
                  return job;
              }()),
              0);
    const std::string need = FillNumbers(kMsgNoRoomPattern, {13, 8});  // 10000 B in 4 KiB blocks
    const std::string next = std::string("\n") + kMsgNextFloppy;
    const Names always = notices.TextsOf(NoticeKind::Always);
    ASSERT_GE(always.size(), 2u);
    EXPECT_EQ(always[0], need + next);
    EXPECT_EQ(always[1], std::string(kMsgSameMedium) + "\n" + need + next);
    EXPECT_EQ(prompts, 2);
    EXPECT_GE(measured, 3);
}

TEST_F(SplitTest, NobodyToChangeTheMediumStopsTheSplit) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    files.FakeFreeSpace([](const std::string&) { return SpaceInfo{0, 0, 4096, 1}; });
    // The default box always returns; a front end without a user says no.
    class NoUser : public RecordingNoticeSink {
      public:
        bool AskForMedium(NoticeOwner, std::string_view) override { return false; }
    } noUser;
    JobRequest job = Prepared();
    job.destination = Destination::FloppyRoot;
    EngineContext ctx{job, settings, noUser, progress, files, fallbackKey, blockSize, {}};
    EXPECT_EQ(RunSplit(ctx).result, 1);
    EXPECT_EQ(noUser.TextsOf(NoticeKind::Error), Names{kMsgNoMediumLeft});
    EXPECT_EQ(NamesIn(floppy), Names{});
}

}  // namespace
}  // namespace cleavix

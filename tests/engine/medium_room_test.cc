// The removable destination on media that fill up: a piece cut short by a
// full medium is written again, whole, on the next one, and so is a
// recovery volume.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/translation.h"
#include "engine/messages.h"
#include "engine/set_file.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shell_command.h"
#include "tests/support/small_media.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

bool IsRoomPrompt(const RecordedNotice& n) {
    return n.kind == NoticeKind::kAlways && n.text != kMsgNextFloppy;
}

struct FillCase {
    const char* name;
    std::int64_t fileBuffer;  // small: the write itself fails; large: the sync before the prompt
    bool encrypted;
};

class MediumFillsTest : public EngineFixture, public ::testing::WithParamInterface<FillCase> {
  protected:
    // The first medium claims a MiB more room than it has, so that a file
    // meets the full medium only while it is written; each prompt for room
    // finds `onFirst` there (the partial file gone) and swaps the media.
    void FillFirstMedium(SmallMedia& media, const Names& onFirst) {
        real.SetBufferSize(GetParam().fileBuffer);
        const std::uint64_t first = real.FreeSpace(media.medium(0)).device;
        files.FakeFreeSpace([this, first](const std::string& folder) {
            SpaceInfo space = real.FreeSpace(folder);
            if (space.ok() && space.device == first) space.freeBytes += 1 << 20;
            return space;
        });
        settings.floppyRoot = media.drive();
        settings.guideNotices = Switch::kOff;
        notices.onShow = [this, &media, onFirst](const RecordedNotice& n) {
            // The next-floppy prompts: the disk still seems to have room.
            if (!IsRoomPrompt(n)) return;
            ++roomPrompts;
            EXPECT_EQ(NamesIn(media.medium(0)), onFirst) << "the partial file is gone";
            media.Swap();
        };
    }

    // 100,000 bytes in pieces of 40,000 with one volume, to the removable
    // destination.
    int SplitOntoMedia(const std::string& original) {
        WriteBytes(dir / "src.bin", original);
        JobRequest job = SplitJob("src.bin", 40000);
        job.destination = Destination::kFloppyRoot;
        job.recovery = {1, false};
        if (GetParam().encrypted) {
            job.noPassword = false;
            job.keyText = "medium key";
        }
        return Split(job);
    }

    // Every file of both media in one folder again: the join checks each
    // digest, and par2 the volume.
    void JoinBack(const SmallMedia& media, const std::string& original) {
        for (int m = 0; m < 2; ++m) {
            for (const std::string& name : NamesIn(media.medium(m)))
                std::filesystem::copy_file(media.medium(m) + name, dir / name);
        }
        std::filesystem::remove(dir / "src.bin");
        std::string out;
        if (RunIn(dir.path(), "command -v par2", &out) == 0) {
            EXPECT_EQ(RunIn(dir.path(), "par2 verify -q info.par2", &out), 0) << out;
        }
        notices.Clear();
        ASSERT_EQ(Join(JoinJob(GetParam().encrypted ? "medium key" : "")), 0)
            << ::testing::PrintToString(notices.Texts());
        EXPECT_EQ(ReadBytes(dir / "src.bin"), original);
    }

    int roomPrompts = 0;
};

TEST_P(MediumFillsTest, PieceIsWrittenAgainFromItsStartOnTheNextMedium) {
    SmallMedia media(64 * 1024, 1024 * 1024);
    if (!media.mounted()) GTEST_SKIP() << media.problem();
    // The second piece meets the full medium.
    FillFirstMedium(media, Names{"data1"});
    const std::string original = PatternBytes(100000, 5);
    // The volume takes the rewritten piece's bytes once.
    ASSERT_EQ(SplitOntoMedia(original), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(roomPrompts, 1);
    const Names second = {"data2",    "data3",       "info.par2",
                          "info.set", "info.sha256", "info.vol00+01.par2"};
    EXPECT_EQ(NamesIn(media.medium(1)), second);
    EXPECT_EQ(progress.bytesDone.load(), 100000) << "the rewritten bytes count once";
    JoinBack(media, original);
}

TEST_P(MediumFillsTest, VolumeThatFillsTheMediumGoesWholeOntoTheNext) {
    SmallMedia media(128 * 1024, 1024 * 1024);
    if (!media.mounted()) GTEST_SKIP() << media.problem();
    // The pieces fill the first medium to 100 KiB of its 128; the volume
    // meets the full medium.
    FillFirstMedium(media, Names{"data1", "data2", "data3"});
    const std::string original = PatternBytes(100000, 6);
    ASSERT_EQ(SplitOntoMedia(original), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(roomPrompts, 1);
    EXPECT_EQ(NamesIn(media.medium(0)), (Names{"data1", "data2", "data3"}));
    const Names second = {"info.par2", "info.set", "info.sha256", "info.vol00+01.par2"};
    EXPECT_EQ(NamesIn(media.medium(1)), second);
    JoinBack(media, original);
}

INSTANTIATE_TEST_SUITE_P(, MediumFillsTest,
                         ::testing::Values(FillCase{"WriteFailsPlain", 4096, false},
                                           FillCase{"WriteFailsEncrypted", 4096, true},
                                           FillCase{"SyncFailsEncrypted", 1 << 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedFile {
    const char* name;
    const char* file;  // the creation that fails once
    int error;
};

class MediumRefusesAFileTest : public EngineFixture,
                               public ::testing::WithParamInterface<RefusedFile> {};

// A medium out of inodes (or past the user's quota) refuses a new file
// while it reports bytes free: it is full all the same, so the user is
// asked for the next medium and the file goes there. The medium here is a
// folder whose room is faked; the prompt's answer leaves it in, emptier.
TEST_P(MediumRefusesAFileTest, AsksForTheNextMediumAndCompletes) {
    const RefusedFile& c = GetParam();
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    settings.guideNotices = Switch::kOff;
    files.FakeFreeSpace([](const std::string&) { return SpaceInfo{0, 1 << 20, 4096, 1}; });
    files.Arm({FaultOp::kCreate, c.file, 1, 0, c.error});
    int roomPrompts = 0;
    notices.onShow = [&](const RecordedNotice& n) {
        if (!IsRoomPrompt(n)) return;
        ++roomPrompts;
        EXPECT_FALSE(FileExists(floppy + c.file));
        // The join reads the checksum file beside the set file.
        if (std::string(c.file) == kSetFileName) {
            EXPECT_FALSE(FileExists(floppy + kChecksumFileName)) << "it goes with the set file";
        }
    };
    const std::string original = PatternBytes(2500, 7);
    WriteBytes(dir / "src.bin", original);
    JobRequest job = SplitJob("src.bin", 1000);
    job.destination = Destination::kFloppyRoot;
    job.recovery = {1, false};
    ASSERT_EQ(Split(job), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_TRUE(files.Fired());
    EXPECT_EQ(roomPrompts, 1);
    EXPECT_EQ(NamesIn(floppy), (Names{"data1", "data2", "data3", "info.par2", "info.set",
                                      "info.sha256", "info.vol00+01.par2"}));

    JobRequest join = JoinJob();
    join.workDir = floppy;
    join.targetName = floppy + "info.set";
    std::filesystem::remove(dir / "src.bin");
    ASSERT_EQ(Join(join), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(floppy + "src.bin"), original);
}

INSTANTIATE_TEST_SUITE_P(
    , MediumRefusesAFileTest,
    ::testing::Values(RefusedFile{"PieceOutOfInodes", "data2", ENOSPC},
                      RefusedFile{"FirstPiecePastTheQuota", "data1", EDQUOT},
                      RefusedFile{"VolumeOutOfInodes", "info.vol00+01.par2", ENOSPC},
                      RefusedFile{"IndexPastTheQuota", "info.par2", EDQUOT},
                      RefusedFile{"ChecksumFileOutOfInodes", "info.sha256", ENOSPC},
                      RefusedFile{"SetFileOutOfInodes", "info.set", ENOSPC},
                      RefusedFile{"SetFilePastTheQuota", "info.set", EDQUOT}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a mount: the measured room decides, and the prompt names the
// need and the room in KB.
TEST_F(SplitTest, TooSmallMediumIsAskedForBeforeThePieceAndTheSameOneNoticed) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    settings.guideNotices = Switch::kOff;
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
                  job.destination = Destination::kFloppyRoot;
                  return job;
              }()),
              0);
    const std::string need = FillNumbers(kMsgNoRoomPattern, {13, 8});  // 10000 B in 4 KiB blocks
    const std::string next = std::string("\n") + kMsgNextFloppy;
    const Names always = notices.TextsOf(NoticeKind::kAlways);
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
    job.destination = Destination::kFloppyRoot;
    EngineContext ctx{job, settings, noUser, progress, files, fallbackKey, blockSize, {}};
    const JobOutcome stopped = RunSplit(ctx);
    RaiseStatus(noUser, settings, stopped.status);
    EXPECT_FALSE(stopped.ok());
    EXPECT_EQ(noUser.TextsOf(NoticeKind::kError), Names{kMsgNoMediumLeft});
    EXPECT_EQ(stopped.status.code(), StatusCode::kFailed);
    EXPECT_EQ(stopped.status.message(), kMsgNoMediumLeft);
    EXPECT_EQ(NamesIn(floppy), Names{});
}

}  // namespace
}  // namespace cleavix

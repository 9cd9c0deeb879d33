// What a join may delete when the user asks it to, and what it leaves when
// it fails: a checksum file, a volume or a leftover name never leads it to
// a file that is not the set's, and no joined name is ever left half made.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "common/translation.h"
#include "engine/messages.h"
#include "engine/recovery.h"
#include "platform/temporary_names.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

const std::string kVolume = "info.vol00+01.par2";

class JoinDeletionTest : public JoinTest {
  public:
    TempFolder elsewhere;  // the user's other folder
    TempFolder out;        // a join's output folder, when a row asks for one

    // The plain set of MakeSet with a checksum file whose recovery list is
    // `recovery` (the digests of the files as they lie, or of `digestOf`).
    void WriteSums(const std::vector<std::string>& recovery, const std::string& digestOf = {}) {
        ChecksumRecord r;
        r.pieceSize = 1000;
        r.joinedSize = 2500;
        for (const char* name : {"data1", "data2", "data3"})
            r.pieces.push_back({name, Sha256Of(ReadBytes(dir / name))});
        for (const std::string& name : recovery) {
            const std::string bytes =
                digestOf.empty() ? ReadBytes(dir / name) : ReadBytes(digestOf);
            r.recovery.push_back({name, Sha256Of(bytes)});
        }
        WriteBytes(dir / kChecksumFileName, BuildChecksumText(r));
    }
    // A volume and an index of the set's own naming, in the folder.
    void WriteVolumes() {
        WriteBytes(dir / kVolume, "volume bytes");
        WriteBytes(dir / kRecoveryIndexName, "index bytes");
    }
    // The Always notices, each with its detail's file and errno.
    std::vector<std::string> Told() const {
        std::vector<std::string> told;
        for (const RecordedNotice& n : notices.notices()) {
            if (n.kind != NoticeKind::kAlways || n.question) continue;
            std::string line = n.text;
            if (n.detail)
                line += " [" + n.detail->path + " " + std::to_string(n.detail->error) + "]";
            told.push_back(line);
        }
        return told;
    }
};

struct DeletionCase {
    const char* what;
    std::function<void(JoinDeletionTest&)> setUp;
    bool intoOut;  // joined into another folder
    int result;    // of the join
    Names errors;  // error notices
    Names told;    // Always notices, as Told() gives them
    Names left;    // in the set's folder afterwards
};

void PrintTo(const DeletionCase& c, std::ostream* os) {
    *os << c.what;
}

class JoinDeletionCaseTest : public JoinDeletionTest,
                             public ::testing::WithParamInterface<DeletionCase> {};

const Names kWholeSet = {"data1", "data2", "data3", "info.set", "info.sha256"};
Names With(Names names, const Names& more) {
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

// The user always says Yes to the deletion; the user's own files beside
// and outside the set are always there afterwards, as they were.
TEST_P(JoinDeletionCaseTest, DeletesOnlyWhatTheSetProvesItsOwn) {
    const DeletionCase& c = GetParam();
    MakeSet();
    WriteBytes(dir / "thesis.txt", "the user's own");
    WriteBytes(elsewhere / "keep.txt", "kept elsewhere");
    c.setUp(*this);
    notices.defaultAnswer = true;
    JobRequest job = JoinJob();
    if (c.intoOut) job.outputDir = out.path();
    EXPECT_EQ(Join(job), c.result);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(Told(), c.told);
    EXPECT_EQ(dir.Names(), c.left);
    EXPECT_EQ(ReadBytes(dir / "thesis.txt"), "the user's own");
    EXPECT_EQ(ReadBytes(elsewhere / "keep.txt"), "kept elsewhere");
    if (c.result == 0) {
        const TempFolder& joinedIn = c.intoOut ? out : dir;
        EXPECT_EQ(ReadBytes(joinedIn / "src.bin"), kJoinData);
    } else {
        EXPECT_EQ(out.Names(), Names{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JoinDeletionCaseTest,
    ::testing::Values(
        DeletionCase{"a plain set goes whole",
                     [](JoinDeletionTest& t) {
                         t.WriteVolumes();
                         t.WriteSums({kVolume, kRecoveryIndexName});
                     },
                     false,
                     0,
                     {},
                     {},
                     {"src.bin", "thesis.txt"}},
        // A file named as a volume, split into another folder, its volume
        // then lost: the join would delete its own result.
        DeletionCase{"the joined file has a volume's name",
                     [](JoinDeletionTest& t) {
                         WriteBytes(t.dir / "info.set", kVolume + " no 1 1 1");
                         WriteBytes(t.dir / kRecoveryIndexName, "index bytes");
                         WriteBytes(t.dir / kVolume, "lost");
                         t.WriteSums({kVolume, kRecoveryIndexName});
                         ASSERT_EQ(std::remove((t.dir / kVolume).c_str()), 0);
                     },
                     false,
                     1,
                     {kMsgChecksumDamaged},
                     {},
                     With(kWholeSet, {"info.par2", "thesis.txt"})},
        DeletionCase{"a listed file of the user's, its digest right",
                     [](JoinDeletionTest& t) { t.WriteSums({"thesis.txt"}); },
                     false,
                     1,
                     {kMsgChecksumDamaged},
                     {},
                     With(kWholeSet, {"thesis.txt"})},
        DeletionCase{"a listed file of the user's, into another folder",
                     [](JoinDeletionTest& t) {
                         t.WriteVolumes();
                         t.WriteSums({"thesis.txt", kVolume, kRecoveryIndexName});
                     },
                     true,
                     1,
                     {kMsgChecksumDamaged},
                     {},
                     With(kWholeSet, {"info.par2", kVolume, "thesis.txt"})},
        DeletionCase{"a volume that is a link to a file elsewhere",
                     [](JoinDeletionTest& t) {
                         WriteBytes(t.dir / kRecoveryIndexName, "index bytes");
                         ASSERT_EQ(
                             symlink((t.elsewhere / "keep.txt").c_str(), (t.dir / kVolume).c_str()),
                             0);
                         t.WriteSums({kVolume, kRecoveryIndexName});
                     },
                     false,
                     0,
                     {},
                     {std::string(kMsgPiecesNotDeleted) + " [" + kVolume + " " +
                      std::to_string(ELOOP) + "]"},
                     With(kWholeSet, {"info.par2", kVolume, "src.bin", "thesis.txt"})},
        DeletionCase{
            "a volume of other bytes than listed",
            [](JoinDeletionTest& t) {
                t.WriteVolumes();
                t.WriteSums({kVolume, kRecoveryIndexName});
                WriteBytes(t.dir / kVolume, "other bytes");
            },
            false,
            0,
            {},
            {std::string(kMsgPiecesNotDeleted) + "\n" + kMsgChecksumDiffers + "\n" + kVolume},
            With(kWholeSet, {"info.par2", kVolume, "src.bin", "thesis.txt"})},
        DeletionCase{
            "a piece that is a link",
            [](JoinDeletionTest& t) {
                WriteBytes(t.elsewhere / "data2", ReadBytes(t.dir / "data2"));
                ASSERT_EQ(std::remove((t.dir / "data2").c_str()), 0);
                ASSERT_EQ(symlink((t.elsewhere / "data2").c_str(), (t.dir / "data2").c_str()), 0);
                t.WriteSums({});
            },
            false,
            0,
            {},
            {std::string(kMsgPiecesNotDeleted) + " [data2 " + std::to_string(ELOOP) + "]"},
            With(kWholeSet, {"src.bin", "thesis.txt"})},
        // It stops the deletion before the files that describe the set.
        DeletionCase{
            "a volume that cannot be deleted",
            [](JoinDeletionTest& t) {
                t.WriteVolumes();
                t.WriteSums({kVolume, kRecoveryIndexName});
                t.files.Arm({FaultOp::kDelete, kVolume});
            },
            false,
            0,
            {},
            {std::string(kMsgPiecesNotDeleted) + " [" + kVolume + " " + std::to_string(EIO) + "]"},
            {"info.par2", "info.set", "info.sha256", kVolume, "src.bin", "thesis.txt"}}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return RowName(info.param.what); });

// A disk too small for the joined file says so before a byte is written.
TEST_F(JoinDeletionTest, TooLittleRoomIsToldBeforeWriting) {
    MakeSet();
    WriteSums({});
    files.FakeFreeSpace([](const std::string&) {
        SpaceInfo space;
        space.freeBytes = 1999;
        space.blockSize = 512;
        return space;
    });
    EXPECT_EQ(Join(JoinJob()), 1);
    EXPECT_EQ(Errors(), Names{FillNumbers(kMsgNoRoomPattern, {3, 1})});
    EXPECT_EQ(dir.Names(), kWholeSet);
}

// A temporary left by a join that was killed goes at the next join into
// that folder; one that a live job holds, a user's file of the naming but
// not of a temporary's mode, or anything else hidden, stays.
TEST_F(JoinDeletionTest, AbandonedTemporariesGoAndLiveOnesStay) {
    MakeSet();
    const std::string abandoned = ".src.bin.cleavix-Ab12Cd";
    WriteBytes(dir / abandoned, "half a file");
    ASSERT_EQ(chmod((dir / abandoned).c_str(), kTemporaryMode), 0);
    WriteBytes(dir / ".notes.cleavix-toolong", "not ours");
    WriteBytes(dir / ".notes.cleavix-Mine00", "the user's own");
    ASSERT_EQ(chmod((dir / ".notes.cleavix-Mine00").c_str(), 0644), 0);
    ASSERT_EQ(symlink((elsewhere / "keep.txt").c_str(), (dir / ".x.cleavix-Ef34Gh").c_str()), 0);
    WriteBytes(elsewhere / "keep.txt", "kept elsewhere");
    std::string live;
    OpenResult<WritableFile> held = real.CreateTemporary(dir.path(), "other.bin", 0600, &live);
    ASSERT_TRUE(held.ok());

    ASSERT_EQ(Join(JoinJob()), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "src.bin"), kJoinData);
    EXPECT_EQ(dir.Names(), With({"data1", "data2", "data3", "info.set", "src.bin"},
                                {".notes.cleavix-Mine00", ".notes.cleavix-toolong",
                                 ".x.cleavix-Ef34Gh", live.substr(dir.path().size())}));
    EXPECT_EQ(ReadBytes(elsewhere / "keep.txt"), "kept elsewhere");
    ASSERT_TRUE(held.file->Close().ok());
}

// A name that appears while the join runs is not replaced: the join fails
// with it, and what it wrote goes.
TEST_F(JoinDeletionTest, ANameTakenMeanwhileIsNotReplaced) {
    MakeSet();
    // The name is taken just before the joined file would get it.
    struct TakingLayer : PosixFileSystem {
        std::string path;
        IoStatus RenameNoReplace(const std::string& from, const std::string& to) override {
            WriteBytes(path, "the user's own");
            return PosixFileSystem::RenameNoReplace(from, to);
        }
    };
    auto taking = std::make_unique<TakingLayer>();
    taking->path = dir / "src.bin";
    layer = std::move(taking);
    EXPECT_EQ(Join(JoinJob()), 1);
    EXPECT_EQ(ErrorDetails(),
              (std::vector<std::optional<FailureDetail>>{FailureDetail{"src.bin", EEXIST}}));
    EXPECT_EQ(ReadBytes(dir / "src.bin"), "the user's own");
    EXPECT_EQ(dir.Names(), (Names{"data1", "data2", "data3", "info.set", "src.bin"}));
}

}  // namespace
}  // namespace cleavix

// Whose checksum file a join takes: one that names another joined file,
// or sizes, names or encryption the set does not have, is another set's.
// It is left where it is, said so once, and the set joins by its sizes.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/messages.h"
#include "engine/set_verify.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

const std::string kSource = PatternBytes(2500, 3);

class ChecksumOwnerTest : public EngineFixture {
  public:
    // src.bin split into data1..data3 and info.set as a copy of the program
    // that writes no checksum file leaves it; the source is gone.
    void SplitWithoutChecksums(bool encrypted = false) {
        WriteBytes(dir / "src.bin", kSource);
        JobRequest job = SplitJob("src.bin", 1000);
        job.writeChecksum = false;
        job.noPassword = !encrypted;
        ASSERT_EQ(Split(job), 0);
        ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
    }
    // A checksum file of `joinedSize` bytes in pieces of 1000, numbered,
    // with another file's digests: used, it would fail the join.
    void WriteOtherSums(std::optional<std::string> name, std::int64_t joinedSize,
                        std::int64_t pieceSize = 1000, bool encrypted = false) {
        ChecksumRecord r;
        r.pieceSize = pieceSize;
        r.joinedSize = joinedSize;
        r.joinedName = std::move(name);
        if (r.joinedName) r.sourceModifiedNs = kOldTimeNs;
        for (std::int64_t n = 1; n <= LayoutOf(r).count(); ++n)
            r.pieces.push_back({NumberedName(n), Sha256Of("another file's " + std::to_string(n))});
        if (encrypted) r.password = MakePasswordCheck("whatever");
        WriteBytes(dir / kChecksumFileName, BuildChecksumText(r));
    }
    std::vector<std::string> Alerts() const { return notices.TextsOf(NoticeKind::kAlways); }
};

struct OwnerCase {
    const char* what;
    std::function<void(ChecksumOwnerTest&)> lay;
    // Empty: the set joins, by its sizes, after the one line about the
    // checksum file; otherwise the failure.
    std::vector<std::string> errors;
};

void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.what;
}

const OwnerCase kOwnerCases[] = {
    {"names another joined file",
     [](ChecksumOwnerTest& t) { t.WriteOtherSums("old.bin", 2500); },
     {}},
    {"counts fewer pieces", [](ChecksumOwnerTest& t) { t.WriteOtherSums("src.bin", 1800); }, {}},
    {"counts a shorter last piece",
     [](ChecksumOwnerTest& t) { t.WriteOtherSums("src.bin", 2400); },
     {}},
    {"counts another piece size",
     [](ChecksumOwnerTest& t) { t.WriteOtherSums("src.bin", 2500, 900); },
     {}},
    {"is encrypted where the set is not",
     [](ChecksumOwnerTest& t) { t.WriteOtherSums("src.bin", 2500, 1000, true); },
     {}},
    // Cut short, the set is still the file's: a join by sizes would take
    // the part for the whole.
    {"is this set's, its last piece cut short",
     [](ChecksumOwnerTest& t) { t.WriteOtherSums("src.bin", 2600); },
     {DamagedPieceMessage("data3")}},
    {"is this set's, a copy stopped inside the second piece",
     [](ChecksumOwnerTest& t) {
         t.WriteOtherSums("src.bin", 3500);
         ASSERT_EQ(std::remove((t.dir / "data3").c_str()), 0);
         WriteBytes(t.dir / "data2", kSource.substr(1000, 600));
     },
     {DamagedPieceMessage("data2")}},
    // Without the name the file is judged as before: its names and
    // encryption are this set's, so its digests decide.
    {"is of the older format, names alike",
     [](ChecksumOwnerTest& t) { t.WriteOtherSums(std::nullopt, 2500); },
     {DamagedPieceMessage("data1") + "\n" + kMsgPiecesKept}},
    {"is of the older format, sizes unlike",
     [](ChecksumOwnerTest& t) { t.WriteOtherSums(std::nullopt, 3500); },
     {DamagedPieceMessage("data3")}},
};

class ChecksumOwnerTableTest : public ChecksumOwnerTest,
                               public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ChecksumOwnerTableTest, AnotherSetsFileIsLeftAndTheSizesDecide) {
    const OwnerCase& c = GetParam();
    SplitWithoutChecksums();
    c.lay(*this);
    const std::string sums = ReadBytes(dir / kChecksumFileName);
    notices.defaultAnswer = true;  // delete the set once joined
    const bool fails = !c.errors.empty();
    EXPECT_EQ(Join(JoinJob()), fails ? 1 : 0);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(Alerts(), fails ? Names{} : Names{kMsgChecksumOfOtherSet});
    // The file is the user's to remove, whatever happened.
    EXPECT_EQ(ReadBytes(dir / kChecksumFileName), sums);
    if (!fails) {
        EXPECT_EQ(dir.Names(), (Names{"info.sha256", "src.bin"}));
        EXPECT_TRUE(ReadBytes(dir / "src.bin") == kSource);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ChecksumOwnerTableTest, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& info) { return RowName(info.param.what); });

// The whole story: a copy of the program that knows no checksum file
// joins a set of ours and deletes it, leaving info.sha256; it then splits
// another file there, into the same piece names. Our join of that set
// must not take the old file for its own.
TEST_F(ChecksumOwnerTest, AFileLeftByAJoinThatKnewNoneIsNotTheNextSets) {
    WriteBytes(dir / "old.bin", PatternBytes(2500, 9));
    ASSERT_EQ(Split(SplitJob("old.bin", 1000)), 0);
    for (const char* name : {"old.bin", "data1", "data2", "data3", "info.set"})
        ASSERT_EQ(std::remove((dir / name).c_str()), 0);
    const std::string left = ReadBytes(dir / kChecksumFileName);
    // That copy's split does not look for the file; ours refuses to split
    // beside it, so it steps aside meanwhile.
    ASSERT_EQ(std::remove((dir / kChecksumFileName).c_str()), 0);
    SplitWithoutChecksums();
    WriteBytes(dir / kChecksumFileName, left);
    EXPECT_EQ(Join(JoinJob()), 0);
    EXPECT_EQ(Errors(), Names{});
    EXPECT_EQ(Alerts(), Names{kMsgChecksumOfOtherSet});
    EXPECT_TRUE(ReadBytes(dir / "src.bin") == kSource);
    EXPECT_EQ(ReadBytes(dir / kChecksumFileName), left);
}

// An encrypted set and a plain file's checksums: another set's too, and
// the set joins with the password, by its sizes.
TEST_F(ChecksumOwnerTest, APlainFilesChecksumsBesideAnEncryptedSet) {
    SplitWithoutChecksums(true);
    WriteOtherSums("src.bin", 2500);
    EXPECT_EQ(Join(JoinJob("nothing")), 0);
    EXPECT_EQ(Errors(), Names{});
    EXPECT_EQ(Alerts(), Names{kMsgChecksumOfOtherSet});
    EXPECT_TRUE(ReadBytes(dir / "src.bin") == kSource);
}

// A name with spaces is kept with '_' in the set file, and a batch gives
// it back so: the checksum file is still the set's, and proves it.
TEST_F(ChecksumOwnerTest, ANameWithSpacesIsTheSameInTheBatch) {
    for (const bool batch : {false, true}) {
        TempFolder folder;
        WriteBytes(folder / "my file.bin", kSource);
        JobRequest job = SplitJob("my file.bin", 1000);
        job.workDir = folder.path();
        settings.compressAlways = Switch::kOff;
        notices.Clear();
        notices.answers = {batch};
        ASSERT_EQ(Split(job), 0);
        ASSERT_EQ(std::remove((folder / "my file.bin").c_str()), 0);
        std::string bytes = ReadBytes(folder / "data2");
        bytes[7] ^= 1;
        WriteBytes(folder / "data2", bytes);
        JobRequest join = JoinJob("", batch ? "auto.bat" : "info.set");
        join.workDir = folder.path();
        join.targetName = folder / (batch ? "auto.bat" : "info.set");
        notices.Clear();
        EXPECT_EQ(Join(join), 1) << batch;
        EXPECT_EQ(Errors(), Names{DamagedPieceMessage("data2") + "\n" + kMsgPiecesKept}) << batch;
        EXPECT_EQ(Alerts(), Names{}) << batch;
    }
}

// A check of the set says what the join will do: the file is another
// set's, the sizes decide, and the set joins whole.
TEST_F(ChecksumOwnerTest, VerifyTellsAnotherSetsFileAndJudgesTheSizes) {
    SplitWithoutChecksums();
    WriteOtherSums("old.bin", 2500);
    VerifyReport report = VerifySet(files, dir / "info.set", std::nullopt);
    EXPECT_EQ(report.checksum, ChecksumState::kStale);
    EXPECT_EQ(report.pieces, 3);
    EXPECT_TRUE(report.JoinsWhole());
    ASSERT_EQ(std::remove((dir / "data3").c_str()), 0);
    report = VerifySet(files, dir / "info.set", std::nullopt);
    EXPECT_EQ(report.checksum, ChecksumState::kStale);
    EXPECT_FALSE(report.JoinsWhole());
}

}  // namespace
}  // namespace cleavix

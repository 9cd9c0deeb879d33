// Checking a set without joining it: a set made by the split, with a
// checksum file written from the pieces on disk, then damaged row by row.

#include "engine/set_verify.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "engine/checksum_file.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

class VerifyTest : public EngineFixture {
  public:
    // src.bin, 2500 bytes, split into data1..data3 and info.set, then the
    // checksum file of those pieces; the source is removed.
    void MakeSet(bool encrypted, bool withChecksums = true) {
        WriteBytes(dir / "src.bin", PatternBytes(2500));
        JobRequest job = SplitJob("src.bin", 1000);
        job.noPassword = !encrypted;
        job.keyText = "opensesame";
        job.writeChecksum = false;  // each test lays out the checksum file it needs
        ASSERT_EQ(Split(job), 0);
        std::remove((dir / "src.bin").c_str());
        if (withChecksums) WriteChecksums(encrypted);
    }
    void WriteChecksums(bool withPassword) {
        ChecksumRecord r;
        r.pieceSize = 1000;
        r.joinedSize = 2500;
        for (int n = 1; n <= 3; ++n) {
            r.pieces.push_back({NumberedName(n), Sha256Of(ReadBytes(dir / NumberedName(n)))});
        }
        if (withPassword) r.password = MakePasswordCheck("opensesame");
        WriteBytes(dir / kChecksumFileName, BuildChecksumText(r));
    }
    VerifyReport Verify(const std::optional<std::string>& key = std::nullopt) {
        return VerifySet(files, dir / "info.set", key);
    }
    void Edit(const std::string& name, const std::function<void(std::string&)>& change) {
        std::string bytes = ReadBytes(dir / name);
        change(bytes);
        WriteBytes(dir / name, bytes);
    }
};

struct Problem {
    std::int64_t number;
    PieceFault fault;
    bool operator==(const Problem&) const = default;
};

struct VerifyCase {
    std::string what;
    bool withChecksums;
    std::function<void(VerifyTest&)> damage;
    ChecksumState checksum;
    std::vector<Problem> problems;
    bool joinsWhole;
};

class VerifyTableTest : public VerifyTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyTableTest, ReportsEachDamagedPiece) {
    const VerifyCase& c = GetParam();
    MakeSet(false, c.withChecksums);
    c.damage(*this);
    const VerifyReport report = Verify();
    EXPECT_TRUE(report.setFileRead);
    EXPECT_EQ(report.checksum, c.checksum);
    std::vector<Problem> problems;
    for (const PieceProblem& p : report.problems) {
        problems.push_back({p.number, p.fault});
        EXPECT_EQ(p.name, NumberedName(p.number));
    }
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(report.JoinsWhole(), c.joinsWhole);
    EXPECT_EQ(report.password, PasswordState::kNotEncrypted);
}

void Remove(VerifyTest& t, const std::string& name) {
    std::remove((t.dir / name).c_str());
}

// A piece replaced by a FIFO, whose size (0) says nothing of any bytes.
void MakeFifo(VerifyTest& t, const std::string& name) {
    Remove(t, name);
    ASSERT_EQ(::mkfifo((t.dir / name).c_str(), 0600), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VerifyTableTest,
    ::testing::Values(
        VerifyCase{"whole", true, [](VerifyTest&) {}, ChecksumState::kChecked, {}, true},
        VerifyCase{"first missing",
                   true,
                   [](VerifyTest& t) { Remove(t, "data1"); },
                   ChecksumState::kChecked,
                   {{1, PieceFault::kMissing}},
                   false},
        VerifyCase{"last missing",
                   true,
                   [](VerifyTest& t) { Remove(t, "data3"); },
                   ChecksumState::kChecked,
                   {{3, PieceFault::kMissing}},
                   false},
        VerifyCase{"middle truncated",
                   true,
                   [](VerifyTest& t) { t.Edit("data2", [](std::string& b) { b.pop_back(); }); },
                   ChecksumState::kChecked,
                   {{2, PieceFault::kWrongSize}},
                   false},
        VerifyCase{"a flipped byte",
                   true,
                   [](VerifyTest& t) { t.Edit("data2", [](std::string& b) { b[999] ^= 0x40; }); },
                   ChecksumState::kChecked,
                   {{2, PieceFault::kDigestMismatch}},
                   false},
        VerifyCase{"two faults",
                   true,
                   [](VerifyTest& t) {
                       Remove(t, "data3");
                       t.Edit("data1", [](std::string& b) { b[0] ^= 1; });
                   },
                   ChecksumState::kChecked,
                   {{1, PieceFault::kDigestMismatch}, {3, PieceFault::kMissing}},
                   false},
        VerifyCase{"a stale later piece",
                   true,
                   [](VerifyTest& t) { WriteBytes(t.dir / "data5", "old"); },
                   ChecksumState::kChecked,
                   {},
                   true},
        VerifyCase{"checksum file cut short",
                   true,
                   [](VerifyTest& t) {
                       t.Edit(kChecksumFileName, [](std::string& b) { b.resize(b.size() - 10); });
                   },
                   ChecksumState::kDamaged,
                   {},
                   false},
        VerifyCase{"checksum file of another set",
                   true,
                   [](VerifyTest& t) { WriteBytes(t.dir / "info.set", "src.bin abc 0 1 1"); },
                   ChecksumState::kOtherSet,
                   {},
                   false},
        VerifyCase{
            "without checksum file", false, [](VerifyTest&) {}, ChecksumState::kAbsent, {}, true},
        VerifyCase{"without it, last missing",
                   false,
                   [](VerifyTest& t) { Remove(t, "data3"); },
                   ChecksumState::kAbsent,
                   {{3, PieceFault::kMissing}},
                   false},
        VerifyCase{"without it, middle missing",
                   false,
                   [](VerifyTest& t) { Remove(t, "data2"); },
                   ChecksumState::kAbsent,
                   {{2, PieceFault::kMissing}},
                   false},
        VerifyCase{"without it, middle truncated",
                   false,
                   [](VerifyTest& t) { t.Edit("data2", [](std::string& b) { b.pop_back(); }); },
                   ChecksumState::kAbsent,
                   {{2, PieceFault::kWrongSize}},
                   false},
        VerifyCase{"a FIFO in the middle",
                   true,
                   [](VerifyTest& t) { MakeFifo(t, "data2"); },
                   ChecksumState::kChecked,
                   {{2, PieceFault::kUnreadable}},
                   false},
        VerifyCase{"without it, a FIFO in the middle",
                   false,
                   [](VerifyTest& t) { MakeFifo(t, "data2"); },
                   ChecksumState::kAbsent,
                   {{2, PieceFault::kUnreadable}},
                   false},
        VerifyCase{"without it, FIFOs first and last",
                   false,
                   [](VerifyTest& t) {
                       MakeFifo(t, "data1");
                       MakeFifo(t, "data3");
                   },
                   ChecksumState::kAbsent,
                   {{1, PieceFault::kUnreadable}, {3, PieceFault::kUnreadable}},
                   false},
        VerifyCase{"without it, a FIFO beside a truncated piece",
                   false,
                   [](VerifyTest& t) {
                       MakeFifo(t, "data1");
                       t.Edit("data2", [](std::string& b) { b.pop_back(); });
                       WriteBytes(t.dir / "data3", PatternBytes(1000));
                       WriteBytes(t.dir / "data4", PatternBytes(1000));
                       WriteBytes(t.dir / "data5", "end");
                   },
                   ChecksumState::kAbsent,
                   {{1, PieceFault::kUnreadable}, {2, PieceFault::kWrongSize}},
                   false},
        VerifyCase{"without it, a stale later piece",
                   false,
                   [](VerifyTest& t) { WriteBytes(t.dir / "data7", "old"); },
                   ChecksumState::kAbsent,
                   {},
                   true}),
    [](const auto& info) { return RowName(info.param.what); });

TEST_F(VerifyTest, ChecksThePasswordOfAnEncryptedSet) {
    MakeSet(true);
    EXPECT_EQ(Verify("opensesame").password, PasswordState::kMatches);
    EXPECT_TRUE(Verify("opensesame").JoinsWhole());
    const VerifyReport wrong = Verify("open sesame");
    EXPECT_EQ(wrong.password, PasswordState::kWrong);
    EXPECT_FALSE(wrong.JoinsWhole());
    // Without a key the pieces are still checked as stored.
    Edit("data1", [](std::string& b) { b[3] ^= 1; });
    const VerifyReport unkeyed = Verify();
    EXPECT_EQ(unkeyed.password, PasswordState::kNotGiven);
    ASSERT_EQ(unkeyed.problems.size(), 1u);
    EXPECT_EQ(unkeyed.problems[0].fault, PieceFault::kDigestMismatch);
}

TEST_F(VerifyTest, AnEncryptedSetWithoutChecksumFileHasNoPasswordCheck) {
    MakeSet(true, false);
    const VerifyReport report = Verify("anything");
    EXPECT_EQ(report.password, PasswordState::kNoCheck);
    EXPECT_TRUE(report.JoinsWhole());
    // A checksum file that lost its password lines is not this set's.
    WriteChecksums(false);
    EXPECT_EQ(Verify("anything").checksum, ChecksumState::kOtherSet);
}

// Pieces are looked at side by side and small ones in batches; each
// verdict still belongs to its own piece, through open, read and digest
// faults alike, in batches far apart and in pieces read a buffer at a time.
TEST_F(VerifyTest, EachPieceKeepsItsOwnVerdictWhenLookedAtSideBySide) {
    const struct {
        std::int64_t size;
        std::int64_t pieceSize;
        std::int64_t flipAt;  // in the flipped piece
        std::int64_t readsBefore;
    } layouts[] = {
        {3000 * 100 + 50, 100, 99, 10},  // 3001 pieces, many batches
        {3 * 1536 * 1024 + 1000, 1536 * 1024, 1536 * 1024 - 1, 600 * 1024},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.pieceSize);
        WriteBytes(dir / "src.bin", PatternBytes(l.size));
        ASSERT_EQ(Split(SplitJob("src.bin", l.pieceSize)), 0);
        std::remove((dir / "src.bin").c_str());
        const std::int64_t pieces = (l.size + l.pieceSize - 1) / l.pieceSize;
        const std::int64_t late = pieces > 100 ? 2500 : 3;
        Edit("data1", [&](std::string& b) { b[static_cast<std::size_t>(l.flipAt)] ^= 1; });
        files.Arm({FaultOp::kRead, "data2", 1, l.readsBefore, EIO});
        if (pieces > 100) {
            files.Add({FaultOp::kOpen, "data1800", 1, 0, EACCES});
            std::remove((dir / "data1200").c_str());
            Edit(NumberedName(pieces), [](std::string& b) { b.pop_back(); });
        }
        Edit(NumberedName(late), [](std::string& b) { b[0] ^= 0x80; });
        const VerifyReport report = Verify();
        std::vector<Problem> problems;
        for (const PieceProblem& p : report.problems) problems.push_back({p.number, p.fault});
        std::vector<Problem> expected = {{1, PieceFault::kDigestMismatch},
                                         {2, PieceFault::kUnreadable}};
        if (pieces > 100) {
            expected.push_back({1200, PieceFault::kMissing});
            expected.push_back({1800, PieceFault::kUnreadable});
        }
        expected.push_back({late, PieceFault::kDigestMismatch});
        if (pieces > 100) expected.push_back({pieces, PieceFault::kWrongSize});
        EXPECT_EQ(problems, expected);
        EXPECT_EQ(report.pieces, pieces);
        EXPECT_TRUE(files.Fired());
        for (const std::string& name : dir.Names()) std::remove((dir / name).c_str());
    }
}

TEST_F(VerifyTest, AMissingSetFileIsNotRead) {
    EXPECT_FALSE(Verify().setFileRead);
    EXPECT_FALSE(Verify().JoinsWhole());
}

}  // namespace
}  // namespace cleavix

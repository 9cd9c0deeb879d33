// Pieces made and joined side by side on several threads: a failure in one
// piece leaves exactly what a copy that stopped there would have left, even
// when later pieces were already under way beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/keystream_cipher.h"
#include "engine/messages.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

// Twelve pieces: more than there are threads, so pieces after a failed one
// are begun beside it.
constexpr int kPieces = 12;
constexpr std::int64_t kPieceSize = 1000;
const std::string kData = PatternBytes(kPieces * kPieceSize - 300, 9);

Names PieceNames(int from, int to) {
    Names names;
    for (int n = from; n <= to; ++n) names.push_back(NumberedName(n));
    return names;
}

// Buffers far smaller than a piece: each piece is handed to a thread of its
// own rather than several in one batch.
constexpr std::int64_t kSmallBuffer = 100;

// How a job moves its pieces: hashed for the checksum file, or plain,
// side by side or by the system's copy on a file system that shares
// blocks between files.
struct Way {
    const char* what;
    bool checksum;
    std::int64_t sharedBlock;  // 0: the blocks are copied
};
constexpr Way kWays[] = {
    {"hashed", true, 0}, {"plain", false, 0}, {"plain, shared blocks", false, kSmallBuffer}};

class SpreadSplitTest : public SplitTest {
  public:
    SpreadSplitTest() { blockSize = kSmallBuffer; }
};

// A piece's failure stops the pieces after it; those begun beside it go.
TEST_F(SpreadSplitTest, FailedPieceLeavesThePiecesBeforeIt) {
    struct Row {
        const char* what;
        FaultOp op;
        std::int64_t afterBytes;
        int error;
        Names errors;
        int kept;                  // pieces left, the failed one included
        std::int64_t keptWritten;  // the bar's count: what the pieces took whole
    };
    const Row rows[] = {
        {"create", FaultOp::kCreate, 0, ENOSPC, {kMsgCannotCreate}, 4, 4000},
        {"write", FaultOp::kWrite, 300, EIO, {kMsgWriteError}, 5, 4300},
        {"close", FaultOp::kClose, 0, EIO, {kMsgCannotClose}, 5, 5000},
    };
    for (const Way& way : kWays) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(way.what) + ", " + row.what);
            TempFolder folder;
            WriteBytes(folder / "src.bin", kData);
            JobRequest job = SplitJob("src.bin", kPieceSize);
            job.workDir = folder.path();
            job.writeChecksum = way.checksum;
            files.FakeSharedBlockSize(way.sharedBlock);
            notices.Clear();
            files.Arm({row.op, "data5", 1, row.afterBytes, row.error});
            EXPECT_EQ(Split(job), 1);
            EXPECT_EQ(Errors(), row.errors);
            ASSERT_EQ(notices.ErrorDetails().size(), 1u);
            EXPECT_EQ(notices.ErrorDetails()[0]->path, "data5");
            Names left = PieceNames(1, row.kept);
            left.push_back("src.bin");
            EXPECT_EQ(folder.Names(), left);
            for (int n = 1; n < 5; ++n) {
                EXPECT_EQ(ReadBytes(folder / NumberedName(n)),
                          kData.substr((n - 1) * kPieceSize, kPieceSize));
            }
            EXPECT_EQ(progress.bytesDone.load(), row.keptWritten);
        }
    }
}

// With recovery volumes a thread takes several pieces side by side; a
// piece that fails still leaves the pieces before it whole, also those of
// its own thread, and takes away those after it. No volume is written.
TEST_F(SplitTest, WithRecoveryAFailedPieceLeavesThePiecesBeforeIt) {
    // Enough pieces that each thread takes four, of a buffer that holds them.
    const std::string data = PatternBytes(64 * kPieceSize, 3);
    WriteBytes(dir / "src.bin", data);
    JobRequest job = SplitJob("src.bin", kPieceSize);
    job.recovery = {2, false};
    files.Arm({FaultOp::kWrite, "data6", 1, 300, EIO});
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(Errors(), Names{kMsgWriteError});
    Names left = PieceNames(1, 6);
    left.push_back("src.bin");
    EXPECT_EQ(dir.Names(), left);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(ReadBytes(dir / NumberedName(n)), data.substr((n - 1) * kPieceSize, kPieceSize));
    }
    // The failed piece went in one write, which took nothing.
    EXPECT_EQ(progress.bytesDone.load(), 5 * kPieceSize);
}

class SpreadJoinTest : public JoinTest {
  public:
    SpreadJoinTest() { blockSize = kSmallBuffer; }
    // A plain numbered set of kData, with its checksum file or without.
    void MakeSpreadSet(bool checksum = true) {
        for (int n = 1; n <= kPieces; ++n) {
            WriteBytes(dir / NumberedName(n), kData.substr((n - 1) * kPieceSize, kPieceSize));
        }
        WriteBytes(dir / "info.set", "src.bin no 1 1 1");
        if (!checksum) return;
        WriteChecksums(PieceNames(1, kPieces), kPieceSize, static_cast<std::int64_t>(kData.size()));
    }
};

struct SpreadJoinFailure {
    const char* what;
    // The fault, as plain fields: the row is built at compile time.
    FaultOp op;
    const char* path;
    std::int64_t afterBytes;
    std::string error;
    std::optional<FailureDetail> detail;
};

void PrintTo(const SpreadJoinFailure& c, std::ostream* os) {
    *os << c.what;
}

class SpreadJoinFailureTest : public SpreadJoinTest,
                              public ::testing::WithParamInterface<SpreadJoinFailure> {};

// Pieces longer than a buffer go a buffer at a time; shorter ones are
// gathered, several in one write. Whatever the threads had written when
// one failed goes: the set is left as it was, with no joined file and no
// temporary beside it, with its checksum file or without.
TEST_P(SpreadJoinFailureTest, FailsAndLeavesTheSetAsItWas) {
    const SpreadJoinFailure& c = GetParam();
    notices.defaultAnswer = true;
    for (const Way& way : kWays) {
        for (const std::string& name : dir.Names()) std::filesystem::remove(dir / name);
        MakeSpreadSet(way.checksum);
        files.FakeSharedBlockSize(way.sharedBlock);
        for (const std::int64_t block : {kSmallBuffer, std::int64_t{2500}}) {
            SCOPED_TRACE(std::string(way.what) + ", block " + std::to_string(block));
            blockSize = block;
            notices.Clear();
            files.Arm({c.op, c.path, 1, c.afterBytes});
            EXPECT_EQ(Join(JoinJob()), 1);
            EXPECT_EQ(Errors(), Names{c.error});
            EXPECT_EQ(ErrorDetails(), std::vector<std::optional<FailureDetail>>{c.detail});
            Names left = PieceNames(1, kPieces);
            left.push_back("info.set");
            if (way.checksum) left.push_back("info.sha256");
            std::sort(left.begin(), left.end());
            EXPECT_EQ(dir.Names(), left) << "a failed join deletes no piece";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpreadJoinFailureTest,
    ::testing::Values(SpreadJoinFailure{"read fails inside a piece", FaultOp::kRead, "data4", 100,
                                        kMsgReadError, FailureDetail{"data4", EIO}},
                      SpreadJoinFailure{"piece cannot be opened", FaultOp::kOpen, "data4", 0,
                                        kMsgCannotOpen, FailureDetail{"data4", EIO}},
                      SpreadJoinFailure{"piece cannot be closed", FaultOp::kClose, "data4", 0,
                                        kMsgCannotClose, FailureDetail{"data4", EIO}},
                      SpreadJoinFailure{"read fails at the first byte", FaultOp::kRead, "data1", 0,
                                        kMsgReadError, FailureDetail{"data1", EIO}}),
    [](const ::testing::TestParamInfo<SpreadJoinFailure>& info) {
        return RowName(info.param.what);
    });

// Every piece's bytes reach their place whatever order the threads finish
// in, at buffer sizes that do and do not divide the pieces.
TEST_F(SpreadJoinTest, JoinsWholeAtAnyBufferSize) {
    MakeSpreadSet();
    for (const std::int64_t block : {1, 7, 1000, 2500, 4096}) {
        SCOPED_TRACE(block);
        blockSize = block;
        ASSERT_EQ(Join(JoinJob()), 0);
        EXPECT_EQ(ReadBytes(dir / "src.bin"), kData);
        EXPECT_EQ(outcome.pieces, kPieces);
        EXPECT_EQ(progress.bytesDone.load(), static_cast<std::int64_t>(kData.size()));
        ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
    }
}

// Each thread starts the keystream at its piece's place: the pieces of an
// encrypted set hold, one after another, the stream that the cipher gives
// the whole file in order, and join back whole, a buffer at a time and
// gathered several pieces to a write.
TEST_F(SpreadJoinTest, EncryptedPiecesHoldTheWholeFilesStream) {
    std::string expected = kData;
    KeystreamCipher("secret").Encrypt(expected.data(), static_cast<std::int64_t>(expected.size()));
    ASSERT_NE(expected, kData);
    for (const std::int64_t block : {7, 1000, 4096}) {
        SCOPED_TRACE(block);
        blockSize = block;
        for (const std::string& name : dir.Names()) std::filesystem::remove(dir / name);
        WriteBytes(dir / "src.bin", kData);
        JobRequest job = SplitJob("src.bin", kPieceSize);
        job.noPassword = false;
        job.keyText = "secret";
        ASSERT_EQ(Split(job), 0);
        std::string stored;
        for (int n = 1; n <= kPieces; ++n) stored += ReadBytes(dir / NumberedName(n));
        EXPECT_EQ(stored, expected);
        ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
        ASSERT_EQ(Join(JoinJob("secret")), 0);
        EXPECT_EQ(ReadBytes(dir / "src.bin"), kData);
    }
}

}  // namespace
}  // namespace cleavix

// A split without a checksum file and the join of a set without one move
// their pieces side by side, as the hashed routes do, or by the system's
// own copy where the file system shares blocks between files. Whichever
// way, the pieces and the joined bytes are those of the hashed routes, and
// an interruption takes away every piece the split made.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/path_helpers.h"
#include "engine/messages.h"
#include "engine/piece_layout.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

enum class Route { kHashed, kPlain, kPlainShared };

const char* RouteName(Route route) {
    switch (route) {
        case Route::kHashed:
            return "with the checksum file";
        case Route::kPlain:
            return "without it, side by side";
        case Route::kPlainShared:
            return "without it, the system's copy of shared blocks";
    }
    return "";
}

constexpr Route kRoutes[] = {Route::kHashed, Route::kPlain, Route::kPlainShared};

// Divides the pieces of every case, so that each piece starts on a shared
// block.
constexpr std::int64_t kSharedBlock = 500;

struct SizeCase {
    const char* what;
    std::int64_t size;
    std::int64_t pieceSize;
    std::int64_t block;  // the job's block, each crew thread's buffer
    bool encrypted;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.what;
}

class PlainRoutesTest : public EngineFixture, public ::testing::WithParamInterface<SizeCase> {
  public:
    JobRequest SplitIn(const TempFolder& folder, const SizeCase& c, Route route) const {
        JobRequest job = SplitJob("src.bin", c.pieceSize);
        job.workDir = folder.path();
        job.noPassword = !c.encrypted;
        job.keyText = "secret";
        job.writeChecksum = route == Route::kHashed;
        return job;
    }
    JobRequest JoinIn(const TempFolder& folder, const SizeCase& c) const {
        JobRequest job = JoinJob(c.encrypted ? "secret" : "");
        job.workDir = folder.path();
        job.targetName = folder / "info.set";
        return job;
    }
};

// The pieces' names in the folder, sorted, and their bytes in that order.
Names PiecesIn(const TempFolder& folder) {
    Names pieces = folder.Names();
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [](const std::string& name) {
                                    return name == "src.bin" || name == "info.set" ||
                                           name == kChecksumFileName;
                                }),
                 pieces.end());
    return pieces;
}

std::vector<std::string> BytesOf(const TempFolder& folder, const Names& names) {
    std::vector<std::string> bytes;
    for (const std::string& name : names) bytes.push_back(ReadBytes(folder / name));
    return bytes;
}

TEST_P(PlainRoutesTest, PiecesAndJoinedBytesAreThoseOfTheHashedRoutes) {
    const SizeCase& c = GetParam();
    blockSize = c.block;
    const std::string data = PatternBytes(c.size, 5);
    const std::int64_t count = PieceLayout(c.pieceSize, c.size).count();
    Names hashedNames;
    std::vector<std::string> hashedBytes;
    for (const Route route : kRoutes) {
        SCOPED_TRACE(RouteName(route));
        TempFolder folder;
        WriteBytes(folder / "src.bin", data);
        files.FakeSharedBlockSize(route == Route::kPlainShared ? kSharedBlock : 0);
        ASSERT_EQ(Split(SplitIn(folder, c, route)), 0) << ::testing::PrintToString(Errors());
        EXPECT_EQ(outcome.pieces, count);
        EXPECT_EQ(progress.bytesDone.load(), c.size);
        const Names names = PiecesIn(folder);
        ASSERT_EQ(static_cast<std::int64_t>(names.size()), count);
        if (route == Route::kHashed) {
            hashedNames = names;
            hashedBytes = BytesOf(folder, names);
        } else {
            EXPECT_FALSE(FileExists(folder / kChecksumFileName));
            EXPECT_EQ(names, hashedNames);
            EXPECT_TRUE(BytesOf(folder, names) == hashedBytes);
        }

        ASSERT_EQ(std::rename((folder / "src.bin").c_str(), (folder / "original").c_str()), 0);
        ASSERT_EQ(Join(JoinIn(folder, c)), 0) << ::testing::PrintToString(Errors());
        EXPECT_TRUE(ReadBytes(folder / "src.bin") == data);
        EXPECT_EQ(outcome.pieces, count);
        EXPECT_EQ(outcome.bytes, c.size);
        EXPECT_EQ(progress.bytesDone.load(), c.size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PlainRoutesTest,
    ::testing::Values(
        SizeCase{"an empty source", 0, 1000, kEngineBlockSize, false},
        SizeCase{"one byte", 1, 1000, kEngineBlockSize, false},
        SizeCase{"an exact multiple, the last piece empty", 3000, 1000, kEngineBlockSize, false},
        SizeCase{"many pieces, several to a thread's buffer", 11700, 1000, kEngineBlockSize, false},
        SizeCase{"pieces longer than a buffer", 11700, 1000, 300, false},
        SizeCase{"encrypted, pieces longer than a buffer", 11700, 1000, 300, true}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return RowName(info.param.what); });

// The real layer, which stops the job as the piece `stopAt` is created
// and may say that it shares blocks between files.
class StoppingLayer : public PosixFileSystem {
  public:
    StoppingLayer(JobProgress& progress, std::string stopAt, std::int64_t sharedBlock)
        : progress_(progress), stopAt_(std::move(stopAt)), sharedBlock_(sharedBlock) {}

    OpenResult<WritableFile> CreateNew(const std::string& path, unsigned mode) override {
        if (BaseName(path) == stopAt_) progress_.cancelled = true;
        return PosixFileSystem::CreateNew(path, mode);
    }
    std::int64_t SharedBlockSize(const std::string&, const std::string&) override {
        return sharedBlock_;
    }

  private:
    JobProgress& progress_;
    std::string stopAt_;
    std::int64_t sharedBlock_;
};

// Stopped in the middle of the copy, with pieces under way beside the one
// being made: every piece goes, and the split says so.
TEST_F(SplitTest, AnInterruptionInTheCopyTakesAwayEveryPiece) {
    blockSize = 300;
    for (const Route route : kRoutes) {
        SCOPED_TRACE(RouteName(route));
        JobRequest job = Prepared(11700);
        job.writeChecksum = route == Route::kHashed;
        progress.cancelled = false;
        notices.Clear();
        layer = std::make_unique<StoppingLayer>(progress, "data3",
                                                route == Route::kPlainShared ? kSharedBlock : 0);
        EXPECT_EQ(Split(job), 1);
        EXPECT_EQ(outcome.status.code(), StatusCode::kCancelled);
        EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), Names{kMsgSplitInterrupted});
        EXPECT_EQ(Errors(), Names{});
        EXPECT_EQ(dir.Names(), Names{"src.bin"});
    }
}

}  // namespace
}  // namespace cleavix

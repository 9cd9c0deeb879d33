// A pipe's pieces hashed from their files while they are written: each
// digest must be that of exactly the bytes the writer handed to the file,
// however the writes fall, and more pieces than threads must not stall.

#include "engine/piece_hash_behind.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/messages.h"
#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

TEST(PieceHashBehindTest, EachPieceIsHashedAsWrittenThoughThereAreMorePiecesThanThreads) {
    TempFolder dir;
    PosixFileSystem files;
    std::atomic<bool> cancelled = false;
    // Long and short pieces, one written in many small steps, and an empty
    // last one, as a pipe of an exact multiple ends.
    const std::vector<std::string> pieces = {PatternBytes(3000000, 1), PatternBytes(700, 2),
                                             PatternBytes(1 << 20, 3), PatternBytes(5, 4), ""};
    std::vector<Sha256Digest> digests;
    {
        PieceHashBehind behind(files, cancelled, 2);
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const std::string name = "data" + std::to_string(p + 1);
            OpenResult<WritableFile> out = files.CreateNew(dir / name);
            ASSERT_TRUE(out.ok());
            behind.Begin(dir / name, name);
            const std::size_t step = p == 1 ? 7 : 65536;
            for (std::size_t at = 0; at < pieces[p].size(); at += step) {
                const std::size_t n = std::min(step, pieces[p].size() - at);
                ASSERT_TRUE(out.file->Write(pieces[p].data() + at, n).ok());
                ASSERT_TRUE(out.file->Flush().ok());
                behind.Written(static_cast<std::int64_t>(n));
            }
            ASSERT_TRUE(out.file->Close().ok());
            behind.End();
        }
        EXPECT_EQ(behind.Finish(&digests), nullptr);
    }
    ASSERT_EQ(digests.size(), pieces.size());
    for (std::size_t p = 0; p < pieces.size(); ++p) EXPECT_EQ(digests[p], Sha256Of(pieces[p])) << p;
}

// Bytes handed to the file that are no longer there when they are read:
// the piece was cut by someone else, and its digest would prove nothing.
TEST(PieceHashBehindTest, APieceCutBeforeItIsReadFailsWithItsName) {
    TempFolder dir;
    PosixFileSystem files;
    std::atomic<bool> cancelled = false;
    WriteBytes(dir / "data1", "");
    PieceHashBehind behind(files, cancelled, 1);
    behind.Begin(dir / "data1", "data1");
    behind.Written(100);  // said, but never written
    behind.End();
    std::vector<Sha256Digest> digests;
    const PieceFailure* failed = behind.Finish(&digests);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, kMsgReadError);
    EXPECT_EQ(failed->name, "data1");
}

}  // namespace
}  // namespace cleavix

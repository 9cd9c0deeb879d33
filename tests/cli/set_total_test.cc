// The total a join's progress bar runs to.

#include "cli/set_total.h"

#include <gtest/gtest.h>

#include "engine/checksum_file.h"
#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

// A set of 2500 bytes in pieces of 1000 of which only the first piece is in
// the folder, as on the first of several media; with its checksum file or
// without.
TEST(SetTotalTest, ASetOnSeveralMediaCountsWhatItsChecksumFileCounts) {
    for (const bool sums : {true, false}) {
        TempFolder dir;
        PosixFileSystem files;
        WriteBytes(dir / "info.set", "f no 1 1 1");
        WriteBytes(dir / "data1", PatternBytes(1000));
        if (sums) {
            ChecksumRecord record;
            record.pieceSize = 1000;
            record.joinedSize = 2500;
            for (const char* name : {"data1", "data2", "data3"})
                record.pieces.push_back({name, Sha256Of(name)});
            WriteBytes(dir / kChecksumFileName, BuildChecksumText(record));
        }
        // In one folder the pieces there are what the join will read.
        EXPECT_EQ(SetPiecesTotal(files, dir / "info.set"), 1000) << sums;
        // Unknown without the checksum file: the bar counts bytes alone.
        EXPECT_EQ(SetPiecesTotal(files, dir / "info.set", /*onMedia=*/true), sums ? 2500 : 0);
    }
}

}  // namespace
}  // namespace cleavix::cli

// What a front end learns of a set before its join: whether its set file
// reads, its password, and the total a join's progress bar runs to.

#include "workers/set_preview.h"

#include <gtest/gtest.h>

#include "engine/checksum_file.h"
#include "engine/piece_names.h"
#include "engine/set_file.h"
#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

void WriteSet(const TempFolder& dir, bool numbered, bool plain, const std::string& seed) {
    SetFileRecord record;
    record.fileName = "original.bin";
    record.seedName = seed;
    record.numberedNames = numbered;
    record.noPassword = plain;
    WriteBytes(dir / "info.set", BuildSetText(record));
}

// The pieces found in a row count, up to the first gap; a scrambled set is
// walked from its seed, whose underscores stand for spaces.
TEST(SetPreviewTest, ThePiecesFoundInARowAreTheTotal) {
    PosixFileSystem files;
    TempFolder plain;
    WriteSet(plain, true, true, "no");
    WriteBytes(plain / "data1", std::string(1440, 'a'));
    WriteBytes(plain / "data2", std::string(1440, 'b'));
    WriteBytes(plain / "data3", std::string(120, 'c'));
    WriteBytes(plain / "data5", "beyond the end");
    SetPreview preview = PreviewSet(files, plain / "info.set");
    EXPECT_EQ(preview.status, SetReadStatus::kRead);
    EXPECT_TRUE(preview.noPassword);
    EXPECT_EQ(preview.totalBytes, 3000);

    TempFolder gap;
    WriteSet(gap, true, false, "no");
    WriteBytes(gap / "data1", "x");
    WriteBytes(gap / "data3", "later pieces do not count after a gap");
    preview = PreviewSet(files, gap / "info.set");
    EXPECT_FALSE(preview.noPassword);
    EXPECT_EQ(preview.totalBytes, 1);

    TempFolder scrambled;
    WriteSet(scrambled, false, false, "my_seed");
    std::string name = "my seed";
    WriteBytes(scrambled / name, std::string(7, 'x'));
    NextScrambledName(name);
    WriteBytes(scrambled / name, std::string(5, 'y'));
    EXPECT_EQ(PreviewSet(files, scrambled / "info.set").totalBytes, 12);
}

// A set on several media counts what its checksum file counts: of 2500
// bytes in pieces of 1000, only the first piece is in the folder.
TEST(SetPreviewTest, ASetOnSeveralMediaCountsWhatItsChecksumFileCounts) {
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
        EXPECT_EQ(PreviewSet(files, dir / "info.set").totalBytes, 1000) << sums;
        // Unknown without the checksum file: the bar counts bytes alone.
        EXPECT_EQ(PreviewSet(files, dir / "info.set", /*onMedia=*/true).totalBytes,
                  sums ? 2500 : 0);
    }
}

// Numbered parts have no set file and no password; a set file that cannot
// be read has no total, and says why.
TEST(SetPreviewTest, NumberedPartsAndUnreadableSetFiles) {
    PosixFileSystem files;
    TempFolder dir;
    WriteBytes(dir / "movie.001", std::string(300, 'a'));
    WriteBytes(dir / "movie.002", std::string(20, 'b'));
    const SetPreview parts = PreviewSet(files, dir / "movie.001");
    EXPECT_TRUE(IsNumberedPartSet(dir / "movie.001"));
    EXPECT_TRUE(parts.noPassword);
    EXPECT_EQ(parts.totalBytes, 320);

    const SetPreview gone = PreviewSet(files, dir / "gone/info.set");
    EXPECT_FALSE(IsNumberedPartSet(dir / "gone/info.set"));
    EXPECT_EQ(gone.status, SetReadStatus::kCannotOpen);
    EXPECT_EQ(gone.error, ENOENT);
    EXPECT_EQ(gone.totalBytes, 0);
}

// A plain set whose first piece starts as an age file is told apart, so
// that the join dialog asks for its password; a keystream set's first
// piece decides nothing, and another line is no age file.
TEST(SetPreviewTest, AnAgeStreamIsToldByItsFirstPiece) {
    PosixFileSystem files;
    const struct {
        bool plain;
        const char* start;
        bool age;
    } rows[] = {
        {true, "age-encryption.org/v1\n-> scrypt", true},
        {true, "age-encryption.org/v2\n-> scrypt", false},
        {true, "age-encryption.org/v1", false},
        {false, "age-encryption.org/v1\n-> scrypt", false},
    };
    for (const auto& row : rows) {
        TempFolder dir;
        WriteSet(dir, true, row.plain, "no");
        WriteBytes(dir / "data1", row.start);
        EXPECT_EQ(PreviewSet(files, dir / "info.set").ageStream, row.age) << row.start;
    }
}

}  // namespace
}  // namespace cleavix

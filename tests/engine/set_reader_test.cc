// The one reader of a set file: which failure happened, with the system's
// reason, and the record with its names restored.

#include "engine/set_reader.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/batch_file.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

class SetReaderTest : public EngineFixture {};

// gcc 12 at -O3 takes the strings of this table's temporaries for
// uninitialised when it destroys them (a known false positive of its
// -Wmaybe-uninitialized); clang and lower levels see nothing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST_F(SetReaderTest, EachFailureIsToldApartWithItsReason) {
    struct Case {
        const char* what;
        Fault fault;  // kNone: none
        std::string path;
        SetReadStatus status;
        int error;
    };
    WriteBytes(dir / "info.set", "f.bin no 1 0 1");
    const Case cases[] = {
        {"missing", {}, dir / "gone.set", SetReadStatus::kCannotOpen, ENOENT},
        {"a folder", {}, dir.path(), SetReadStatus::kCannotOpen, EISDIR},
        {"refused",
         {FaultOp::kOpen, "info.set", 1, 0, EACCES},
         dir / "info.set",
         SetReadStatus::kCannotOpen,
         EACCES},
        {"read",
         {FaultOp::kRead, "info.set", 1, 0, EIO},
         dir / "info.set",
         SetReadStatus::kReadError,
         EIO},
        {"close",
         {FaultOp::kClose, "info.set", 1, 0, ENOSPC},
         dir / "info.set",
         SetReadStatus::kCloseError,
         ENOSPC},
    };
    for (const Case& c : cases) {
        files.Arm(c.fault);
        const SetFileRead read = ReadSetFile(files, c.path);
        EXPECT_EQ(read.status, c.status) << c.what;
        EXPECT_EQ(read.error, c.error) << c.what;
    }
    files.Arm({});
    const SetFileRead read = ReadSetFile(files, dir / "info.set");
    EXPECT_EQ(read.status, SetReadStatus::kRead);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.record.fileName, "f.bin");
    EXPECT_FALSE(read.record.noPassword);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST_F(SetReaderTest, NamesComeBackAsTheJoinLooksForThem) {
    struct Case {
        std::string text;
        SetReadStatus status;
        std::string fileName;
        std::string seedName;
    };
    const Case cases[] = {
        // The file name's '_' turn into spaces only when its flag says so; the
        // seed's always.
        {"my_file.txt my_piece 0 1 0", SetReadStatus::kRead, "my file.txt", "my piece"},
        {"data_lha.lzh a_b 0 1 1", SetReadStatus::kRead, "data_lha.lzh", "a b"},
        // Written on Japanese Windows, in code page 932.
        {"\x83\x65\x83\x58\x83\x67.txt no 1 1 1", SetReadStatus::kRead, "テスト.txt", "no"},
        // A numbered set needs no seed that names a file.
        {"f .. 1 1 1", SetReadStatus::kRead, "f", ".."},
        {"../evil no 1 1 1", SetReadStatus::kMalformed, "../evil", "no"},
        {"f a/b 0 1 1", SetReadStatus::kMalformed, "f", "a/b"},
        {" no 1 1 1", SetReadStatus::kMalformed, "", "no"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / "info.set", c.text);
        const SetFileRead read = ReadSetFile(files, dir / "info.set");
        EXPECT_EQ(read.status, c.status) << c.text;
        EXPECT_EQ(read.record.fileName, c.fileName) << c.text;
        EXPECT_EQ(read.record.seedName, c.seedName) << c.text;
    }
}

// The longest set text a split writes is 517 bytes; what lies past the
// bound is never looked at.
TEST_F(SetReaderTest, ReadsUpToItsBound) {
    const std::string name(251, 'f');
    WriteBytes(dir / "info.set", name + " no 1 1 1" + std::string(kSetTextReadLimit, ' ') + "0");
    const SetFileRead read = ReadSetFile(files, dir / "info.set");
    EXPECT_EQ(read.status, SetReadStatus::kRead);
    EXPECT_EQ(read.record.fileName, name);
    EXPECT_TRUE(read.record.nameHadNoSpaces) << "the 0 beyond the bound was read";
}

// A batch is the numbered, plain set it copies, into the name its line
// gives; one no split wrote, or a name that leaves the folder, is refused.
TEST_F(SetReaderTest, BatchIsReadAsTheSetItCopies) {
    struct Case {
        std::string text;
        SetReadStatus status;
        std::string fileName;
    };
    const Case cases[] = {
        {"copy /b data1+data2 report_2000.doc", SetReadStatus::kRead, "report_2000.doc"},
        // As the split here writes a Japanese name, and as the program on
        // Windows wrote it, in code page 932.
        {"copy /b data1 \"\x83\x65\x83\x58\x83\x67&1.txt\"", SetReadStatus::kRead, "テスト&1.txt"},
        {"copy /b data1+data2 \x83\x65\x83\x58\x83\x67.txt", SetReadStatus::kRead, "テスト.txt"},
        {BuildBatchText(1000, "long.bin"), SetReadStatus::kRead, "long.bin"},
        {"copy /b data1 ../evil", SetReadStatus::kMalformed, ""},
        {"copy /b data1 ..", SetReadStatus::kMalformed, ""},
        {"copy /b data1 \"a/b\"", SetReadStatus::kMalformed, ""},
        {"copy /b data1 a b", SetReadStatus::kMalformed, ""},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / "auto.bat", c.text);
        const SetFileRead read = ReadSetFile(files, dir / "auto.bat");
        EXPECT_EQ(read.status, c.status) << c.text;
        if (c.status != SetReadStatus::kRead) continue;
        EXPECT_EQ(read.record.fileName, c.fileName) << c.text;
        EXPECT_TRUE(read.record.numberedNames);
        EXPECT_TRUE(read.record.noPassword);
    }
}

}  // namespace
}  // namespace cleavix

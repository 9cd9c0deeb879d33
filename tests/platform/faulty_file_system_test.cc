#include "platform/testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

class FaultyFileSystemTest : public ::testing::Test {
  protected:
    TempFolder dir;
    PosixFileSystem real{4};
    FaultyFileSystem fs{real};
};

TEST_F(FaultyFileSystemTest, CreateFailsOnlyAtTheChosenCall) {
    fs.Arm({FaultOp::kCreate, "", 2, 0, ENOSPC});
    EXPECT_TRUE(fs.CreateNew(dir / "one").ok());
    EXPECT_EQ(fs.CreateNew(dir / "two").error, ENOSPC);
    EXPECT_FALSE(FileExists(dir / "two"));
    EXPECT_TRUE(fs.Fired());
    EXPECT_TRUE(fs.CreateNew(dir / "three").ok());
}

TEST_F(FaultyFileSystemTest, PathPicksTheFileByBaseName) {
    fs.Arm({FaultOp::kCreate, "data2", 1, 0, EACCES});
    EXPECT_TRUE(fs.CreateNew(dir / "data1").ok());
    EXPECT_TRUE(fs.CreateNew(dir / "data12").ok());
    EXPECT_EQ(fs.CreateNew(dir / "data2").error, EACCES);
}

TEST_F(FaultyFileSystemTest, WriteFailsAfterTheGivenBytesWhichReachTheFile) {
    fs.Arm({FaultOp::kWrite, "", 2, 10, ENOSPC});
    OpenResult<WritableFile> first = fs.CreateNew(dir / "first");
    OpenResult<WritableFile> second = fs.CreateNew(dir / "second");
    const std::string data = PatternBytes(8);
    EXPECT_TRUE(first.file->Write(data.data(), 8).ok());
    EXPECT_TRUE(first.file->Write(data.data(), 8).ok());
    EXPECT_TRUE(second.file->Write(data.data(), 8).ok());
    EXPECT_EQ(second.file->Write(data.data(), 8).error, ENOSPC);
    EXPECT_TRUE(second.file->Close().ok());
    EXPECT_EQ(ReadBytes(dir / "second"), data + data.substr(0, 2));
}

// A byte-counted fault needs the bytes to pass through Read or Write.
TEST_F(FaultyFileSystemTest, TransferStepsAsideForByteFaults) {
    WriteBytes(dir / "src", PatternBytes(20));
    OpenResult<ReadableFile> in = fs.OpenExisting(dir / "src");
    OpenResult<WritableFile> out = fs.CreateNew(dir / "plain");
    EXPECT_EQ(out.file->TransferFrom(*in.file, 20).count, 20);
    fs.Arm({FaultOp::kWrite, "chosen", 1, 5});
    OpenResult<ReadableFile> again = fs.OpenExisting(dir / "src");
    OpenResult<WritableFile> chosen = fs.CreateNew(dir / "chosen");
    EXPECT_TRUE(chosen.file->TransferFrom(*again.file, 20).unsupported);
    fs.Arm({FaultOp::kRead, "src", 1, 5});
    OpenResult<ReadableFile> read = fs.OpenExisting(dir / "src");
    OpenResult<WritableFile> other = fs.CreateNew(dir / "other");
    EXPECT_TRUE(other.file->TransferFrom(*read.file, 20).unsupported);
}

// A byte-counted fault needs the bytes in order: reads and writes at
// offsets are declined on its file only.
TEST_F(FaultyFileSystemTest, OffsetAccessStepsAsideForByteFaults) {
    WriteBytes(dir / "src", PatternBytes(20));
    fs.Arm({FaultOp::kRead, "src", 1, 5});
    fs.Add({FaultOp::kWrite, "chosen", 1, 5});
    OpenResult<ReadableFile> faulty = fs.OpenExisting(dir / "src");
    OpenResult<ReadableFile> plain = fs.OpenExisting(dir / "src");
    OpenResult<WritableFile> chosen = fs.CreateNew(dir / "chosen");
    OpenResult<WritableFile> other = fs.CreateNew(dir / "other");
    EXPECT_FALSE(faulty.file->CanReadAt());
    EXPECT_FALSE(chosen.file->CanWriteAt());
    ASSERT_TRUE(plain.file->CanReadAt());
    ASSERT_TRUE(other.file->CanWriteAt());
    char buf[4];
    EXPECT_EQ(plain.file->ReadAt(16, buf, 4).count, 4);
    EXPECT_TRUE(other.file->WriteAt(0, buf, 4).ok());
}

TEST_F(FaultyFileSystemTest, ReadFailsAfterTheGivenBytes) {
    WriteBytes(dir / "src", PatternBytes(20));
    fs.Arm({FaultOp::kRead, "src", 1, 7, EIO});
    OpenResult<ReadableFile> in = fs.OpenExisting(dir / "src");
    char buf[16];
    EXPECT_EQ(in.file->Read(buf, 16).count, 7);
    EXPECT_EQ(in.file->Read(buf, 16).error, EIO);
    EXPECT_EQ(in.file->Read(buf, 16).count, 13);
}

TEST_F(FaultyFileSystemTest, HandleAndNameOperationsFailOnce) {
    struct Case {
        FaultOp op;
        std::function<int()> call;
    };
    WriteBytes(dir / "victim", "x");
    const std::vector<Case> cases = {
        {FaultOp::kOpen, [&] { return fs.OpenExisting(dir / "victim").error; }},
        {FaultOp::kDelete, [&] { return fs.Delete(dir / "victim").error; }},
        {FaultOp::kRename, [&] { return fs.Rename(dir / "victim", dir / "other").error; }},
        {FaultOp::kMakeFolder, [&] { return fs.MakeFolder(dir / "sub").error; }},
        {FaultOp::kSyncFolder, [&] { return fs.SyncFolder(dir.path()).error; }},
        {FaultOp::kListFolder,
         [&] {
             std::vector<std::string> names;
             return fs.ListFolder(dir.path(), &names).error;
         }},
        {FaultOp::kMakePrivateFolder,
         [&] {
             std::string made;
             return fs.MakePrivateFolder(dir / ".own-", &made).error;
         }},
        {FaultOp::kMakeSymlink, [&] { return fs.MakeSymlink(dir / "victim", dir / "link").error; }},
        {FaultOp::kClose, [&] { return fs.OpenExisting(dir / "victim").file->Close().error; }},
        {FaultOp::kFlush, [&] { return fs.CreateNew(dir / "w1").file->Flush().error; }},
        {FaultOp::kSync, [&] { return fs.CreateNew(dir / "w2").file->Sync().error; }},
        {FaultOp::kSetTime,
         [&] { return fs.CreateNew(dir / "w3").file->SetModifiedTime(0).error; }},
        {FaultOp::kOpenFolder, [&] { return fs.OpenFolder(dir.path()).error; }},
        {FaultOp::kChangeMode,
         [&] { return fs.OpenFolder(dir.path()).file->ChangeMode(0700).error; }},
    };
    for (const Case& c : cases) {
        fs.Arm({c.op, "", 1, 0, EIO});
        EXPECT_EQ(c.call(), EIO) << static_cast<int>(c.op);
        EXPECT_TRUE(fs.Fired());
    }
    EXPECT_TRUE(FileExists(dir / "victim"));
    EXPECT_FALSE(FileExists(dir / "sub"));
    EXPECT_FALSE(FileExists(dir / "link"));
    ASSERT_TRUE(fs.MakeFolder(dir / "empty").ok());
    fs.Arm({FaultOp::kRemoveFolder, "", 1, 0, EIO});
    EXPECT_EQ(fs.RemoveFolder(dir / "empty").error, EIO);
    EXPECT_TRUE(fs.Stat(dir / "empty").isDirectory);
    // Nothing else of the folder's was made by the refused calls.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"empty", "victim", "w1", "w2", "w3"}));
}

}  // namespace
}  // namespace cleavix

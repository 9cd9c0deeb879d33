#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

std::string ReadAll(ReadableFile& file, std::int64_t step) {
    std::string out;
    std::string chunk(static_cast<std::size_t>(step), '\0');
    for (;;) {
        const ReadResult r = file.Read(chunk.data(), step);
        EXPECT_TRUE(r.ok());
        if (r.count == 0) return out;
        out.append(chunk.data(), static_cast<std::size_t>(r.count));
    }
}

TEST(PosixFileSystemTest, CreateNewRefusesAnythingAlreadyThere) {
    TempFolder dir;
    PosixFileSystem fs;
    WriteBytes(dir / "taken", "keep me");
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);

    EXPECT_EQ(fs.CreateNew(dir / "taken").error, EEXIST);
    EXPECT_EQ(ReadBytes(dir / "taken"), "keep me");
    // A planted link must not make the program create its target.
    EXPECT_EQ(fs.CreateNew(dir / "dangling").error, EEXIST);
    EXPECT_FALSE(FileExists(dir / "nowhere"));
    EXPECT_TRUE(fs.CreateNew(dir / "fresh").ok());
    EXPECT_EQ(fs.CreateNew(dir / "no/such/folder").error, ENOENT);
}

TEST(PosixFileSystemTest, CreateNewHonoursTheMode) {
    TempFolder dir;
    PosixFileSystem fs;
    ASSERT_TRUE(fs.CreateNew(dir / "private", 0600).ok());
    EXPECT_EQ(fs.Stat(dir / "private").mode & 0777, 0600u);
}

struct BufferCase {
    std::int64_t bufferSize;
    std::int64_t writeStep;
    std::int64_t readStep;
};

class BufferedRoundTripTest : public ::testing::TestWithParam<BufferCase> {};

TEST_P(BufferedRoundTripTest, BytesComeBackWhateverTheSteps) {
    const BufferCase& c = GetParam();
    TempFolder dir;
    PosixFileSystem fs(c.bufferSize);
    const std::string data = PatternBytes(3 * 4096 + 17);

    OpenResult<WritableFile> out = fs.CreateNew(dir / "f");
    ASSERT_TRUE(out.ok());
    for (std::size_t at = 0; at < data.size(); at += static_cast<std::size_t>(c.writeStep)) {
        const std::size_t n = std::min<std::size_t>(c.writeStep, data.size() - at);
        ASSERT_TRUE(out.file->Write(data.data() + at, static_cast<std::int64_t>(n)).ok());
    }
    ASSERT_TRUE(out.file->Sync().ok());
    ASSERT_TRUE(out.file->Close().ok());
    EXPECT_EQ(fs.Stat(dir / "f").size, static_cast<std::int64_t>(data.size()));

    OpenResult<ReadableFile> in = fs.OpenExisting(dir / "f");
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(ReadAll(*in.file, c.readStep), data);
    EXPECT_TRUE(in.file->Close().ok());
}

INSTANTIATE_TEST_SUITE_P(Table, BufferedRoundTripTest,
                         ::testing::Values(BufferCase{1, 1, 1}, BufferCase{3, 500, 7},
                                           BufferCase{7, 2, 500}, BufferCase{4096, 500, 500},
                                           BufferCase{4096, 4096, 4096},
                                           BufferCase{4096, 5000, 9000},
                                           BufferCase{kDefaultFileBufferSize, 500, 1 << 20},
                                           BufferCase{kDefaultFileBufferSize, 1 << 20, 499}));

// A join writes a piece's short tail and then whole blocks: each block must
// follow the buffered bytes in order, and later blocks bypass the buffer.
TEST(PosixFileSystemTest, MixedWriteSizesKeepTheirOrder) {
    TempFolder dir;
    PosixFileSystem fs(4096);
    const std::int64_t steps[] = {5, 4096, 4096, 100, 9000, 1, 4095, 4091, 3, 8192, 17};
    const std::string data =
        PatternBytes(5 + 4096 + 4096 + 100 + 9000 + 1 + 4095 + 4091 + 3 + 8192 + 17);
    OpenResult<WritableFile> out = fs.CreateNew(dir / "f");
    ASSERT_TRUE(out.ok());
    std::int64_t at = 0;
    for (const std::int64_t n : steps) {
        ASSERT_TRUE(out.file->Write(data.data() + at, n).ok());
        at += n;
    }
    ASSERT_TRUE(out.file->Close().ok());
    OpenResult<ReadableFile> in = fs.OpenExisting(dir / "f");
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(ReadAll(*in.file, 1 << 20), data);
}

TEST(PosixFileSystemTest, ClosedHandlesRefuseWork) {
    TempFolder dir;
    PosixFileSystem fs;
    OpenResult<WritableFile> out = fs.CreateNew(dir / "f");
    ASSERT_TRUE(out.file->Close().ok());
    EXPECT_EQ(out.file->Write("x", 1).error, EBADF);
    EXPECT_EQ(out.file->Close().error, EBADF);
}

// A full disk, met for real: /dev/full takes no byte. A small write waits in
// the buffer, so its failure surfaces at the flush, as a write error.
TEST(PosixFileSystemTest, FullDeviceFailsAtFlushAndAtLargeWrites) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<WritableFile> full = AdoptWritableDescriptor(fd, 4096);
    EXPECT_TRUE(full->Write("abc", 3).ok());
    EXPECT_EQ(full->Flush().error, ENOSPC);
    const std::string big = PatternBytes(10000);
    EXPECT_EQ(full->Write(big.data(), static_cast<std::int64_t>(big.size())).error, ENOSPC);
    EXPECT_TRUE(full->Write("abc", 3).ok());
    EXPECT_EQ(full->Close().error, ENOSPC);
}

TEST(PosixFileSystemTest, TransferMovesBytesBetweenRegularFiles) {
    TempFolder dir;
    PosixFileSystem fs(4096);
    const std::string data = PatternBytes(100000);
    WriteBytes(dir / "src", data);
    OpenResult<ReadableFile> in = fs.OpenExisting(dir / "src");
    OpenResult<WritableFile> out = fs.CreateNew(dir / "dst");
    // Bytes already buffered go first, in order.
    ASSERT_TRUE(out.file->Write("head", 4).ok());
    TransferResult moved = out.file->TransferFrom(*in.file, 60000);
    ASSERT_FALSE(moved.unsupported);
    EXPECT_EQ(moved.count, 60000);
    moved = out.file->TransferFrom(*in.file, 60000);
    EXPECT_EQ(moved.count, 40000);
    EXPECT_EQ(out.file->TransferFrom(*in.file, 60000).count, 0);
    ASSERT_TRUE(out.file->Close().ok());
    EXPECT_EQ(ReadBytes(dir / "dst"), "head" + data);
}

// Into a pipe (standard output of a join): the buffered bytes first, then
// what the system moves, and the file's position moves on with them.
TEST(PosixFileSystemTest, TransferMovesBytesFromAFileIntoAPipe) {
    TempFolder dir;
    PosixFileSystem fs(4096);
    const std::string data = PatternBytes(200000);
    WriteBytes(dir / "src", data);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string received;
    std::thread drain([&] {
        char chunk[8192];
        for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) received.append(chunk, n);
        ::close(ends[0]);
    });
    {
        // No early return here: the draining thread must be joined.
        std::unique_ptr<WritableFile> out = AdoptWritableDescriptor(ends[1], 4096);
        OpenResult<ReadableFile> in = fs.OpenExisting(dir / "src");
        EXPECT_TRUE(out->Write("head", 4).ok());
        const TransferResult moved = out->TransferFrom(*in.file, 150000);
        EXPECT_FALSE(moved.unsupported);
        EXPECT_EQ(moved.count, 150000);
        std::string rest(60000, '\0');
        const ReadResult read = in.file->Read(rest.data(), 60000);
        EXPECT_EQ(read.count, 50000);
        EXPECT_TRUE(out->Write(rest.data(), read.count).ok());
        EXPECT_TRUE(out->Close().ok());
    }
    drain.join();
    EXPECT_EQ(received, "head" + data);
}

// A pipe of the program's own made non-blocking (standard output of a
// join): a slow reader still gets every byte, written and moved alike.
TEST(PosixFileSystemTest, NonBlockingPipeWaitsForASlowReader) {
    TempFolder dir;
    PosixFileSystem fs(4096);
    const std::string data = PatternBytes(300000, 3);
    WriteBytes(dir / "src", data);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, 0), 0);  // only the writer's end
    std::string received;
    std::thread drain([&] {
        char chunk[16384];
        for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;) {
            received.append(chunk, n);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(ends[0]);
    });
    {
        const std::atomic<bool> stop{false};
        std::unique_ptr<WritableFile> out = AdoptWritableDescriptor(ends[1], 4096, &stop);
        EXPECT_TRUE(out->Write(data.data(), 150000).ok());
        OpenResult<ReadableFile> in = fs.OpenExisting(dir / "src");
        EXPECT_TRUE(in.file->Seek(150000).ok());
        const TransferResult moved = out->TransferFrom(*in.file, 150000);
        EXPECT_FALSE(moved.unsupported);
        EXPECT_EQ(moved.error, 0);
        EXPECT_EQ(moved.count, 150000);
        EXPECT_TRUE(out->Close().ok());
    }
    drain.join();
    EXPECT_EQ(received, data);
}

// The same pipe with nobody reading it: a write that waits for room gives
// up once it is told to stop, however the bytes were to go.
TEST(PosixFileSystemTest, WaitOnAFullNonBlockingPipeEndsAtTheStop) {
    TempFolder dir;
    PosixFileSystem fs(4096);
    const std::string data = PatternBytes(1 << 20, 4);  // more than any pipe holds by default
    WriteBytes(dir / "src", data);
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "moved by the system" : "written");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
        std::atomic<bool> stop{false};
        std::unique_ptr<WritableFile> out = AdoptWritableDescriptor(ends[1], 4096, &stop);
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        int error = 0;
        if (transfer) {
            OpenResult<ReadableFile> in = fs.OpenExisting(dir / "src");
            const TransferResult moved = out->TransferFrom(*in.file, 1 << 20);
            EXPECT_FALSE(moved.unsupported);
            EXPECT_LT(moved.count, 1 << 20);
            error = moved.error;
        } else {
            error = out->Write(data.data(), 1 << 20).error;
        }
        stopper.join();
        EXPECT_EQ(error, ECANCELED);
        (void)out->Close();  // its own failure is not what is looked at here
        ::close(ends[0]);
    }
}

TEST(PosixFileSystemTest, TransferDeclinesWhatItCannotMove) {
    TempFolder dir;
    PosixFileSystem fs(4096);
    WriteBytes(dir / "src", PatternBytes(10000));
    OpenResult<ReadableFile> in = fs.OpenExisting(dir / "src");
    OpenResult<WritableFile> out = fs.CreateNew(dir / "dst");
    // Bytes waiting in the reader's buffer must come out of Read first.
    char byte = 0;
    ASSERT_EQ(in.file->Read(&byte, 1).count, 1);
    EXPECT_TRUE(out.file->TransferFrom(*in.file, 100).unsupported);
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::unique_ptr<WritableFile> device = AdoptWritableDescriptor(fd, 4096);
    OpenResult<ReadableFile> fresh = fs.OpenExisting(dir / "src");
    const TransferResult moved = device->TransferFrom(*fresh.file, 100);
    EXPECT_TRUE(moved.unsupported);
    EXPECT_EQ(moved.count, 0);
}

// Blocks are shared only inside one file system of a kind that shares
// them; a memory file system copies, and nothing is shared with a file
// that is not there or across file systems.
TEST(PosixFileSystemTest, SharedBlocksOnlyInsideAFileSystemThatSharesThem) {
    TempFolder dir;
    PosixFileSystem fs;
    WriteBytes(dir / "src", "x");
    EXPECT_EQ(fs.SharedBlockSize(dir / "missing", dir.path()), 0);
    EXPECT_EQ(fs.SharedBlockSize(dir / "src", "/proc/"), 0);
    char memory[] = "/dev/shm/cleavix-test-XXXXXX";
    const int fd = ::mkstemp(memory);
    if (fd < 0) return;
    ::close(fd);
    EXPECT_EQ(fs.SharedBlockSize(memory, "/dev/shm/"), 0);
    EXPECT_EQ(fs.SharedBlockSize(memory, dir.path()), 0);
    ::unlink(memory);
}

// Parts of one file read and written at offsets, past 4 GiB too, leave the
// sequential position and each other alone.
TEST(PosixFileSystemTest, ReadsAndWritesAtOffsets) {
    TempFolder dir;
    PosixFileSystem fs(4096);
    OpenResult<WritableFile> out = fs.CreateNew(dir / "f");
    ASSERT_TRUE(out.file->CanWriteAt());
    const std::int64_t far = (std::int64_t{4} << 30) + 5;
    // Bytes waiting in the buffer reach the file before any write at an offset.
    ASSERT_TRUE(out.file->Write("ab", 2).ok());
    ASSERT_TRUE(out.file->WriteAt(4, "ef", 2).ok());
    ASSERT_TRUE(out.file->WriteAt(2, "cd", 2).ok());
    if (!out.file->WriteAt(far, "z", 1).ok()) GTEST_SKIP() << "no sparse files";
    OpenResult<ReadableFile> in = fs.OpenExisting(dir / "f");
    ASSERT_TRUE(in.file->CanReadAt());
    char buf[8] = {};
    EXPECT_EQ(in.file->ReadAt(far, buf, 8).count, 1);
    EXPECT_EQ(buf[0], 'z');
    ReadResult r = in.file->ReadAt(1, buf, 5);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(r.count)), "bcdef");
    r = in.file->Read(buf, 3);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(r.count)), "abc");
    EXPECT_EQ(in.file->ReadAt(far + 1, buf, 8).count, 0);
    ASSERT_TRUE(out.file->Truncate(3).ok());
    ASSERT_TRUE(out.file->Close().ok());
    EXPECT_EQ(ReadBytes(dir / "f"), "abc");
}

// The time set sticks, to the nanosecond, before the epoch too, once the
// bytes still buffered went out ahead of it.
TEST(PosixFileSystemTest, SetModifiedTimeOnAFileBeingWritten) {
    TempFolder dir;
    PosixFileSystem fs;
    for (const std::int64_t ns :
         {std::int64_t{1'234'567'890'123'456'789}, std::int64_t{-1'500'000'001}}) {
        const std::string path = dir / std::to_string(ns);
        OpenResult<WritableFile> out = fs.CreateNew(path);
        ASSERT_TRUE(out.ok());
        ASSERT_TRUE(out.file->Write("buffered", 8).ok());
        ASSERT_TRUE(out.file->SetModifiedTime(ns).ok());
        ASSERT_TRUE(out.file->Close().ok());
        EXPECT_EQ(fs.Stat(path).modifiedNs, ns);
        EXPECT_EQ(ReadBytes(path), "buffered");
    }
    OpenResult<WritableFile> closed = fs.CreateNew(dir / "closed");
    ASSERT_TRUE(closed.file->Close().ok());
    EXPECT_EQ(closed.file->SetModifiedTime(0).error, EBADF);
}

TEST(PosixFileSystemTest, SizesBeyondFourGigabytes) {
    TempFolder dir;
    PosixFileSystem fs;
    const std::int64_t size = (std::int64_t{5} << 30) + 3;
    ASSERT_TRUE(fs.CreateNew(dir / "sparse").ok());
    // A sparse file costs no disk space.
    if (::truncate((dir / "sparse").c_str(), size) != 0) GTEST_SKIP() << "no sparse files";
    EXPECT_EQ(fs.Stat(dir / "sparse").size, size);
}

TEST(PosixFileSystemTest, LookupsAndNameOperations) {
    TempFolder dir;
    PosixFileSystem fs;
    WriteBytes(dir / "a", "12345");
    ASSERT_EQ(::symlink("a", (dir / "link").c_str()), 0);

    const FileInfo a = fs.Stat(dir / "a");
    EXPECT_TRUE(a.exists() && a.isRegular && !a.isDirectory);
    EXPECT_EQ(a.size, 5);
    EXPECT_TRUE(fs.Stat(dir / "link").isRegular);
    EXPECT_TRUE(fs.Lstat(dir / "link").isSymlink);
    EXPECT_EQ(fs.Stat(dir / "none").error, ENOENT);
    EXPECT_EQ(fs.OpenExisting(dir / "none").error, ENOENT);

    ASSERT_TRUE(fs.MakeFolder(dir / "sub", 0700).ok());
    EXPECT_TRUE(fs.Stat(dir / "sub/").isDirectory);
    EXPECT_EQ(fs.Stat(dir / "sub").mode & 0777, 0700u);
    EXPECT_EQ(fs.MakeFolder(dir / "sub").error, EEXIST);
    EXPECT_TRUE(fs.SyncFolder(dir.path()).ok());

    WriteBytes(dir / "b", "new");
    ASSERT_TRUE(fs.Rename(dir / "b", dir / "a").ok());
    EXPECT_EQ(ReadBytes(dir / "a"), "new");

    std::vector<std::string> names;
    ASSERT_TRUE(fs.ListFolder(dir.path(), &names).ok());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "link", "sub"}));
    EXPECT_EQ(fs.ListFolder(dir / "none", &names).error, ENOENT);

    EXPECT_TRUE(fs.Delete(dir / "a").ok());
    EXPECT_FALSE(FileExists(dir / "a"));
    EXPECT_EQ(fs.Delete(dir / "a").error, ENOENT);
}

TEST(PosixFileSystemTest, OpenExistingTakesRegularFilesOnly) {
    TempFolder dir;
    PosixFileSystem fs;
    WriteBytes(dir / "plain", "bytes");
    ASSERT_EQ(::symlink((dir / "plain").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // an open would wait for a writer
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(s);

    for (const char* name : {"fifo", "zero", "folder", "socket"}) {
        const OpenResult<ReadableFile> opened = fs.OpenExisting(dir / name);
        EXPECT_FALSE(opened.ok()) << name;
        EXPECT_EQ(opened.error, kNotRegularFileError) << name;
    }
    // A link to a regular file is that file, read as usual.
    OpenResult<ReadableFile> linked = fs.OpenExisting(dir / "link");
    ASSERT_TRUE(linked.ok());
    EXPECT_EQ(ReadAll(*linked.file, 2), "bytes");
}

TEST(PosixFileSystemTest, PrivateFoldersAndLinks) {
    TempFolder dir;
    PosixFileSystem fs;
    std::string first, second;
    ASSERT_TRUE(fs.MakePrivateFolder(dir / ".own-", &first).ok());
    ASSERT_TRUE(fs.MakePrivateFolder(dir / ".own-", &second).ok());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(dir / ".own-", 0), 0u);
    EXPECT_EQ(first.size(), (dir / ".own-").size() + 7);  // six random characters and '/'
    EXPECT_EQ(fs.Stat(first).mode & 0777, 0700u);
    std::string untouched = "untouched";
    EXPECT_EQ(fs.MakePrivateFolder(dir / "none/.own-", &untouched).error, ENOENT);
    EXPECT_EQ(untouched, "untouched");

    WriteBytes(dir / "target", "t");
    ASSERT_TRUE(fs.MakeSymlink(dir / "target", first + "link").ok());
    EXPECT_EQ(ReadBytes(first + "link"), "t");
    EXPECT_EQ(fs.MakeSymlink(dir / "other", first + "link").error, EEXIST);

    EXPECT_EQ(fs.RemoveFolder(first).error, ENOTEMPTY);
    ASSERT_TRUE(fs.Delete(first + "link").ok());
    EXPECT_TRUE(fs.RemoveFolder(first).ok());
    EXPECT_FALSE(FileExists(first));
    EXPECT_EQ(ReadBytes(dir / "target"), "t");
}

// The mode is changed on the folder opened: a link in its place is refused,
// with or without the final '/' that would have it followed.
TEST(PosixFileSystemTest, OpenFolderChangesTheFolderItselfNeverThroughALink) {
    TempFolder dir;
    PosixFileSystem fs;
    ASSERT_TRUE(fs.MakeFolder(dir / "real", 0755).ok());
    ASSERT_EQ(::chmod((dir / "real").c_str(), 02755), 0);
    OpenResult<FolderHandle> opened = fs.OpenFolder(dir / "real/");
    ASSERT_TRUE(opened.ok()) << opened.error;
    EXPECT_TRUE(opened.file->Stat().isDirectory);
    EXPECT_EQ(opened.file->Stat().mode, 02755u);
    ASSERT_TRUE(opened.file->ChangeMode(0700).ok());
    EXPECT_EQ(fs.Stat(dir / "real").mode, 0700u);

    ASSERT_TRUE(fs.MakeSymlink(dir / "real", dir / "link").ok());
    for (const char* name : {"link", "link/", "link//"}) {
        const OpenResult<FolderHandle> link = fs.OpenFolder(dir / name);
        EXPECT_FALSE(link.ok()) << name;
        EXPECT_TRUE(link.error == ELOOP || link.error == ENOTDIR) << name << " " << link.error;
    }
    WriteBytes(dir / "plain", "");
    EXPECT_EQ(fs.OpenFolder(dir / "plain").error, ENOTDIR);
    EXPECT_EQ(fs.OpenFolder(dir / "missing").error, ENOENT);
}

}  // namespace
}  // namespace cleavix

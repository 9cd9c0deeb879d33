// An encrypted split into an age stream: the pieces joined in order are an
// age file that opens with the password, the set is plain in the set file's
// terms, and every route cuts the same stream.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "age/chunk.h"
#include "age/format.h"
#include "age/head.h"
#include "age/payload.h"
#include "age/stream_layout.h"
#include "engine/checksum_file.h"
#include "engine/messages.h"
#include "engine/sealed_source.h"
#include "engine/set_file.h"
#include "engine/split.h"
#include "engine/stored_size.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shell_command.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

constexpr const char* kPassword = "correct horse";
constexpr int kQuickWorkFactor = 10;

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The stream opened with the password, or nothing when it does not open.
std::optional<std::string> Opened(const std::string& stream, const std::string& password) {
    const age::OpenedHead head = age::OpenHead(AsBytes(stream), password);
    if (head.status != age::HeadStatus::kOk) return std::nullopt;
    std::vector<std::uint8_t> plain;
    const age::PayloadResult result =
        age::OpenPayload(head.key, AsBytes(stream).subspan(head.size), &plain);
    if (result.status != age::PayloadStatus::kOk) return std::nullopt;
    return std::string(plain.begin(), plain.end());
}

// The size of every head at one work factor: the salt, key and MAC are of
// fixed lengths.
std::int64_t HeadSize() {
    return static_cast<std::int64_t>(age::MakeHead("x", kQuickWorkFactor)->bytes.size());
}

// Bytes handed in as a pipe hands them: in order, a few at a time.
class TricklingPipe : public ReadableFile {
  public:
    explicit TricklingPipe(std::string bytes) : bytes_(std::move(bytes)) {}
    ReadResult Read(char* data, std::int64_t size) override {
        const std::int64_t n =
            std::min({size, static_cast<std::int64_t>(bytes_.size()) - at_, std::int64_t{7777}});
        std::copy_n(bytes_.data() + at_, n, data);
        at_ += n;
        return {n, 0};
    }
    IoStatus Close() override { return {}; }

  private:
    std::string bytes_;
    std::int64_t at_ = 0;
};

class AgeSplitTest : public EngineFixture {
  public:
    JobRequest AgeJob(std::int64_t size, std::int64_t pieceSize) {
        source = PatternBytes(size, 5);
        WriteBytes(dir / "src.bin", source);
        JobRequest job = SplitJob("src.bin", pieceSize);
        job.noPassword = false;
        job.keyText = kPassword;
        job.cipher = Cipher::kAge;
        job.ageWorkFactor = kQuickWorkFactor;
        return job;
    }
    // What the checksum file lists, in piece order, joined.
    std::string JoinedPieces(const std::string& folder, const ChecksumRecord& sums) {
        std::string joined;
        for (const PieceDigest& piece : sums.pieces) joined += ReadBytes(folder + piece.name);
        return joined;
    }
    // The set left in `folder` is a plain set of src.bin.age whose pieces
    // are the age stream of the source.
    void ExpectAgeSet(const std::string& folder, const std::string& what) {
        SetFileRecord set;
        ParseSetText(ReadBytes(folder + kSetFileName), set);
        EXPECT_EQ(set.fileName, "src.bin.age") << what;
        EXPECT_TRUE(set.noPassword) << what;
        const ChecksumParse parsed = ParseChecksumText(ReadBytes(folder + kChecksumFileName));
        ASSERT_TRUE(parsed.ok()) << what;
        const ChecksumRecord& sums = parsed.record;
        EXPECT_EQ(sums.joinedName, "src.bin.age") << what;
        EXPECT_EQ(sums.agePlainName, "src.bin") << what;
        EXPECT_FALSE(sums.password) << what;
        const std::string stream = JoinedPieces(folder, sums);
        EXPECT_EQ(sums.joinedSize, static_cast<std::int64_t>(stream.size())) << what;
        EXPECT_EQ(Opened(stream, kPassword), source) << what;
        EXPECT_FALSE(Opened(stream, "wrong horse")) << what;
        const age::OpenedHead head = age::OpenHead(AsBytes(stream), kPassword);
        EXPECT_EQ(head.workFactor, kQuickWorkFactor) << what;
        std::string out;
        EXPECT_EQ(RunIn(folder, "sha256sum -c --strict info.sha256", &out), 0) << what << out;
    }

    std::string source;
};

// Pieces that end inside a chunk, inside a tag, or exactly where a chunk
// ends, cut side by side, in order (a source read only in order), with
// the recovery volumes, and under scrambled names.
TEST_F(AgeSplitTest, EveryRouteCutsTheSameStream) {
    const std::int64_t head = HeadSize();
    const auto chunk = static_cast<std::int64_t>(age::kChunkSealedSize);
    const auto plainChunk = static_cast<std::int64_t>(age::kChunkPlainSize);
    struct Case {
        const char* what;
        std::int64_t size;
        std::int64_t pieceSize;
        bool inOrder = false;
        std::int64_t recovery = 0;
        const char* seed = nullptr;
    };
    const Case cases[] = {
        {"empty file", 0, 1000},
        {"mid-chunk pieces", 3 * plainChunk + 123, 50000},
        {"piece ends with chunk 0", 2 * plainChunk + 10, head + chunk},
        {"piece ends inside a tag", 2 * plainChunk, head + plainChunk + 5},
        {"one piece, exactly the stream", plainChunk, head + chunk},
        {"in order", 3 * plainChunk + 123, 50000, true},
        {"in order on chunk ends", 2 * plainChunk + 10, head + chunk, true},
        {"recovery volumes", 3 * plainChunk + 123, 70000, false, 2},
        {"scrambled names", 3 * plainChunk + 123, 70000, false, 0, "zz"},
    };
    for (const Case& c : cases) {
        TempFolder out;
        JobRequest job = AgeJob(c.size, c.pieceSize);
        job.outputDir = out.path();
        job.recovery.value = c.recovery;
        if (c.seed != nullptr) {
            job.numberedNames = false;
            job.nameSeed = c.seed;
        }
        files.Arm({});
        // A fault that waits for more bytes than there are makes the source
        // one that is read in order only.
        if (c.inOrder) files.Arm({FaultOp::kRead, "src.bin", 1, std::int64_t{1} << 40});
        ASSERT_EQ(Split(job), 0) << c.what << testing::PrintToString(Errors());
        ExpectAgeSet(out.path(), c.what);
        const ChecksumRecord sums = ParseChecksumText(ReadBytes(out / kChecksumFileName)).record;
        EXPECT_EQ(sums.recovery.empty(), c.recovery == 0) << c.what;
        if (c.seed != nullptr) {
            EXPECT_EQ(sums.pieces.front().name, c.seed) << c.what;
        }
        EXPECT_EQ(progress.bytesDone.load(), sums.joinedSize) << c.what;
        // What the front ends count pieces from before the split.
        EXPECT_EQ(StoredSplitSize(job, settings, c.size), sums.joinedSize) << c.what;
    }
}

TEST_F(AgeSplitTest, PipeHoldsBackTheLastChunk) {
    const auto plainChunk = static_cast<std::int64_t>(age::kChunkPlainSize);
    for (const std::int64_t size : {std::int64_t{0}, plainChunk, 2 * plainChunk + 1}) {
        TempFolder out;
        JobRequest job = AgeJob(size, 40000);
        job.workDir = out.path();
        job.files.clear();
        TricklingPipe pipe(source);
        EngineContext ctx{job, settings, notices, progress, files, fallbackKey, blockSize, {}};
        ctx.sourceStream = &pipe;
        ASSERT_EQ(Told(RunSplit(ctx)), 0) << size << testing::PrintToString(Errors());
        ExpectAgeSet(out.path(), "pipe of " + std::to_string(size));
    }
}

TEST_F(AgeSplitTest, ToRemovableMediaEachPieceOnItsDisk) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    settings.guideNotices = Switch::kOff;
    TempFolder shelf;  // where the user puts each full disk's pieces
    notices.onShow = [&](const RecordedNotice& n) {
        if (n.kind != NoticeKind::kAlways) return;
        Names on;
        ASSERT_TRUE(real.ListFolder(floppy, &on).ok());
        for (const std::string& name : on)
            std::rename((floppy + name).c_str(), (shelf / name).c_str());
    };
    JobRequest job = AgeJob(2 * age::kChunkPlainSize + 99, 60000);
    job.destination = Destination::kFloppyRoot;
    ASSERT_EQ(Split(job), 0) << testing::PrintToString(Errors());
    Names last;
    ASSERT_TRUE(real.ListFolder(floppy, &last).ok());
    for (const std::string& name : last)
        std::rename((floppy + name).c_str(), (shelf / name).c_str());
    ExpectAgeSet(shelf.path(), "to media");
}

TEST_F(AgeSplitTest, FailuresAreTheSplitsOwn) {
    // A source that fails part of the way through fails the split.
    JobRequest job = AgeJob(3 * age::kChunkPlainSize, 50000);
    files.Arm({FaultOp::kRead, "src.bin", 1, 70000});
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(Errors(), Names{kMsgReadError});
    EXPECT_EQ(ErrorDetails(),
              (std::vector<std::optional<FailureDetail>>{FailureDetail{"DIR/src.bin", EIO}}));

    // A piece named as the age file would stand for the joined file.
    notices.Clear();
    files.Arm({});
    TempFolder out;
    job.outputDir = out.path();
    job.numberedNames = false;
    job.nameSeed = "src.bin.age";
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(Errors(), Names{kMsgCannotCreate});
    EXPECT_TRUE(out.Names().empty());
}

// The settings key and the fallback key encrypt without a password the
// user gave: those sets keep the keystream, which the older copies read.
TEST_F(AgeSplitTest, KeysWithoutAPasswordKeepTheKeystream) {
    for (const bool settingsKey : {true, false}) {
        TempFolder out;
        JobRequest job = AgeJob(5000, 2000);
        job.outputDir = out.path();
        if (settingsKey) {
            settings.keyEnabled = Switch::kOn;
            settings.settingsKey = "from settings";
        } else {
            settings.keyEnabled = Switch::kOff;
            job.keyText.clear();
        }
        ASSERT_EQ(Split(job), 0) << testing::PrintToString(Errors());
        SetFileRecord set;
        ParseSetText(ReadBytes(out / kSetFileName), set);
        EXPECT_EQ(set.fileName, "src.bin") << settingsKey;
        EXPECT_FALSE(set.noPassword) << settingsKey;
        EXPECT_EQ(StoredSplitSize(job, settings, 5000), 5000) << settingsKey;
    }
}

// A source in memory that fails every read from `failAt` on.
class MemorySource : public ReadableFile {
  public:
    MemorySource(std::string bytes, std::int64_t failAt)
        : bytes_(std::move(bytes)), failAt_(failAt) {}
    ReadResult Read(char*, std::int64_t) override { return {0, ENOTSUP}; }
    bool CanReadAt() const override { return true; }
    ReadResult ReadAt(std::int64_t offset, char* data, std::int64_t size) override {
        if (offset + size > failAt_) return {0, EIO};
        const std::int64_t n = std::min(size, static_cast<std::int64_t>(bytes_.size()) - offset);
        std::copy_n(bytes_.data() + offset, std::max<std::int64_t>(n, 0), data);
        return {std::max<std::int64_t>(n, 0), 0};
    }
    IoStatus Close() override { return {}; }

  private:
    std::string bytes_;
    std::int64_t failAt_;
};

// The stream read in reads of `readSize` bytes from `sealed`; stops at the
// first short read and leaves its error in `error`.
std::string ReadStream(SealedSource& sealed, std::int64_t readSize, int* error) {
    std::string stream;
    std::vector<char> buffer(static_cast<std::size_t>(readSize));
    *error = 0;
    for (std::int64_t at = 0; at < sealed.size();) {
        const ReadResult read = sealed.ReadAt(at, buffer.data(), readSize);
        stream.append(buffer.data(), static_cast<std::size_t>(read.count));
        at += read.count;
        if (read.count == 0) {
            *error = read.error;
            break;
        }
    }
    return stream;
}

// Whole chunks sealed by helper threads beside the reader give the stream
// one thread seals, for a source that ends on a chunk boundary and one that
// ends inside a chunk, in reads that start and end anywhere in chunks.
TEST(SealedSourceTest, HelpersSealTheSameStream) {
    std::optional<age::SealedHead> head = age::MakeHead(kPassword, kQuickWorkFactor);
    ASSERT_TRUE(head);
    const auto chunk = static_cast<std::int64_t>(age::kChunkPlainSize);
    const auto sealedChunk = static_cast<std::int64_t>(age::kChunkSealedSize);
    for (const std::int64_t size : {9 * chunk, 9 * chunk + 777}) {
        const std::string plain = PatternBytes(size, 11);
        MemorySource alone(plain, INT64_MAX);
        SealedSource single(alone, size, *head);
        int error = 0;
        const std::string expected = ReadStream(single, single.size(), &error);
        ASSERT_EQ(Opened(expected, kPassword), plain) << size;
        for (const std::int64_t readSize : {4 * sealedChunk, 3 * sealedChunk + 5, size * 2}) {
            MemorySource source(plain, INT64_MAX);
            SealedSource helped(source, size, *head, SealingThreads{3, 2});
            EXPECT_EQ(ReadStream(helped, readSize, &error), expected) << size << " " << readSize;
            EXPECT_EQ(error, 0);
        }
    }
}

// A source that fails inside a run of whole chunks or in a chunk a read
// takes part of: the chunks before the failed one are read, the failure
// told next, and nothing after it, though helpers sealed chunks past it.
TEST(SealedSourceTest, HelpersStopAtTheFirstFailedChunk) {
    std::optional<age::SealedHead> head = age::MakeHead(kPassword, kQuickWorkFactor);
    ASSERT_TRUE(head);
    const auto chunk = static_cast<std::int64_t>(age::kChunkPlainSize);
    const auto sealedChunk = static_cast<std::int64_t>(age::kChunkSealedSize);
    const std::int64_t size = 12 * chunk;
    const std::string plain = PatternBytes(size, 12);
    const age::StreamLayout layout(head->bytes.size());
    for (const std::int64_t failedChunk : {0, 2, 5, 11}) {
        for (const std::int64_t readSize : {3 * sealedChunk + 5, 20 * sealedChunk}) {
            for (const int helpers : {0, 4}) {
                MemorySource source(plain, failedChunk * chunk + 100);
                SealedSource sealed(source, size, *head, SealingThreads{helpers, 2});
                int error = 0;
                const std::string stream = ReadStream(sealed, readSize, &error);
                const auto failedAt = static_cast<std::uint64_t>(failedChunk);
                EXPECT_EQ(static_cast<std::uint64_t>(stream.size()),
                          layout.Chunk(failedAt, static_cast<std::uint64_t>(size)).sealedBegin)
                    << failedChunk << " " << readSize << " " << helpers;
                EXPECT_EQ(error, EIO);
            }
        }
    }
}

// Offsets past 4 GiB: a sparse source, its stream's size and the chunks
// around the 4 GiB mark and at its end, read at offsets and in order.
TEST(SealedSourceTest, ReadsPastFourGiB) {
    TempFolder dir;
    const std::string path = dir / "sparse";
    const std::int64_t plainSize = (std::int64_t{1} << 32) + 100000;
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, plainSize), 0);
        // One marked byte in the last chunk.
        ASSERT_EQ(::pwrite(fd, "x", 1, plainSize - 1), 1);
        ::close(fd);
    }
    PosixFileSystem files;
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    ASSERT_TRUE(opened.ok());
    std::optional<age::SealedHead> head = age::MakeHead(kPassword, kQuickWorkFactor);
    ASSERT_TRUE(head);
    const age::PayloadKey key = head->key;
    const age::StreamLayout layout(head->bytes.size());
    SealedSource sealed(*opened.file, plainSize, std::move(*head));
    const auto plain = static_cast<std::uint64_t>(plainSize);
    EXPECT_EQ(static_cast<std::uint64_t>(sealed.size()), layout.SealedSize(plain));
    const std::uint64_t count = age::StreamLayout::ChunkCount(plain);
    const std::uint64_t fourGiB = age::StreamLayout::ChunkOfPlainOffset(std::uint64_t{1} << 32);
    for (const std::uint64_t index : {std::uint64_t{0}, fourGiB - 1, fourGiB, count - 1}) {
        const age::ChunkPlace place = layout.Chunk(index, plain);
        std::vector<std::uint8_t> bytes(place.sealedSize);
        // In two reads that meet inside it: once kept, once taken whole.
        const std::int64_t first = 1000;
        ASSERT_EQ(sealed
                      .ReadAt(static_cast<std::int64_t>(place.sealedBegin),
                              reinterpret_cast<char*>(bytes.data()), first)
                      .count,
                  first);
        const auto rest = static_cast<std::int64_t>(place.sealedSize) - first;
        ASSERT_EQ(sealed
                      .ReadAt(static_cast<std::int64_t>(place.sealedBegin) + first,
                              reinterpret_cast<char*>(bytes.data()) + first, rest)
                      .count,
                  rest);
        std::vector<std::uint8_t> out(place.plainSize);
        ASSERT_TRUE(age::OpenChunk(key, index, place.last, bytes, out)) << index;
        EXPECT_EQ(place.last, index == count - 1);
        EXPECT_EQ(out.back(), index == count - 1 ? 'x' : 0) << index;
        // The same bytes read in order from the chunk's start.
        std::vector<std::uint8_t> again(place.sealedSize);
        ASSERT_TRUE(sealed.Seek(static_cast<std::int64_t>(place.sealedBegin)).ok());
        ASSERT_EQ(sealed
                      .Read(reinterpret_cast<char*>(again.data()),
                            static_cast<std::int64_t>(again.size()))
                      .count,
                  static_cast<std::int64_t>(again.size()));
        EXPECT_EQ(again, bytes) << index;
    }
    char past = 0;
    EXPECT_EQ(sealed.ReadAt(sealed.size(), &past, 1).count, 0);
}

}  // namespace
}  // namespace cleavix

// Files and pieces past 4 GiB, without writing them: a file layer whose
// files hold zeros by the gigabyte and only their sizes, and small files
// (the set file) for real.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "common/path_helpers.h"
#include "engine/checksum_file.h"
#include "engine/join.h"
#include "engine/split.h"
#include "tests/support/recording_notice_sink.h"

namespace cleavix {
namespace {

struct VirtualFile {
    std::int64_t size = 0;
    std::string text;  // the bytes while the file is small
    bool allZero = true;
    // Pieces are written on threads of their own, the joined file by
    // several at once.
    std::mutex mutex;
};

constexpr std::int64_t kKeepText = 4096;

class ZeroReader : public ReadableFile {
  public:
    ZeroReader(VirtualFile& file, bool offsets) : file_(file), offsets_(offsets) {}
    ReadResult Read(char* data, std::int64_t size) override {
        const ReadResult r = ReadAt(at_, data, size);
        at_ += r.count;
        return r;
    }
    bool CanReadAt() const override { return offsets_; }
    ReadResult ReadAt(std::int64_t offset, char* data, std::int64_t size) override {
        std::lock_guard lock(file_.mutex);
        const std::int64_t n = std::max<std::int64_t>(0, std::min(size, file_.size - offset));
        if (file_.size <= kKeepText) {
            std::memcpy(data, file_.text.data() + offset, static_cast<std::size_t>(n));
        } else {
            std::memset(data, 0, static_cast<std::size_t>(n));
        }
        return {n, 0};
    }
    IoStatus Close() override { return {}; }

  private:
    VirtualFile& file_;
    bool offsets_;
    std::int64_t at_ = 0;
};

class ZeroWriter : public WritableFile {
  public:
    ZeroWriter(VirtualFile& file, bool offsets) : file_(file), offsets_(offsets) {}
    IoStatus Write(const char* data, std::int64_t size) override {
        const IoStatus written = WriteAt(at_, data, size);
        at_ += size;
        return written;
    }
    bool CanWriteAt() const override { return offsets_; }
    IoStatus WriteAt(std::int64_t offset, const char* data, std::int64_t size) override {
        static const std::string zeros(1 << 20, '\0');
        bool zero = true;
        for (std::int64_t at = 0; at < size && zero; at += 1 << 20) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - at, 1 << 20));
            zero = std::memcmp(data + at, zeros.data(), n) == 0;
        }
        std::lock_guard lock(file_.mutex);
        file_.allZero = file_.allZero && zero;
        const std::int64_t end = offset + size;
        if (end <= kKeepText) {
            if (static_cast<std::int64_t>(file_.text.size()) < end) {
                file_.text.resize(static_cast<std::size_t>(end));
            }
            file_.text.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(size),
                               data, static_cast<std::size_t>(size));
        }
        file_.size = std::max(file_.size, end);
        return {};
    }
    IoStatus Flush() override { return {}; }
    IoStatus Sync() override { return {}; }
    IoStatus Close() override { return {}; }

  private:
    VirtualFile& file_;
    bool offsets_;
    std::int64_t at_ = 0;
};

class VirtualFileSystem : public FileSystem {
  public:
    // Whether its files are read and written at offsets, as a real file
    // is: the pieces then go side by side on threads.
    explicit VirtualFileSystem(bool offsets = false) : offsets_(offsets) {}

    std::map<std::string, VirtualFile> files;

    OpenResult<WritableFile> CreateNew(const std::string& path, unsigned) override {
        std::lock_guard lock(mutex_);
        if (files.count(path) != 0) return {nullptr, EEXIST};
        return {std::make_unique<ZeroWriter>(files[path], offsets_), 0};
    }
    OpenResult<ReadableFile> OpenExisting(const std::string& path) override {
        std::lock_guard lock(mutex_);
        const auto found = files.find(path);
        if (found == files.end()) return {nullptr, ENOENT};
        return {std::make_unique<ZeroReader>(found->second, offsets_), 0};
    }
    IoStatus Delete(const std::string& path) override {
        std::lock_guard lock(mutex_);
        return {files.erase(path) == 1 ? 0 : ENOENT};
    }
    FileInfo Stat(const std::string& path) override {
        std::lock_guard lock(mutex_);
        FileInfo info;
        const auto found = files.find(path);
        if (found == files.end()) {
            info.error = ENOENT;
        } else {
            info.isRegular = true;
            std::lock_guard sized(found->second.mutex);
            info.size = found->second.size;
        }
        return info;
    }
    FileInfo Lstat(const std::string& path) override { return Stat(path); }
    IoStatus ListFolder(const std::string&, std::vector<std::string>*) override { return {ENOSYS}; }
    // The node moves whole, so a writer still open keeps its file.
    IoStatus Rename(const std::string& from, const std::string& to) override {
        std::lock_guard lock(mutex_);
        auto node = files.extract(from);
        if (node.empty()) return {ENOENT};
        files.erase(to);
        node.key() = to;
        files.insert(std::move(node));
        return {};
    }
    IoStatus MakeFolder(const std::string&, unsigned) override { return {ENOSYS}; }
    IoStatus SyncFolder(const std::string&) override { return {}; }
    IoStatus CheckWriteAccess(const std::string&) override { return {}; }
    IoStatus MakePrivateFolder(const std::string&, std::string*) override { return {ENOSYS}; }
    IoStatus RemoveFolder(const std::string&) override { return {ENOSYS}; }
    IoStatus MakeSymlink(const std::string&, const std::string&) override { return {ENOSYS}; }

  private:
    bool offsets_;
    std::mutex mutex_;
};

// In order, hashed for the checksum file; and without it, side by side at
// offsets past 4 GiB on the crews' threads.
TEST(HugeFileTest, PiecesPastFourGigabytesSplitAndJoin) {
    const std::int64_t size = (std::int64_t{5} << 30) + 3;
    const std::int64_t pieceSize = 4'500'000'000;
    for (const bool checksum : {true, false}) {
        SCOPED_TRACE(checksum ? "hashed, in order" : "plain, side by side");
        VirtualFileSystem fs(!checksum);
        fs.files["/v/big"].size = size;
        RecordingNoticeSink notices;
        notices.answers = {false, true};  // a set file, not the batch; then delete
        SettingsRecord settings;
        JobProgress progress;
        const FallbackKey fallback{"qwertyuiopasd", ""};

        JobRequest split;
        split.workDir = "/v/";
        split.targetName = "big";
        split.pieceSize = pieceSize;
        split.writeChecksum = checksum;
        EngineContext splitCtx{split, settings, notices,          progress,
                               fs,    fallback, kEngineBlockSize, {}};
        const JobOutcome cut = RunSplit(splitCtx);
        ASSERT_TRUE(cut.ok()) << ::testing::PrintToString(notices.Texts());
        EXPECT_EQ(cut.pieces, 2);
        EXPECT_EQ(cut.bytes, size);
        EXPECT_EQ(progress.bytesDone.load(), size);
        EXPECT_EQ(fs.files["/v/data1"].size, pieceSize);
        EXPECT_EQ(fs.files["/v/data2"].size, size - pieceSize);
        EXPECT_EQ(fs.files["/v/info.set"].text, "big no 1 1 1");
        EXPECT_EQ(fs.files.count("/v/data3"), 0u);
        EXPECT_EQ(fs.files.count("/v/info.sha256"), checksum ? 1u : 0u);
        if (checksum) {
            const ChecksumParse sums = ParseChecksumText(fs.files["/v/info.sha256"].text);
            ASSERT_TRUE(sums.ok()) << fs.files["/v/info.sha256"].text;
            EXPECT_EQ(sums.record.joinedSize, size);
            ASSERT_EQ(sums.record.pieces.size(), 2u);
            EXPECT_EQ(sums.record.pieces[1].name, "data2");
        }

        fs.files.erase("/v/big");
        JobRequest join;
        join.workDir = "/v/";
        join.targetName = "/v/info.set";
        EngineContext joinCtx{join, settings, notices,          progress,
                              fs,   fallback, kEngineBlockSize, {}};
        const JobOutcome joined = RunJoin(joinCtx);
        ASSERT_TRUE(joined.ok()) << ::testing::PrintToString(notices.Texts());
        EXPECT_EQ(joined.joinedName, "big");
        EXPECT_EQ(joined.pieces, 2);
        EXPECT_EQ(joined.bytes, size);
        EXPECT_EQ(fs.files["/v/big"].size, size);
        EXPECT_TRUE(fs.files["/v/big"].allZero);
        EXPECT_EQ(progress.bytesDone.load(), size);
        // Pieces, checksum file and set file deleted as asked.
        EXPECT_EQ(fs.files.size(), 1u);
    }
}

}  // namespace
}  // namespace cleavix

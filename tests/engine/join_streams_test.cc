// Joins that do not simply write a file beside the pieces: into standard
// output, from pieces spread over several media, and joins interrupted by
// the user.

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "common/path_helpers.h"
#include "engine/messages.h"
#include "engine/part_set.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

// Standard output as a test sees it: everything written, kept in memory.
class StringSink : public WritableFile {
  public:
    std::string bytes;
    bool closed = false;
    IoStatus Write(const char* data, std::int64_t size) override {
        bytes.append(data, static_cast<std::size_t>(size));
        return {};
    }
    IoStatus Flush() override { return {}; }
    IoStatus Sync() override { return {}; }
    IoStatus Close() override {
        closed = true;
        return {};
    }
};

class JoinStreamTest : public JoinTest {
  public:
    StringSink sink;
    int JoinToSink(const JobRequest& job) {
        EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
        ctx.joinedSink = &sink;
        return Told(RunJoin(ctx));
    }
    // A set split here, plain or with `key`, and its checksum file.
    void SplitHere(const std::string& key = {}) {
        // No batch in place of the set file, whatever the join answers.
        notices.onShow = nullptr;
        notices.defaultAnswer = false;
        WriteBytes(dir / "src.bin", kJoinData);
        JobRequest split = SplitJob("src.bin", 1000);
        if (!key.empty()) {
            split.noPassword = false;
            split.keyText = key;
        }
        ASSERT_EQ(Split(split), 0);
        ASSERT_TRUE(real.Delete(dir / "src.bin").ok());
        notices.Clear();
    }
};

TEST_F(JoinStreamTest, PlainAndEncryptedSetsGoOutWholeAndNothingIsAskedOrLeft) {
    for (const std::string key : {"", "secret"}) {
        SplitHere(key);
        sink.bytes.clear();
        ASSERT_EQ(JoinToSink(JoinJob(key)), 0) << key;
        EXPECT_EQ(sink.bytes, kJoinData) << key;
        EXPECT_FALSE(sink.closed);  // its owner closes it
        EXPECT_EQ(notices.Texts(), (Names{kMsgJoinStart, kMsgJoinDone}));
        EXPECT_EQ(dir.Names(), (Names{"data1", "data2", "data3", "info.set", "info.sha256"}));
        for (const char* name : {"data1", "data2", "data3", "info.set", "info.sha256"})
            ASSERT_TRUE(real.Delete(dir / name).ok());
    }
}

// The damaged piece's bytes may be out already, but nothing of the piece
// after it: the stream ends in failure there, for a plain and an encrypted
// set, whichever piece it is.
TEST_F(JoinStreamTest, ADamagedPieceStopsTheStreamAtItsEndWithItsName) {
    for (const std::string key : {"", "secret"}) {
        for (int damaged = 1; damaged <= 3; ++damaged) {
            SplitHere(key);
            const std::string name = "data" + std::to_string(damaged);
            std::string bytes = ReadBytes(dir / name);
            bytes[10] ^= 1;
            WriteBytes(dir / name, bytes);
            sink.bytes.clear();
            EXPECT_EQ(JoinToSink(JoinJob(key)), 1) << name << key;
            const auto end = static_cast<std::size_t>(std::min(damaged * 1000, 2500));
            EXPECT_EQ(sink.bytes.size(), end) << name << key;
            const std::size_t before = end - (damaged == 3 ? 500 : 1000);
            EXPECT_EQ(sink.bytes.substr(0, before), kJoinData.substr(0, before)) << name << key;
            EXPECT_EQ(Errors(), Names{DamagedPieceMessage(name)}) << key;
            EXPECT_EQ(dir.Names(), (Names{"data1", "data2", "data3", "info.set", "info.sha256"}));
            for (const std::string& left : dir.Names()) ASSERT_TRUE(real.Delete(dir / left).ok());
            notices.Clear();
        }
    }
}

// A piece whose bytes read back differently each time it is opened (a
// medium whose cache was dropped): what goes out must be what was hashed.
class RereadingFileSystem : public PosixFileSystem {
  public:
    OpenResult<ReadableFile> OpenExisting(const std::string& path) override {
        OpenResult<ReadableFile> opened = PosixFileSystem::OpenExisting(path);
        if (!opened.ok() || BaseName(path) != "data2" || opens_++ == 0) return opened;
        opened.file = std::make_unique<Flipped>(std::move(opened.file));
        return opened;
    }

  private:
    class Flipped : public ReadableFile {
      public:
        explicit Flipped(std::unique_ptr<ReadableFile> inner) : inner_(std::move(inner)) {}
        ReadResult Read(char* data, std::int64_t size) override {
            const ReadResult read = inner_->Read(data, size);
            for (std::int64_t i = 0; i < read.count; ++i) data[i] = static_cast<char>(~data[i]);
            return read;
        }
        IoStatus Close() override { return inner_->Close(); }

      private:
        std::unique_ptr<ReadableFile> inner_;
    };
    std::atomic<int> opens_ = 0;
};

TEST_F(JoinStreamTest, WhatGoesOutIsWhatWasHashed) {
    for (const std::string key : {"", "pass"}) {
        SCOPED_TRACE(key);
        SplitHere(key);
        layer = std::make_unique<RereadingFileSystem>();
        sink.bytes.clear();
        ASSERT_EQ(JoinToSink(JoinJob(key)), 0);
        EXPECT_EQ(sink.bytes, kJoinData);
        layer.reset();
        for (const std::string& left : dir.Names()) ASSERT_TRUE(real.Delete(dir / left).ok());
        notices.Clear();
    }
}

// Each medium in turn holds one piece; the last holds the set file too.
class JoinFromMediaTest : public JoinStreamTest {
  public:
    TempFolder stock;  // the media not in the drive
    TempFolder out;
    void PutAway(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            ASSERT_TRUE(real.Rename(dir / name, stock / name).ok());
    }
    // The medium that holds `name` goes in: what was in the drive comes out.
    void Insert(const std::string& name) {
        for (const std::string& there : dir.Names())
            if (there.rfind("data", 0) == 0) {
                ASSERT_TRUE(real.Rename(dir / there, stock / there).ok());
            }
        ASSERT_TRUE(real.Rename(stock / name, dir / name).ok()) << name;
    }
    JobRequest MediaJob() {
        JobRequest job = JoinJob();
        job.outputDir = out.path();
        job.piecesOnMedia = true;
        return job;
    }
};

TEST_F(JoinFromMediaTest, AsksForEachPieceNotInTheDriveWithOrWithoutTheChecksumFile) {
    for (const bool sums : {true, false}) {
        SplitHere();
        if (!sums) {
            ASSERT_TRUE(real.Delete(dir / "info.sha256").ok());
        }
        PutAway({"data1", "data2"});
        std::vector<std::string> asked;
        notices.onShow = [&](const RecordedNotice& n) {
            if (n.text.rfind(kMsgPieceNotInDrive, 0) != 0) return;
            // The piece's name is the prompt's second line.
            const std::size_t from = n.text.find('\n') + 1;
            const std::string name = n.text.substr(from, n.text.find('\n', from) - from);
            asked.push_back(name);
            Insert(name);
        };
        ASSERT_EQ(Join(MediaJob()), 0) << sums;
        EXPECT_EQ(ReadBytes(out / "src.bin"), kJoinData);
        EXPECT_EQ(asked, (Names{"data1", "data2", "data3"}));
        // Nothing is deleted from media that went out of the drive.
        EXPECT_EQ(stock.Names().size() + dir.Names().size(), sums ? 5u : 4u);
        ASSERT_TRUE(real.Delete(out / "src.bin").ok());
        for (const std::string& name : stock.Names()) ASSERT_TRUE(real.Delete(stock / name).ok());
        for (const std::string& name : dir.Names()) ASSERT_TRUE(real.Delete(dir / name).ok());
        notices.Clear();
    }
}

TEST_F(JoinFromMediaTest, NoAnswerStopsAndRemovesThePartOfTheFile) {
    SplitHere();
    PutAway({"data2"});
    notices.mediumAnswer = false;
    EXPECT_EQ(Join(MediaJob()), 1);
    EXPECT_EQ(Errors(), Names{kMsgCannotOpen});
    EXPECT_TRUE(out.Names().empty());
    EXPECT_EQ(stock.Names(), Names{"data2"});
}

TEST_F(JoinFromMediaTest, APieceOfAnotherSizeOnTheMediumFails) {
    SplitHere();
    PutAway({"data2"});
    WriteBytes(stock / "data2", "short");
    notices.onShow = [&](const RecordedNotice& n) {
        if (n.text.rfind(kMsgPieceNotInDrive, 0) == 0) Insert("data2");
    };
    EXPECT_EQ(Join(MediaJob()), 1);
    EXPECT_EQ(Errors(), Names{DamagedPieceMessage("data2")});
}

// From media into a stream, as from one folder: the damaged piece may be
// out, but nothing of the piece after it, which is on the next medium.
TEST_F(JoinFromMediaTest, IntoAStreamNothingFollowsADamagedPiece) {
    SplitHere();
    std::string bytes = ReadBytes(dir / "data2");
    bytes[10] ^= 1;
    WriteBytes(dir / "data2", bytes);
    PutAway({"data2", "data3"});
    notices.onShow = [&](const RecordedNotice& n) {
        if (n.text.rfind(kMsgPieceNotInDrive, 0) != 0) return;
        const std::size_t from = n.text.find('\n') + 1;
        Insert(n.text.substr(from, n.text.find('\n', from) - from));
    };
    EXPECT_EQ(JoinToSink(MediaJob()), 1);
    ASSERT_EQ(sink.bytes.size(), 2000u);
    EXPECT_TRUE(sink.bytes == kJoinData.substr(0, 1000) + bytes);
    EXPECT_EQ(Errors(), Names{DamagedPieceMessage("data2")});
}

// Interrupted while the second piece is read: the part written goes, every
// piece stays.
class InterruptingFileSystem : public PosixFileSystem {
  public:
    explicit InterruptingFileSystem(JobProgress& progress) : progress_(progress) {}
    OpenResult<ReadableFile> OpenExisting(const std::string& path) override {
        if (BaseName(path) == "data2") progress_.cancelled = true;
        return PosixFileSystem::OpenExisting(path);
    }

  private:
    JobProgress& progress_;
};

TEST_F(JoinStreamTest, AnInterruptedJoinRemovesItsPartialFileAndKeepsEveryPiece) {
    for (const bool sums : {true, false}) {
        progress.cancelled = false;
        layer.reset();
        SplitHere();
        if (!sums) {
            ASSERT_TRUE(real.Delete(dir / "info.sha256").ok());
        }
        const Names before = dir.Names();
        layer = std::make_unique<InterruptingFileSystem>(progress);
        notices.defaultAnswer = true;  // delete: never reached
        EXPECT_EQ(Join(JoinJob()), 1);
        EXPECT_EQ(dir.Names(), before);
        EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), Names{kMsgJoinInterrupted});
        EXPECT_EQ(Errors(), Names{});
        EXPECT_EQ(outcome.status.code(), StatusCode::kCancelled);
        EXPECT_EQ(StatusTexts(), Names{kMsgJoinInterrupted});
        for (const std::string& name : before) ASSERT_TRUE(real.Delete(dir / name).ok());
        notices.Clear();
    }
}

}  // namespace
}  // namespace cleavix

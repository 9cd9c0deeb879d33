// Every way a split can fail, as the user meets it: the exact notices, and
// what is left in the folder afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/messages.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/status_values.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

struct SplitFailure {
    const char* what;
    std::function<void(SplitTest&)> setUp;
    Names errors;
    // What each error notice names beside its text: the file ("DIR/" for
    // the test's folder) and the errno.
    std::vector<std::optional<FailureDetail>> details;
    Names left;              // every name in the folder afterwards
    bool sourceKept = true;  // false where the row itself rewrites the source
};

// The real file layer, except that the source is changed by `change` (as
// another program would) right after its first block has been read.
class ChangingSource : public PosixFileSystem {
  public:
    explicit ChangingSource(std::function<void(const std::string&)> change)
        : change_(std::move(change)) {}

    OpenResult<ReadableFile> OpenExisting(const std::string& path) override {
        OpenResult<ReadableFile> opened = PosixFileSystem::OpenExisting(path);
        if (opened.ok())
            opened.file = std::make_unique<Reader>(std::move(opened.file), path, change_);
        return opened;
    }

  private:
    class Reader : public ReadableFile {
      public:
        Reader(std::unique_ptr<ReadableFile> inner, std::string path,
               std::function<void(const std::string&)> change)
            : inner_(std::move(inner)), path_(std::move(path)), change_(std::move(change)) {}
        ReadResult Read(char* data, std::int64_t size) override {
            const ReadResult read = inner_->Read(data, size);
            if (change_ && read.count > 0) std::exchange(change_, nullptr)(path_);
            return read;
        }
        IoStatus Close() override { return inner_->Close(); }

      private:
        std::unique_ptr<ReadableFile> inner_;
        std::string path_;
        std::function<void(const std::string&)> change_;
    };
    std::function<void(const std::string&)> change_;
};

std::function<void(SplitTest&)> ChangeSource(std::function<void(const std::string&)> change) {
    return [change](SplitTest& t) { t.layer = std::make_unique<ChangingSource>(change); };
}

void PrintTo(const SplitFailure& c, std::ostream* os) {
    *os << c.what;
}

class SplitFailureTest : public SplitTest, public ::testing::WithParamInterface<SplitFailure> {};

TEST_P(SplitFailureTest, FailsWithItsNoticeAndLeavesWhatWasThere) {
    const SplitFailure& c = GetParam();
    JobRequest job = Prepared();
    c.setUp(*this);
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(ErrorDetails(), c.details);
    // The same failure as a value, for whoever reads the outcome.
    const Status& status = outcome.status;
    EXPECT_EQ(status.code(), StatusCode::kFailed);
    EXPECT_EQ(status.message(), c.errors.front());
    EXPECT_EQ(StatusErrorTexts(status), c.errors);
    EXPECT_EQ(StatusErrorDetails(status, dir.path()), c.details);
    EXPECT_EQ(dir.Names(), c.left);
    if (c.sourceKept && FileExists(dir / "src.bin")) {
        EXPECT_EQ(ReadBytes(dir / "src.bin"), PatternBytes(2500)) << "the source is never touched";
    }
}

const Names kAllPieces = {"data1", "data2", "data3", "src.bin"};
const Names kAllPiecesAndChecksums = {"data1", "data2", "data3", "info.sha256", "src.bin"};

INSTANTIATE_TEST_SUITE_P(
    Rows, SplitFailureTest,
    ::testing::Values(
        SplitFailure{"source missing",
                     [](SplitTest& t) { std::remove((t.dir / "src.bin").c_str()); },
                     {kMsgCannotOpen},
                     {FailureDetail{"DIR/src.bin", ENOENT}},
                     {}},
        SplitFailure{"source cannot be opened",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kOpen, "src.bin"});
                     },
                     {kMsgCannotOpen},
                     {FailureDetail{"DIR/src.bin", EIO}},
                     {"src.bin"}},
        SplitFailure{"later piece cannot be created",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kCreate, "data2", 1, 0, ENOSPC});
                     },
                     {kMsgCannotCreate},
                     {FailureDetail{"data2", ENOSPC}},
                     {"data1", "src.bin"}},
        SplitFailure{"write fails",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kWrite, "data2", 1, 300});
                     },
                     {kMsgWriteError},
                     {FailureDetail{"data2", EIO}},
                     {"data1", "data2", "src.bin"}},
        SplitFailure{"write fails and so does the close",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kWrite, "data2", 1, 300});
                         t.files.Add({FaultOp::kClose, "data2"});
                     },
                     {kMsgWriteError, kMsgCannotClose},
                     {FailureDetail{"data2", EIO}, FailureDetail{"data2", EIO}},
                     {"data1", "data2", "src.bin"}},
        SplitFailure{"deferred write error at the end of a piece",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kFlush, "data1"});
                     },
                     {kMsgWriteError},
                     {FailureDetail{"data1", EIO}},
                     {"data1", "src.bin"}},
        SplitFailure{"full piece cannot be closed",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kClose, "data1"});
                     },
                     {kMsgCannotClose},
                     {FailureDetail{"data1", EIO}},
                     {"data1", "src.bin"}},
        SplitFailure{"last piece cannot be closed",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kClose, "data3"});
                     },
                     {kMsgCannotClose},
                     {FailureDetail{"data3", EIO}},
                     kAllPieces},
        SplitFailure{"source cannot be closed",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kClose, "src.bin"});
                     },
                     {kMsgCannotClose},
                     {FailureDetail{"DIR/src.bin", EIO}},
                     kAllPieces},
        SplitFailure{"source read fails",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kRead, "src.bin", 1, 1200});
                     },
                     {kMsgReadError},
                     {FailureDetail{"DIR/src.bin", EIO}},
                     {"data1", "data2", "src.bin"}},
        // Whatever the split would create is looked for before the first piece.
        SplitFailure{"set file exists",
                     [](SplitTest& t) { WriteBytes(t.dir / "info.set", "keep"); },
                     {kMsgCannotCreate},
                     {FailureDetail{"info.set", EEXIST}},
                     {"info.set", "src.bin"}},
        SplitFailure{"checksum file exists",
                     [](SplitTest& t) { WriteBytes(t.dir / "info.sha256", "keep"); },
                     {kMsgCannotCreate},
                     {FailureDetail{"info.sha256", EEXIST}},
                     {"info.sha256", "src.bin"}},
        SplitFailure{"batch file exists where the batch may be asked for",
                     [](SplitTest& t) {
                         t.settings.compressAlways = Switch::kOff;
                         WriteBytes(t.dir / "auto.bat", "keep");
                     },
                     {kMsgCannotCreate},
                     {FailureDetail{"auto.bat", EEXIST}},
                     {"auto.bat", "src.bin"}},
        SplitFailure{"a later piece exists",
                     [](SplitTest& t) { WriteBytes(t.dir / "data3", "keep"); },
                     {kMsgCannotCreate},
                     {FailureDetail{"data3", EEXIST}},
                     {"data3", "src.bin"}},
        SplitFailure{"a dangling link under a later piece's name",
                     [](SplitTest& t) { ASSERT_EQ(symlink("gone", (t.dir / "data2").c_str()), 0); },
                     {kMsgCannotCreate},
                     {FailureDetail{"data2", EEXIST}},
                     {"data2", "src.bin"}},
        SplitFailure{"checksum file cannot be created",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kCreate, "info.sha256", 1, 0, ENOSPC});
                     },
                     {kMsgCannotCreate},
                     {FailureDetail{"info.sha256", ENOSPC}},
                     kAllPieces},
        SplitFailure{"checksum file write fails",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kWrite, "info.sha256", 1, 40});
                     },
                     {kMsgWriteError},
                     {FailureDetail{"info.sha256", EIO}},
                     kAllPieces},
        SplitFailure{"checksum file cannot be closed",
                     [](SplitTest& t) {
                         t.files.Arm({FaultOp::kClose, "info.sha256"});
                     },
                     {kMsgCannotClose},
                     {FailureDetail{"info.sha256", EIO}},
                     kAllPieces},
        // Pieces of a source that changed hold parts of neither version.
        SplitFailure{"source grows while it is read",
                     ChangeSource([](const std::string& path) {
                         std::FILE* f = std::fopen(path.c_str(), "ab");
                         std::fputs("more", f);
                         std::fclose(f);
                     }),
                     {kMsgReadError},
                     {std::nullopt},
                     kAllPieces,
                     false},
        SplitFailure{"source shrinks while it is read",
                     ChangeSource([](const std::string& path) {
                         ASSERT_EQ(truncate(path.c_str(), 2000), 0);
                     }),
                     {kMsgReadError},
                     {std::nullopt},
                     kAllPieces,
                     false},
        SplitFailure{"source is rewritten in place while it is read",
                     ChangeSource([](const std::string& path) {
                         const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 1}};
                         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
                     }),
                     {kMsgReadError},
                     {std::nullopt},
                     kAllPieces},
        // Cut short after "src.bin no 1", it would read back as a set.
        SplitFailure{"set file write fails",
                     [](SplitTest& t) { t.files.Arm({FaultOp::kWrite, "info.set", 1, 12}); },
                     {kMsgWriteError},
                     {FailureDetail{"info.set", EIO}},
                     kAllPiecesAndChecksums},
        SplitFailure{"set file write fails at its flush",
                     [](SplitTest& t) { t.files.Arm({FaultOp::kFlush, "info.set"}); },
                     {kMsgWriteError},
                     {FailureDetail{"info.set", EIO}},
                     kAllPiecesAndChecksums},
        SplitFailure{"set file cannot be closed",
                     [](SplitTest& t) { t.files.Arm({FaultOp::kClose, "info.set"}); },
                     {kMsgCannotClose},
                     {FailureDetail{"info.set", EIO}},
                     kAllPiecesAndChecksums}),
    [](const ::testing::TestParamInfo<SplitFailure>& info) { return RowName(info.param.what); });

// A split the user stops once its first piece exists takes away what it
// made and says so; a file it cannot take away is named instead, and the
// split does not claim that everything went.
TEST_F(SplitTest, AnInterruptionRemovesWhatWasMadeOrNamesWhatStays) {
    struct Row {
        const char* what;
        std::optional<Fault> fault;
        StatusCode code;
        Names shown;  // every failure and stop notice, in order
        Names left;
    };
    for (const Row& r : {Row{"everything goes",
                             std::nullopt,
                             StatusCode::kCancelled,
                             {kMsgSplitInterrupted},
                             {"src.bin"}},
                         Row{"the first piece stays",
                             Fault{FaultOp::kDelete, "data1"},
                             StatusCode::kFailed,
                             {kMsgCannotDelete},
                             {"data1", "src.bin"}}}) {
        SCOPED_TRACE(r.what);
        JobRequest job = Prepared();
        if (r.fault) files.Arm(*r.fault);
        notices.Clear();
        progress.cancelled = false;
        notices.onShow = [this](const RecordedNotice& n) {
            if (n.text == kMsgSplitStart) progress.cancelled = true;
        };
        EXPECT_EQ(Split(job), 1);
        Names shown;
        for (const RecordedNotice& n : notices.notices()) {
            if (n.kind != NoticeKind::kGuide && !n.question) shown.push_back(n.text);
        }
        EXPECT_EQ(shown, r.shown);
        EXPECT_EQ(outcome.status.code(), r.code);
        EXPECT_EQ(outcome.status.message(), r.shown.front());
        EXPECT_EQ(dir.Names(), r.left);
        std::remove((dir / "data1").c_str());
    }
}

// A pipe's data, 2500 bytes, whose read fails with EIO once `failAfter`
// bytes have come (never when negative).
class PipeData : public ReadableFile {
  public:
    explicit PipeData(std::int64_t failAfter) : failAfter_(failAfter) {}
    ReadResult Read(char* data, std::int64_t size) override {
        if (failAfter_ >= 0 && at_ >= failAfter_) return {0, EIO};
        std::int64_t end = static_cast<std::int64_t>(bytes_.size());
        if (failAfter_ >= 0) end = std::min(end, failAfter_);
        const std::int64_t n = std::min(size, end - at_);
        std::copy_n(bytes_.data() + at_, n, data);
        at_ += n;
        return {n, 0};
    }
    IoStatus Close() override { return {}; }

  private:
    std::string bytes_ = PatternBytes(2500);
    std::int64_t failAfter_;
    std::int64_t at_ = 0;
};

struct PipeFailure {
    const char* what;
    std::int64_t failAfter;            // bytes the pipe gives before its read fails
    std::optional<Fault> fault;        // or a fault of the pieces' folder
    const char* error;                 // the notice
    std::int64_t blockSize = 1 << 20;  // small: pieces hashed from their files
    bool withChecksum = true;
};

class PipeSplitFailureTest : public SplitTest, public ::testing::WithParamInterface<PipeFailure> {
  protected:
    int SplitPipe(PipeData& data, bool withChecksum) {
        JobRequest job = SplitJob("piped.bin", 1000);
        job.files.clear();
        job.writeChecksum = withChecksum;
        EngineContext ctx{job, settings, notices, progress, files, fallbackKey, blockSize, {}};
        ctx.sourceStream = &data;
        return Told(RunSplit(ctx));
    }
};

// A pipe cannot be read again, so its pieces could never be completed;
// left behind, the first of them (empty when the pipe failed at once)
// would stop the same command from running again.
TEST_P(PipeSplitFailureTest, LeavesNothingAndTheSameSplitRunsAgain) {
    const PipeFailure& c = GetParam();
    WriteBytes(dir / "mine", "the user's");
    blockSize = c.blockSize;
    if (c.fault) files.Arm(*c.fault);
    PipeData failing(c.failAfter);
    EXPECT_EQ(SplitPipe(failing, c.withChecksum), 1);
    EXPECT_EQ(Errors(), Names{c.error});
    EXPECT_EQ(outcome.status.code(), StatusCode::kFailed);
    EXPECT_EQ(StatusErrorTexts(outcome.status), Names{c.error});
    EXPECT_EQ(dir.Names(), Names{"mine"});

    notices.Clear();
    PipeData whole(-1);
    ASSERT_EQ(SplitPipe(whole, c.withChecksum), 0) << ::testing::PrintToString(Errors());
    Names expected{"data1", "data2", "data3", "info.set", "mine"};
    if (c.withChecksum) expected.push_back("info.sha256");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PipeSplitFailureTest,
    ::testing::Values(
        PipeFailure{"the first read fails", 0, std::nullopt, kMsgReadError},
        PipeFailure{"the first read fails, without checksum file", 0, std::nullopt, kMsgReadError,
                    1 << 20, false},
        PipeFailure{"a read fails in the third piece", 2200, std::nullopt, kMsgReadError},
        PipeFailure{"a read fails, pieces hashed from their files", 2200, std::nullopt,
                    kMsgReadError, 100},
        PipeFailure{"the second piece's write fails", -1, Fault{FaultOp::kWrite, "data2", 1, 300},
                    kMsgWriteError},
        PipeFailure{"the checksum file cannot be created", -1,
                    Fault{FaultOp::kCreate, "info.sha256", 1, 0, ENOSPC}, kMsgCannotCreate},
        PipeFailure{"the set file cannot be closed", -1, Fault{FaultOp::kClose, "info.set"},
                    kMsgCannotClose}),
    [](const ::testing::TestParamInfo<PipeFailure>& info) { return RowName(info.param.what); });

}  // namespace
}  // namespace cleavix

namespace cleavix {
namespace {

// A file under one of its set's own names, split into another folder,
// could never be joined back: the join would write over a file of the set,
// and its deletion would take the result. Refused before anything exists.
TEST_F(SplitTest, AFileNamedAsOneOfItsSetsFilesIsRefused) {
    struct Row {
        const char* name;
        std::int64_t volumes;
        bool numbered;
    };
    for (const Row& r : {Row{"info.vol00+01.par2", 1, true}, Row{"info.par2", 1, true},
                         Row{"info.sha256", 0, true}, Row{"info.set", 0, true},
                         Row{"data2", 0, true}, Row{"tmigi", 0, false}}) {
        SCOPED_TRACE(r.name);
        TempFolder out;
        WriteBytes(dir / r.name, PatternBytes(2500));
        JobRequest job = SplitJob(r.name, 1000);
        job.outputDir = out.path();
        job.recovery.value = r.volumes;
        if (!r.numbered) {
            job.numberedNames = false;
            job.nameSeed = "piece";
        }
        notices.Clear();
        EXPECT_EQ(Split(job), 1);
        EXPECT_EQ(ErrorDetails(),
                  (std::vector<std::optional<FailureDetail>>{FailureDetail{r.name, EEXIST}}));
        EXPECT_EQ(out.Names(), std::vector<std::string>{});
        std::remove((dir / r.name).c_str());
    }
}

}  // namespace
}  // namespace cleavix

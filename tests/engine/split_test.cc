// The split as the user meets it: every failure with its exact notice and
// what is left behind, the floppy prompt, the name plan, the set file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "common/path_helpers.h"
#include "common/translation.h"
#include "engine/checksum_file.h"
#include "engine/messages.h"
#include "engine/password_check.h"
#include "engine/piece_names.h"
#include "engine/set_file.h"
#include "engine/sha256.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shell_command.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

TEST_F(SplitTest, ExistingFirstPieceFailsBeforeTheStartNotice) {
    JobRequest job = Prepared();
    WriteBytes(dir / "data1", "mine");
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(notices.Texts(), Names{kMsgCannotCreate});
    EXPECT_EQ(ReadBytes(dir / "data1"), "mine");
    EXPECT_EQ(dir.Names(), (Names{"data1", "src.bin"}));
}

TEST_F(SplitTest, ErrorNoticesOffStillFail) {
    JobRequest job = Prepared();
    settings.errorNotices = Switch::kOff;
    settings.guideNotices = Switch::kOff;
    files.Arm({FaultOp::kCreate, "data2"});
    EXPECT_EQ(Split(job), 1);
    EXPECT_TRUE(notices.notices().empty());
}

TEST_F(SplitTest, SetTextAndEncodedNames) {
    WriteBytes(dir / "report 2000.doc", PatternBytes(2500));
    JobRequest job = SplitJob("report 2000.doc", 1000);
    ASSERT_EQ(Split(job), 0);
    EXPECT_EQ(ReadBytes(dir / "info.set"), "report_2000.doc no 1 1 0");
    EXPECT_EQ(outcome.pieces, 3);
    EXPECT_EQ(outcome.bytes, 2500);
    EXPECT_EQ(notices.Texts(), (Names{kMsgSplitStart, kMsgAskBatchAfterArchive, kMsgSplitDone}));

    TempFolder other;
    WriteBytes(other / "data_lha.lzh", PatternBytes(10));
    JobRequest scrambled = SplitJob("data_lha.lzh", 1000);
    scrambled.workDir = other.path();
    scrambled.noPassword = false;
    scrambled.keyText = "k";
    scrambled.numberedNames = false;
    scrambled.nameSeed = "abc";
    ASSERT_EQ(Split(scrambled), 0);
    EXPECT_EQ(ReadBytes(other / "info.set"), "data_lha.lzh abc 0 0 1");
    EXPECT_EQ(other.Names(), (Names{"abc", "data_lha.lzh", "info.set", "info.sha256"}));
}

TEST_F(SplitTest, BatchOnYesWithTheQuestionOfTheSettings) {
    struct Case {
        Switch compress;
        Names asked;
    };
    for (const Case& c :
         {Case{Switch::kOff, {kMsgAskBatch}}, Case{Switch::kOn, {kMsgAskBatchAfterArchive}},
          Case{Switch::kUnstated, {}}}) {
        TempFolder folder;
        WriteBytes(folder / "my file.bin", PatternBytes(3000));
        JobRequest job = SplitJob("my file.bin", 1000);
        job.workDir = folder.path();
        settings.compressAlways = c.compress;
        notices.Clear();
        notices.answers = {true};
        ASSERT_EQ(Split(job), 0);
        Names questions;
        for (const RecordedNotice& n : notices.notices()) {
            if (n.question) questions.push_back(n.text);
        }
        EXPECT_EQ(questions, c.asked);
        if (c.asked.empty()) {
            EXPECT_EQ(ReadBytes(folder / "info.set"), "my_file.bin no 1 1 0");
        } else {
            // An exact multiple of the piece size: the empty fourth piece too.
            EXPECT_EQ(ReadBytes(folder / "auto.bat"),
                      "copy /b data1+data2+data3+data4 my_file.bin");
            EXPECT_FALSE(FileExists(folder / "info.set"));
        }
    }
}

TEST_F(SplitTest, NoQuestionForEncryptedOrUnquotableNames) {
    JobRequest job = Prepared();
    job.noPassword = false;
    job.keyText = "k";
    notices.defaultAnswer = true;
    ASSERT_EQ(Split(job), 0);
    EXPECT_TRUE(FileExists(dir / "info.set"));

    TempFolder other;
    WriteBytes(other / "say\"hi\"", "x");
    JobRequest quoted = SplitJob("say\"hi\"", 1000);
    quoted.workDir = other.path();
    notices.Clear();
    ASSERT_EQ(Split(quoted), 0);
    EXPECT_EQ(notices.Texts(), (Names{kMsgSplitStart, kMsgSplitDone}));
    EXPECT_EQ(ReadBytes(other / "info.set"), "say\"hi\" no 1 1 1");
}

TEST_F(SplitTest, EmptySourceAndZeroPieceSizeGiveOneEmptyPiece) {
    for (const auto& [size, pieceSize] : {std::pair<int, int>{0, 1000}, {700, 0}}) {
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(size));
        JobRequest job = SplitJob("f", pieceSize);
        job.workDir = folder.path();
        ASSERT_EQ(Split(job), 0);
        EXPECT_EQ(folder.Names(), (Names{"data1", "f", "info.set", "info.sha256"}));
        EXPECT_EQ(ReadBytes(folder / "data1"), "");
        EXPECT_EQ(progress.bytesDone.load(), 0);
    }
}

TEST_F(SplitTest, SameKeyGivesSamePieces) {
    JobRequest first = Prepared();
    first.noPassword = false;
    first.keyText = "secret";
    JobRequest second = first;
    ASSERT_EQ(Split(first), 0);
    const std::string piece = ReadBytes(dir / "data2");
    for (const char* name : {"data1", "data2", "data3", "info.set", "info.sha256"})
        std::remove((dir / name).c_str());
    ASSERT_EQ(Split(second), 0);
    EXPECT_EQ(ReadBytes(dir / "data2"), piece);
}

// A scrambled plan that runs out of names fails before any piece exists,
// saying how many pieces the seed allows and the smallest piece size (KB,
// rounded up) that fits; no size fits a seed that gives no name at all.
TEST_F(SplitTest, ScrambledNamesMustLastForEveryPiece) {
    struct Case {
        std::string seed;
        std::int64_t size;
        int result;
        std::int64_t allowed = 0;  // -1: refused by the file system, not the names
        std::int64_t smallestKB = 0;
    };
    for (const Case& c :
         {Case{"#x", 3500, 1, 3, 2}, Case{"#x", 2500, 0}, Case{"data", 29000, 1, 29, 2},
          Case{"data", 28999, 0}, Case{"data", 2900000, 1, 29, 101}, Case{"a/b", 10, 1, 0, 0},
          Case{"", 10, 1, 0, 0}, Case{"..", 10, 1, 0, 0}, Case{std::string(300, 'a'), 10, 1, -1}}) {
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(c.size));
        JobRequest job = SplitJob("f", 1000);
        job.workDir = folder.path();
        job.numberedNames = false;
        job.nameSeed = c.seed;
        notices.Clear();
        EXPECT_EQ(Split(job), c.result) << c.seed << " " << c.size;
        if (c.result == 1) {
            // A name too long for the file system fails as it is created.
            std::string said = kMsgCannotCreate;
            if (c.allowed >= 0) said += "\n" + FillNumbers(kMsgScrambledLimitPattern, {c.allowed});
            if (c.smallestKB > 0)
                said += "\n" + FillNumbers(kMsgScrambledPieceSizePattern, {c.smallestKB});
            EXPECT_EQ(notices.Texts(), Names{said}) << c.seed << " " << c.size;
            EXPECT_EQ(folder.Names(), Names{"f"}) << c.seed;
        } else {
            EXPECT_EQ(static_cast<std::int64_t>(folder.Names().size()), c.size / 1000 + 4);
        }
    }
}

TEST_F(SplitTest, FloppyPromptAfterEveryFullPiece) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    TempFolder shelf;  // where the user puts each full disk's pieces
    int prompts = 0;
    notices.onShow = [&](const RecordedNotice& n) {
        if (n.kind != NoticeKind::kAlways) return;
        ++prompts;
        // The full piece is complete on the disk; the next is not made yet.
        const std::string full = NumberedName(prompts);
        EXPECT_EQ(ReadBytes(floppy + full).size(), 1000u);
        EXPECT_FALSE(FileExists(floppy + NumberedName(prompts + 1)));
        std::rename((floppy + full).c_str(), (shelf / full).c_str());
    };
    settings.guideNotices = Switch::kOff;
    JobRequest job = Prepared(2000);
    job.destination = Destination::kFloppyRoot;
    ASSERT_EQ(Split(job), 0);
    EXPECT_EQ(prompts, 2);  // the empty third piece gets its own disk too
    EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), (Names{kMsgNextFloppy, kMsgNextFloppy}));
    EXPECT_EQ(shelf.Names(), (Names{"data1", "data2"}));
    Names onLastDisk;
    ASSERT_TRUE(real.ListFolder(floppy, &onLastDisk).ok());
    std::sort(onLastDisk.begin(), onLastDisk.end());
    EXPECT_EQ(onLastDisk, (Names{"data3", "info.set", "info.sha256"}));
}

TEST_F(SplitTest, FloppyPieceIsSyncedBeforeThePrompt) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    files.Arm({FaultOp::kSync, "data1"});
    JobRequest job = Prepared();
    job.destination = Destination::kFloppyRoot;
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(Errors(), Names{kMsgWriteError});
    EXPECT_TRUE(notices.TextsOf(NoticeKind::kAlways).empty());
}

TEST_F(SplitTest, FloppyFolderIsSyncedBeforeThePrompt) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    files.Arm({FaultOp::kSyncFolder, floppy});
    JobRequest job = Prepared();
    job.destination = Destination::kFloppyRoot;
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(Errors(), Names{kMsgWriteError});
    EXPECT_TRUE(notices.TextsOf(NoticeKind::kAlways).empty());
}

// The settings hold the root as an older or hand-edited file gave it.
TEST_F(SplitTest, FloppyRootWithoutSlashOrEmptyIsTakenAsAFolder) {
    ASSERT_TRUE(real.MakeFolder(dir / "my stick").ok());
    settings.floppyRoot = dir / "my stick";
    settings.guideNotices = Switch::kOff;
    JobRequest job = Prepared(1500);
    job.destination = Destination::kFloppyRoot;
    ASSERT_EQ(Split(job), 0) << testing::PrintToString(Errors());
    EXPECT_EQ(ReadBytes(dir / "my stick/data2"), PatternBytes(1500).substr(1000));
    EXPECT_TRUE(FileExists(dir / "my stick/info.set"));

    // An empty root is the default one: the first piece is made there.
    settings.floppyRoot = "";
    files.Arm({FaultOp::kCreate, std::string(kDefaultFloppyRoot) + "data1"});
    EXPECT_EQ(Split(job), 1);
    EXPECT_TRUE(files.Fired());
}

TEST_F(SplitTest, FallbackKeyForAnEmptyPassword) {
    JobRequest job = Prepared();
    job.noPassword = false;
    job.keyText = "";
    ASSERT_EQ(Split(job), 0);
    // The same pieces as with the fallback key typed as the password.
    TempFolder typed;
    WriteBytes(typed / "src.bin", PatternBytes(2500));
    JobRequest withKey = SplitJob("src.bin", 1000);
    withKey.workDir = typed.path();
    withKey.noPassword = false;
    withKey.keyText = kTestFallbackKey;
    ASSERT_EQ(Split(withKey), 0);
    EXPECT_EQ(ReadBytes(typed / "data2"), ReadBytes(dir / "data2"));

    // The settings key in force, but empty: the fallback key still.
    TempFolder other;
    WriteBytes(other / "src.bin", PatternBytes(2500));
    JobRequest again = SplitJob("src.bin", 1000);
    again.workDir = other.path();
    again.noPassword = false;
    again.keyText = "typed";
    settings.keyEnabled = Switch::kOn;
    settings.settingsKey = "";
    ASSERT_EQ(Split(again), 0);
    EXPECT_EQ(ReadBytes(other / "data2"), ReadBytes(dir / "data2"));
}

TEST_F(SplitTest, MissingFallbackKeyFailsOnlyWhenNeeded) {
    fallbackKey = {"", "/opt/cleavix/cleavix.conf: No such file or directory"};
    JobRequest job = Prepared();
    job.noPassword = false;
    job.keyText = "";
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(Errors(), Names{std::string(kMsgNoFallbackKey) + "\n" + fallbackKey.problem});
    EXPECT_EQ(outcome.status.message(), Errors().front());
    EXPECT_EQ(dir.Names(), Names{"src.bin"});

    job = SplitJob("src.bin", 1000);
    job.noPassword = false;
    job.keyText = "given";
    EXPECT_EQ(Split(job), 0);
}

// A full disk for real: the second piece is "created" on /dev/full.
class DeviceFullFileSystem : public FaultyFileSystem {
  public:
    using FaultyFileSystem::FaultyFileSystem;
    OpenResult<WritableFile> CreateNew(const std::string& path, unsigned mode) override {
        if (BaseName(path) != "data2") return FaultyFileSystem::CreateNew(path, mode);
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (fd < 0) return {nullptr, errno};
        return {AdoptWritableDescriptor(fd, 4096), 0};
    }
};

TEST_F(SplitTest, RealDiskFullIsAWriteError) {
    if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    DeviceFullFileSystem full(real);
    JobRequest job = Prepared();
    EngineContext ctx{job, settings, notices, progress, full, fallbackKey, blockSize, {}};
    EXPECT_EQ(Told(RunSplit(ctx)), 1);
    EXPECT_EQ(Errors(), Names{kMsgWriteError});
    EXPECT_EQ(dir.Names(), (Names{"data1", "src.bin"}));
}

}  // namespace
}  // namespace cleavix

namespace cleavix {
namespace {

// What the checksum file of a finished split says, read as a join reads it.
ChecksumRecord ChecksumsIn(const std::string& folder) {
    const ChecksumParse parsed = ParseChecksumText(ReadBytes(folder + kChecksumFileName));
    EXPECT_TRUE(parsed.ok()) << static_cast<int>(parsed.error) << " at line " << parsed.line;
    return parsed.record;
}

// The standard tool checks every piece of a real split, strict about the
// format, whatever the sizes and names.
TEST_F(SplitTest, GnuSha256sumChecksEverySplit) {
    struct Case {
        const char* what;
        std::int64_t size;
        std::string seed;  // empty: numbered names
    };
    for (const Case& c :
         {Case{"empty source", 0, ""}, Case{"exact multiple", 3000, ""},
          Case{"short last piece", 2500, ""}, Case{"names beyond ASCII", 2500, "テスト"},
          Case{"a space in the name", 1500, "with space"}}) {
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(c.size));
        JobRequest job = SplitJob("f", 1000);
        job.workDir = folder.path();
        job.numberedNames = c.seed.empty();
        job.nameSeed = c.seed.empty() ? "nothing" : c.seed;
        ASSERT_EQ(Split(job), 0) << c.what;
        std::string out;
        EXPECT_EQ(RunIn(folder.path(), "sha256sum -c --strict info.sha256", &out), 0)
            << c.what << "\n"
            << out;
        const ChecksumRecord sums = ChecksumsIn(folder.path());
        EXPECT_EQ(sums.joinedSize, c.size) << c.what;
        EXPECT_EQ(sums.pieceSize, 1000) << c.what;
        EXPECT_FALSE(sums.password.has_value()) << c.what;
        ASSERT_EQ(static_cast<std::int64_t>(sums.pieces.size()), c.size / 1000 + 1) << c.what;
        // A set that is an exact multiple ends with an empty piece, listed too.
        EXPECT_EQ(sums.pieces.back().digest, Sha256Of(ReadBytes(folder / sums.pieces.back().name)))
            << c.what;
        if (c.size % 1000 == 0) {
            EXPECT_EQ(sums.pieces.back().digest, Sha256Of("")) << c.what;
        }
        EXPECT_EQ(sums.pieces.front().name, c.seed.empty() ? "data1" : c.seed) << c.what;
    }
}

// Bytes handed in as a pipe is: read once, in order.
class PipedBytes : public ReadableFile {
  public:
    explicit PipedBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    ReadResult Read(char* data, std::int64_t size) override {
        const std::int64_t n = std::min(size, static_cast<std::int64_t>(bytes_.size()) - at_);
        std::copy_n(bytes_.data() + at_, n, data);
        at_ += n;
        return {n, 0};
    }
    IoStatus Close() override { return {}; }

  private:
    std::string bytes_;
    std::int64_t at_ = 0;
};

// The checksum file says whose it is and, for a file, when it last
// changed; a pipe has no such time.
TEST_F(SplitTest, ChecksumsNameTheSourceAndItsTime) {
    JobRequest job = Prepared();
    job.targetName = "src.bin";
    SetModifiedNs(dir / "src.bin", kOldTimeNs);
    ASSERT_EQ(Split(job), 0);
    const ChecksumRecord sums = ChecksumsIn(dir.path());
    EXPECT_EQ(sums.joinedName, "src.bin");
    EXPECT_EQ(sums.sourceModifiedNs, kOldTimeNs);

    TempFolder piped;
    JobRequest fromPipe = SplitJob("piped.bin", 1000);
    fromPipe.workDir = piped.path();
    fromPipe.files.clear();
    PipedBytes data(PatternBytes(2500));
    EngineContext ctx{fromPipe, settings, notices, progress, files, fallbackKey, blockSize, {}};
    ctx.sourceStream = &data;
    ASSERT_EQ(Told(RunSplit(ctx)), 0);
    const ChecksumRecord pipeSums = ChecksumsIn(piped.path());
    EXPECT_EQ(pipeSums.joinedName, "piped.bin");
    EXPECT_FALSE(pipeSums.sourceModifiedNs);
    EXPECT_EQ(pipeSums.joinedSize, 2500);
}

// An encrypted set lists the digests of the enciphered pieces and the
// password check of the key the keystream ran with, and nothing that would
// confirm a guess of the content.
TEST_F(SplitTest, EncryptedChecksumsHoldNoPlainDigest) {
    JobRequest job = Prepared(2500);
    job.noPassword = false;
    job.keyText = "";  // the fallback key is what the keystream runs with
    ASSERT_EQ(Split(job), 0);
    std::string out;
    EXPECT_EQ(RunIn(dir.path(), "sha256sum -c --strict info.sha256", &out), 0) << out;
    const ChecksumRecord sums = ChecksumsIn(dir.path());
    ASSERT_TRUE(sums.password.has_value());
    EXPECT_EQ(CheckPassword(kTestFallbackKey, *sums.password), PasswordVerdict::kMatches);
    EXPECT_EQ(CheckPassword("", *sums.password), PasswordVerdict::kDiffers);

    const std::string text = ReadBytes(dir / kChecksumFileName);
    const std::string plain = PatternBytes(2500);
    for (std::size_t at = 0; at < plain.size(); at += 1000) {
        const std::string piece = plain.substr(at, 1000);
        EXPECT_EQ(text.find(DigestHex(Sha256Of(piece))), std::string::npos) << at;
    }
    EXPECT_EQ(text.find(DigestHex(Sha256Of(plain))), std::string::npos);
    // Each split draws its own salt.
    const PasswordCheck first = *sums.password;
    for (const char* name : {"data1", "data2", "data3", "info.set", "info.sha256"})
        std::remove((dir / name).c_str());
    ASSERT_EQ(Split(job), 0);
    EXPECT_NE(ChecksumsIn(dir.path()).password->salt, first.salt);
}

TEST_F(SplitTest, WithoutChecksumOnlyThePiecesAndTheSetFile) {
    for (const bool encrypted : {false, true}) {
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(2500));
        JobRequest job = SplitJob("f", 1000);
        job.workDir = folder.path();
        job.noPassword = !encrypted;
        job.writeChecksum = false;
        ASSERT_EQ(Split(job), 0);
        EXPECT_EQ(folder.Names(), (Names{"data1", "data2", "data3", "f", "info.set"})) << encrypted;
    }
}

// The checksum file goes onto the last disk with the set file; the pieces
// of every disk together pass the standard tool's check, and each disk on
// its own passes the check of what it holds.
TEST_F(SplitTest, FloppyChecksumFileLandsOnTheLastDisk) {
    const std::string floppy = dir / "floppy/";
    ASSERT_TRUE(real.MakeFolder(floppy).ok());
    settings.floppyRoot = floppy;
    TempFolder shelf;
    int prompts = 0;
    notices.onShow = [&](const RecordedNotice& n) {
        if (n.kind != NoticeKind::kAlways) return;
        const std::string full = NumberedName(++prompts);
        EXPECT_FALSE(FileExists(floppy + kChecksumFileName));
        std::rename((floppy + full).c_str(), (shelf / full).c_str());
    };
    JobRequest job = Prepared(2500);
    job.destination = Destination::kFloppyRoot;
    job.noPassword = false;
    ASSERT_EQ(Split(job), 0);
    EXPECT_EQ(NamesIn(floppy), (Names{"data3", "info.set", "info.sha256"}));
    std::string out;
    EXPECT_EQ(RunIn(floppy, "sha256sum -c --strict --ignore-missing info.sha256", &out), 0) << out;
    for (const char* name : {"data1", "data2"})
        std::rename((shelf / name).c_str(), (floppy + name).c_str());
    EXPECT_EQ(RunIn(floppy, "sha256sum -c --strict info.sha256", &out), 0) << out;
}

// Whoever may not read the source may not read its pieces, what is written
// about them or the file joined from them; the umask still narrows the bits.
TEST_F(SplitTest, PiecesAndTheJoinedFileTakeTheSourcesPermissionBits) {
    struct Case {
        unsigned source;
        unsigned umask;
        unsigned expected;
    };
    for (const Case& c : {Case{0600, 022, 0600}, Case{0644, 077, 0600}, Case{0755, 022, 0755},
                          Case{04640, 0, 0640}}) {
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(1500));
        ASSERT_EQ(chmod((folder / "f").c_str(), c.source), 0);
        JobRequest job = SplitJob("f", 1000);
        job.workDir = folder.path();
        const mode_t before = umask(c.umask);
        const int result = Split(job);
        umask(before);
        ASSERT_EQ(result, 0);
        for (const char* name : {"data1", "data2", "info.set", "info.sha256"}) {
            struct stat st {};
            ASSERT_EQ(stat((folder / name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.expected) << name << " from " << std::oct << c.source;
        }
        // The joined file takes the first piece's bits in turn.
        ASSERT_EQ(std::rename((folder / "f").c_str(), (folder / "original").c_str()), 0);
        JobRequest join = JoinJob();
        join.workDir = folder.path();
        join.targetName = folder / "info.set";
        umask(c.umask);
        const int joined = Join(join);
        umask(before);
        ASSERT_EQ(joined, 0);
        struct stat st {};
        ASSERT_EQ(stat((folder / "f").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected) << "joined from " << std::oct << c.source;
    }
}

// The bar shows what the pieces hold: a write that fails counts nothing,
// however far the reading ran ahead.
TEST_F(SplitTest, ProgressCountsOnlyWrittenBytes) {
    JobRequest job = Prepared(2500);
    files.Arm({FaultOp::kWrite, "data2", 1, 300});
    EXPECT_EQ(Split(job), 1);
    EXPECT_EQ(progress.bytesDone.load(), 1000);
}

// Small blocks and pieces that end inside them: the digests still cover
// each piece's bytes exactly.
TEST_F(SplitTest, ChecksumsAtBlockSizesOfAFewBytes) {
    for (const std::int64_t block : {1, 3, 7, 1000, 1001}) {
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(3333, 5));
        JobRequest job = SplitJob("f", 1000);
        job.workDir = folder.path();
        job.noPassword = block % 2 == 1;
        blockSize = block;
        ASSERT_EQ(Split(job), 0) << block;
        const ChecksumRecord sums = ChecksumsIn(folder.path());
        ASSERT_EQ(sums.pieces.size(), 4u);
        for (const PieceDigest& p : sums.pieces) {
            EXPECT_EQ(p.digest, Sha256Of(ReadBytes(folder / p.name))) << block << " " << p.name;
        }
    }
}

// A scrambled sequence that starts at the name of a set file is refused
// before the first piece, like one that runs out of names. One that would
// reach it later holds a '*' before the '.', which no set can carry.
TEST_F(SplitTest, ScrambledNamesMayNotReachASetFilesName) {
    for (const std::string& target :
         {std::string(kSetFileName), std::string("auto.bat"), std::string(kChecksumFileName)}) {
        // Each byte of a name steps on by itself, so the name before the
        // target is made byte by byte from a predecessor of each byte.
        std::string seed;
        for (const char t : target) {
            for (int b = 1; b < 256; ++b) {
                std::string one(1, static_cast<char>(b));
                NextScrambledName(one);
                if (one == std::string(1, t)) {
                    seed += static_cast<char>(b);
                    break;
                }
            }
        }
        std::string check = seed;
        NextScrambledName(check);
        ASSERT_EQ(check, target) << "no seed found before " << target;
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(1500));
        JobRequest job = SplitJob("f", 1000);
        job.workDir = folder.path();
        job.numberedNames = false;
        job.nameSeed = seed;
        settings.compressAlways = Switch::kOff;
        notices.Clear();
        EXPECT_EQ(Split(job), 1) << target;
        // The seed itself is unfit: no piece size helps.
        EXPECT_EQ(Errors(), Names{UnfitPieceNameMessage(seed) + "\n" +
                                  FillNumbers(kMsgScrambledLimitPattern, {0})})
            << target;
        EXPECT_EQ(folder.Names(), Names{"f"}) << target;
        job.nameSeed = target;
        notices.Clear();
        EXPECT_EQ(Split(job), 1) << target;
        EXPECT_EQ(Errors(), Names{std::string(kMsgCannotCreate) + "\n" +
                                  FillNumbers(kMsgScrambledLimitPattern, {0})})
            << target;
        EXPECT_EQ(folder.Names(), Names{"f"}) << target;
    }
}

}  // namespace
}  // namespace cleavix

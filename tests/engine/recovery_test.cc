// The recovery volumes a split leaves: one small volume's bytes worked out
// by hand, the same volumes whether the accumulators fit in one pass or
// not, the refusals before the first piece, and par2 itself verifying and
// rebuilding what we wrote.

#include "engine/recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>

#include "common/path_helpers.h"
#include "common/translation.h"
#include "engine/checksum_file.h"
#include "engine/gf16.h"
#include "engine/md5.h"
#include "engine/medium_room.h"
#include "engine/messages.h"
#include "engine/piece_sequence.h"
#include "engine/recovery_writer.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/scoped_path.h"
#include "tests/support/shell_command.h"
#include "tests/support/small_media.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

std::string Le64(std::uint64_t v) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}
std::string Bytes(const Md5Digest& d) {
    return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}
Md5Digest Md5(const std::string& s) {
    return Md5Of(s.data(), s.size());
}

// The packets of a PAR2 file by type, each whole, after checking every
// header's magic, length and hash.
std::vector<std::pair<std::string, std::string>> Packets(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> packets;
    for (std::size_t at = 0; at < file.size();) {
        EXPECT_EQ(file.substr(at, 8), std::string("PAR2\0PKT", 8));
        std::uint64_t length = 0;
        for (int i = 7; i >= 0; --i)
            length = length << 8 | static_cast<std::uint8_t>(file[at + 8 + i]);
        EXPECT_EQ(length % 4, 0u);
        EXPECT_LE(at + length, file.size());
        if (length < 64 || at + length > file.size()) break;
        const std::string packet = file.substr(at, length);
        EXPECT_EQ(packet.substr(16, 16), Bytes(Md5(packet.substr(32))));
        packets.emplace_back(packet.substr(48, 16), packet);
        at += length;
    }
    return packets;
}

const std::string kRecoveryType("PAR 2.0\0RecvSlic", 16);

class RecoveryTest : public EngineFixture {
  public:
    std::int64_t memory = 0;  // the accumulators' budget; 0 for the machine's

    // A split of `data` in `folder` (the fixture's by default).
    int SplitWithRecovery(const std::string& data, std::int64_t pieceSize, RecoveryAmount amount,
                          const TempFolder* folder = nullptr, const std::string& key = "",
                          bool removable = false) {
        const TempFolder& in = folder ? *folder : dir;
        WriteBytes(in / "src.bin", data);
        JobRequest job = SplitJob("src.bin", pieceSize);
        job.workDir = in.path();
        job.files = {in / "src.bin"};
        job.recovery = amount;
        if (removable) {
            // The same folder as the medium, which never fills.
            settings.floppyRoot = in.path();
            job.destination = Destination::kFloppyRoot;
        }
        if (!key.empty()) {
            job.noPassword = false;
            job.keyText = key;
            job.numberedNames = false;
        }
        EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
        ctx.recoveryMemory = memory;
        return Told(RunSplit(ctx));
    }
    bool HavePar2() {
        std::string out;
        return RunIn(dir.path(), "command -v par2", &out) == 0;
    }
};

TEST_F(RecoveryTest, OneSmallVolumeByHand) {
    // One piece of two words: with one source block the constant is 2^1,
    // so volume 0 holds the words themselves and volume 1 each times 2.
    const std::string piece("\x01\x00\x00\x80", 4);
    ASSERT_EQ(SplitWithRecovery(piece, 1000, {2, false}), 0);
    EXPECT_EQ(dir.Names(), (Names{"data1", "info.par2", "info.set", "info.sha256",
                                  "info.vol00+01.par2", "info.vol01+01.par2", "src.bin"}));

    const std::string name = "data1";
    const Md5Digest fileId = Md5(Bytes(Md5(piece)) + Le64(4) + name);
    const std::string mainBody = Le64(4) + std::string("\x01\x00\x00\x00", 4) + Bytes(fileId);
    const Md5Digest setId = Md5(mainBody);
    const std::string expected[] = {std::string("\x01\x00\x00\x80", 4),
                                    std::string("\x02\x00\x0b\x10", 4)};
    for (int e = 0; e < 2; ++e) {
        const auto packets = Packets(ReadBytes(dir / RecoveryVolumeName(e, 2)));
        ASSERT_FALSE(packets.empty());
        const std::string& recovery = packets.front().second;
        ASSERT_EQ(packets.front().first, kRecoveryType);
        ASSERT_EQ(recovery.size(), 64u + 4 + 4);
        EXPECT_EQ(recovery.substr(32, 16), Bytes(setId));
        EXPECT_EQ(recovery.substr(64, 4),
                  std::string(1, static_cast<char>(e)) + std::string(3, '\0'));
        EXPECT_EQ(recovery.substr(68), expected[e]) << "exponent " << e;
        // Every volume carries the set's description: Main, File
        // Description, Input File Slice Checksum and Creator packets.
        ASSERT_EQ(packets.size(), 5u);
        EXPECT_EQ(packets[1].second.substr(64), mainBody);
        const std::string description = packets[2].second.substr(64);
        EXPECT_EQ(description, Bytes(fileId) + Bytes(Md5(piece)) + Bytes(Md5(piece)) + Le64(4) +
                                   "data1" + std::string(3, '\0'));
        const std::string checksums = packets[3].second.substr(64);
        // The CRC-32 of 01 00 00 80 (zlib's, as Python's zlib.crc32 gives it).
        EXPECT_EQ(checksums,
                  Bytes(fileId) + Bytes(Md5(piece)) + std::string("\x59\x3b\x40\x74", 4));
    }
    // The index holds the description alone; the checksum file lists all.
    EXPECT_EQ(Packets(ReadBytes(dir / "info.par2")).size(), 4u);
    const ChecksumParse parsed = ParseChecksumText(ReadBytes(dir / kChecksumFileName));
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.record.recovery.size(), 3u);
    EXPECT_EQ(parsed.record.recovery[0].name, "info.vol00+01.par2");
    EXPECT_EQ(parsed.record.recovery[2].name, "info.par2");
    EXPECT_EQ(parsed.record.recovery[2].digest, Sha256Of(ReadBytes(dir / "info.par2")));
}

TEST_F(RecoveryTest, VolumesAreTheSameWhenTheyTakeSeveralPasses) {
    // Pieces of an odd size (padded to the slice) and a short last one.
    const std::string data = PatternBytes(7 * 1001 + 333, 5);
    ASSERT_EQ(SplitWithRecovery(data, 1001, {3, false}), 0);
    std::vector<std::string> onePass;
    for (int e = 0; e < 3; ++e) onePass.push_back(ReadBytes(dir / RecoveryVolumeName(e, 3)));
    const std::string index = ReadBytes(dir / "info.par2");

    TempFolder again;
    memory = 1100;  // one accumulator a pass
    ASSERT_EQ(SplitWithRecovery(data, 1001, {3, false}, &again), 0);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(ReadBytes(again / RecoveryVolumeName(e, 3)), onePass[e]);
    EXPECT_EQ(ReadBytes(again / "info.par2"), index);
}

// The split makes the volumes as it writes the pieces; the same volumes
// made afterwards from the written pieces alone must match them byte for
// byte, whatever the pieces' buffers, the budget, the names and the key.
TEST_F(RecoveryTest, VolumesMadeBesideTheCopyMatchThoseOfTheWrittenPieces) {
    struct Row {
        const char* what;
        std::int64_t size;
        std::int64_t pieceSize;
        std::int64_t volumes;
        std::int64_t blockSize;
        std::int64_t memory;
        std::string key;
        bool removable;
    };
    // Longer than the keystream that is precomputed.
    const std::string longKey = PatternBytes(30000, 7);
    const Row rows[] = {
        {"plain, many pieces side by side", 40 * 20000 + 999, 20000, 5, kEngineBlockSize, 0, "",
         false},
        // Enough pieces that a thread hashes many in vector lanes: every
        // piece one short of its slice, a short last one, and pieces whose
        // last block ends inside an MD5 block.
        {"pieces in vector lanes, padded", 200 * 3001 + 17, 3001, 5, kEngineBlockSize, 0, "",
         false},
        {"pieces longer than a lane's share", 64 * 200001 + 5, 200001, 2, kEngineBlockSize, 0, "",
         false},
        {"odd pieces, odd buffers", 30 * 1001 + 7, 1001, 4, 333, 0, "", false},
        {"heads shorter than 16 KiB", 9 * 5000 + 1, 5000, 3, 4096, 0, "", false},
        {"encrypted, scrambled names", 25 * 30001, 30001, 3, kEngineBlockSize, 0, "secret", false},
        {"the rest after the pieces", 20 * 2003, 2003, 5, 1000, 2 * 2048, "k", false},
        {"removable destination, odd blocks", 12 * 20001 + 3, 20001, 3, 7001, 0, "", true},
        {"removable destination, encrypted", 10 * 30000, 30000, 2, 4096, 0, "secret", true},
        {"removable destination, long key", 6 * 40000 + 9, 40000, 2, 65536, 0, longKey, true},
        // Fewer pieces than threads, each hashed on two threads at once
        // (a lone piece on any machine): pieces ending on a block and
        // inside one, and one enciphered.
        {"one piece, on a block", 4 * 4096, 4 * 4096, 2, 4096, 0, "", false},
        {"one piece, inside a block", 3 * 4096 + 100, 4 * 4096, 2, 4096, 0, "", false},
        {"few pieces, on blocks", 3 * 8192, 8192, 2, 4096, 0, "", false},
        {"few pieces, inside blocks", 2 * 10001 + 77, 10001, 3, 4096, 0, "", false},
        {"few pieces, encrypted", 3 * 50000 + 3, 50000, 2, 4096, 0, "secret", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        blockSize = r.blockSize;
        memory = r.memory;
        ASSERT_EQ(SplitWithRecovery(PatternBytes(r.size, 4), r.pieceSize, {r.volumes, false},
                                    &folder, r.key, r.removable),
                  0)
            << ::testing::PrintToString(notices.Texts());
        const ChecksumParse parsed = ParseChecksumText(ReadBytes(folder / kChecksumFileName));
        ASSERT_TRUE(parsed.ok());
        ASSERT_EQ(parsed.record.recovery.size(), static_cast<std::size_t>(r.volumes) + 1);

        // The same set's volumes from its pieces, in a folder of their own.
        TempFolder again;
        RecoveryJob job;
        job.folder = again.path();
        job.volumes = r.volumes;
        job.memoryBudget = std::int64_t{1} << 30;
        for (const PieceDigest& piece : parsed.record.pieces) {
            const std::string bytes = ReadBytes(folder / piece.name);
            EXPECT_EQ(DigestHex(piece.digest), DigestHex(Sha256Of(bytes))) << piece.name;
            WriteBytes(again / piece.name, bytes);
            job.pieces.push_back({piece.name, static_cast<std::int64_t>(bytes.size())});
        }
        JobRequest request;
        EngineContext ctx{request, settings,    notices,   progress,
                          Layer(), fallbackKey, blockSize, {}};
        std::vector<PieceDigest> written;
        ASSERT_TRUE(WriteRecoveryFiles(ctx, job, &written).ok());
        ASSERT_EQ(written.size(), parsed.record.recovery.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].name, parsed.record.recovery[i].name);
            EXPECT_EQ(ReadBytes(again / written[i].name), ReadBytes(folder / written[i].name))
                << written[i].name;
        }
        if (HavePar2()) {
            std::string out;
            EXPECT_EQ(RunIn(folder.path(), "par2 verify -q info.par2", &out), 0) << out;
        }
    }
}

// The processor's fastest arithmetic and the fallback make the same
// volumes; a short last piece and odd sizes reach the kernels' tails.
TEST_F(RecoveryTest, EveryKernelMakesTheSameVolumes) {
    const Gf16* field = Gf16::Field();
    ASSERT_NE(field, nullptr);
    const std::string data = PatternBytes(12 * 20000 + 1234, 9);
    // Back on the best kernel however the test ends.
    const std::shared_ptr<void> restore(nullptr,
                                        [field](void*) { field->UseKernel(BestGf16Kernel()); });
    ASSERT_TRUE(field->UseKernel(Gf16Kernel::kLibrary));
    TempFolder fallback;
    const int fallbackExit = SplitWithRecovery(data, 20000, {3, false}, &fallback);
    for (const Gf16Kernel kernel : {Gf16Kernel::kAvx2Gfni, Gf16Kernel::kAvx512Gfni}) {
        if (!field->UseKernel(kernel)) continue;
        SCOPED_TRACE(static_cast<int>(kernel));
        TempFolder folder;
        ASSERT_EQ(SplitWithRecovery(data, 20000, {3, false}, &folder), 0);
        for (std::int64_t e = 0; e < 3; ++e) {
            const std::string name = RecoveryVolumeName(e, 3);
            EXPECT_EQ(ReadBytes(folder / name), ReadBytes(fallback / name)) << name;
        }
    }
    ASSERT_EQ(fallbackExit, 0);
    if (HavePar2()) {
        std::string out;
        EXPECT_EQ(RunIn(fallback.path(), "par2 verify -q info.par2", &out), 0) << out;
    }
}

// In the work folder the volumes are written as the pieces go by; one
// that cannot be made whole, or a piece that cannot, fails the split with
// its own notice, and no volume of the pass is left, each of them cut
// short or never checked. The pieces stay, as after any failure of a
// file's split.
TEST_F(RecoveryTest, NoVolumeIsLeftAfterAFailure) {
    struct Row {
        const char* what;
        std::int64_t pieceSize;  // past 64 KiB, a slice goes out in several writes
        Fault fault;
        const char* message;
        const char* volume;
        int error;
    };
    const Row rows[] = {
        {"created",
         20000,
         {FaultOp::kCreate, "info.vol00+01.par2", 1, 0, ENOSPC},
         kMsgCannotCreate,
         "info.vol00+01.par2",
         ENOSPC},
        {"its slice written",
         20000,
         {FaultOp::kWriteAt, "info.vol01+01.par2", 1, 0, ENOSPC},
         kMsgWriteError,
         "info.vol01+01.par2",
         ENOSPC},
        {"its slice written in the middle of the pieces",
         200000,
         {FaultOp::kWriteAt, "info.vol00+01.par2", 2},
         kMsgWriteError,
         "info.vol00+01.par2",
         EIO},
        {"its header written at the end",
         20000,
         {FaultOp::kWriteAt, "info.vol02+01.par2", 3},
         kMsgWriteError,
         "info.vol02+01.par2",
         EIO},
        {"a piece written",
         200000,
         {FaultOp::kWrite, "data2", 1, 70000},
         kMsgWriteError,
         "data2",
         EIO},
        {"closed",
         20000,
         {FaultOp::kClose, "info.vol01+01.par2"},
         kMsgCannotClose,
         "info.vol01+01.par2",
         EIO},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        notices.Clear();
        files.Arm(r.fault);
        EXPECT_EQ(SplitWithRecovery(PatternBytes(6 * r.pieceSize + 7, 3), r.pieceSize, {3, false},
                                    &folder),
                  1);
        EXPECT_TRUE(files.Fired());
        EXPECT_EQ(Errors(), Names{r.message});
        EXPECT_EQ(ErrorDetails(),
                  (std::vector<std::optional<FailureDetail>>{FailureDetail{r.volume, r.error}}));
        Names left = folder.Names();
        const Names volumes = {"info.vol00+01.par2", "info.vol01+01.par2", "info.vol02+01.par2",
                               "info.par2"};
        for (const std::string& volume : volumes)
            EXPECT_EQ(std::count(left.begin(), left.end(), volume), 0) << volume;
    }
}

// A piece that fails half-way while its digests are taken on two threads:
// the piece before it stays whole, the one begun beside it goes, and no
// volume or checksum file is left.
TEST_F(RecoveryTest, APieceFailingMidWayLeavesThoseBeforeIt) {
    blockSize = 4096;
    const std::int64_t pieceSize = 50000;
    const std::string data = PatternBytes(3 * pieceSize, 5);
    files.Arm({FaultOp::kWrite, "data2", 1, 5 * 4096 + 10});
    EXPECT_EQ(SplitWithRecovery(data, pieceSize, {2, false}), 1);
    EXPECT_TRUE(files.Fired());
    EXPECT_EQ(Errors(), Names{kMsgWriteError});
    EXPECT_EQ(ReadBytes(dir / "data1"), data.substr(0, pieceSize));
    const Names left = dir.Names();
    for (const char* gone :
         {"data3", "info.par2", "info.vol00+01.par2", "info.vol01+01.par2", kChecksumFileName}) {
        EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
    }
}

// The real layer, which stops the job as the piece `stopAt` is created,
// with the volumes under way beside the pieces.
class StoppingLayer : public PosixFileSystem {
  public:
    StoppingLayer(JobProgress& progress, std::string stopAt)
        : progress_(progress), stopAt_(std::move(stopAt)) {}

    OpenResult<WritableFile> CreateNew(const std::string& path, unsigned mode) override {
        if (BaseName(path) == stopAt_) progress_.cancelled = true;
        return PosixFileSystem::CreateNew(path, mode);
    }

  private:
    JobProgress& progress_;
    std::string stopAt_;
};

TEST_F(RecoveryTest, AnInterruptionInThePiecesTakesAwayTheVolumesToo) {
    layer = std::make_unique<StoppingLayer>(progress, "data3");
    TempFolder folder;
    EXPECT_EQ(SplitWithRecovery(PatternBytes(6 * 200000 + 7, 3), 200000, {3, false}, &folder), 1);
    EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), Names{kMsgSplitInterrupted});
    EXPECT_EQ(Errors(), Names{});
    EXPECT_EQ(folder.Names(), Names{"src.bin"});
}

TEST_F(RecoveryTest, ShareOfThePiecesIsRoundedUp) {
    // 21 pieces with data and an empty last one: 10 % is 2.1, so 3.
    ASSERT_EQ(SplitWithRecovery(PatternBytes(21 * 100), 100, {10, true}), 0);
    const ChecksumParse parsed = ParseChecksumText(ReadBytes(dir / kChecksumFileName));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.record.pieces.size(), 22u);
    EXPECT_EQ(parsed.record.recovery.size(), 4u);  // three volumes and the index
}

TEST_F(RecoveryTest, RefusedBeforeTheFirstPiece) {
    struct Row {
        const char* what;
        std::int64_t size;
        std::int64_t pieceSize;
        std::int64_t memory;
        const char* preset;  // a file already there, or nullptr
        std::string error;
    };
    const Row rows[] = {
        {"too many pieces", 32769, 1, 0, nullptr, kMsgRecoveryTooManyPieces},
        {"slice over the budget", 5000, 4000, 3999, nullptr, RecoveryMemoryMessage(4000)},
        {"index already there", 2500, 1000, 0, "info.par2", kMsgCannotCreate},
        {"volume already there", 2500, 1000, 0, "info.vol01+01.par2", kMsgCannotCreate},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        notices.Clear();
        if (r.preset) WriteBytes(folder / r.preset, "mine");
        memory = r.memory;
        EXPECT_EQ(SplitWithRecovery(PatternBytes(r.size), r.pieceSize, {2, false}, &folder), 1);
        EXPECT_EQ(Errors(), Names{r.error});
        EXPECT_EQ(outcome.status.code(), StatusCode::kFailed);
        EXPECT_EQ(outcome.status.message(), r.error);
        Names left = {"src.bin"};
        if (r.preset) left.insert(left.begin(), r.preset);
        EXPECT_EQ(folder.Names(), left);
    }
}

// Beside the source the pieces and the volumes share one disk: one that
// cannot hold them all is said before anything is written, naming the
// folder; exactly the room they take is enough.
TEST_F(RecoveryTest, ADiskWithoutRoomForPiecesAndVolumesIsSaidFirst) {
    const std::string data = PatternBytes(2500, 3);
    TempFolder measured;
    ASSERT_EQ(SplitWithRecovery(data, 1000, {2, false}, &measured), 0);
    constexpr std::int64_t kBlock = 512;
    std::int64_t taken = 0;
    for (const std::string& name : measured.Names()) {
        const bool piece = name.rfind("data", 0) == 0;
        const bool volume = name.size() > 5 && name.substr(name.size() - 5) == ".par2";
        if (piece || volume)
            taken +=
                BytesOnMedium(static_cast<std::int64_t>(ReadBytes(measured / name).size()), kBlock);
    }
    std::int64_t room = taken - 1;
    files.FakeFreeSpace([&](const std::string&) { return SpaceInfo{0, room, kBlock, 1, 1 << 30}; });
    TempFolder folder;
    notices.Clear();
    EXPECT_EQ(SplitWithRecovery(data, 1000, {2, false}, &folder), 1);
    EXPECT_EQ(Errors(), Names{FillNumbers(kMsgNoRoomPattern, {(taken + 999) / 1000, room / 1000})});
    ASSERT_EQ(notices.ErrorDetails().size(), 1u);
    EXPECT_EQ(notices.ErrorDetails()[0], (FailureDetail{folder.path(), ENOSPC}));
    EXPECT_EQ(folder.Names(), Names{"src.bin"});

    room = taken;
    TempFolder enough;
    notices.Clear();
    EXPECT_EQ(SplitWithRecovery(data, 1000, {2, false}, &enough), 0) << Errors().size();
}

// A volume's size follows from the packets: a 1.44 MB floppy disk of
// 1,457,664 bytes (512-byte blocks) holds one for up to 71 full pieces of
// 1,440,000 bytes; and the size worked out is the size written.
TEST_F(RecoveryTest, VolumeSizeFollowsThePacketsWritten) {
    const auto volumeOnFloppy = [](std::int64_t pieces) {
        std::vector<std::string> names;
        for (std::int64_t n = 1; n <= pieces; ++n) names.push_back(NumberedName(n));
        return BytesOnMedium(RecoveryVolumeBytes(1440000, names), 512);
    };
    EXPECT_LE(volumeOnFloppy(71), 1457664);
    EXPECT_GT(volumeOnFloppy(72), 1457664);

    ASSERT_EQ(SplitWithRecovery(PatternBytes(12 * 1001 + 5, 2), 1001, {1, false}), 0);
    std::vector<std::string> names;
    for (int n = 1; n <= 13; ++n) names.push_back(NumberedName(n));
    EXPECT_EQ(static_cast<std::int64_t>(ReadBytes(dir / RecoveryVolumeName(0, 1)).size()),
              RecoveryVolumeBytes(1004, names));
}

// On the removable destination the pieces leave with their media: every
// volume must be made in the pieces' own pass and fit onto one medium,
// which is said before anything is written.
TEST_F(RecoveryTest, RemovableDestinationRefusesWhatCannotBeWritten) {
    TempFolder floppy;
    settings.floppyRoot = floppy.path();
    std::int64_t total = 4608;  // nine blocks
    files.FakeFreeSpace([&](const std::string&) { return SpaceInfo{0, 1 << 20, 512, 1, total}; });
    const auto split = [&](std::int64_t pieceSize, std::int64_t volumes) {
        notices.Clear();
        WriteBytes(dir / "src.bin", PatternBytes(10000, 6));
        JobRequest job = SplitJob("src.bin", pieceSize);
        job.destination = Destination::kFloppyRoot;
        job.recovery = {volumes, false};
        return Split(job);
    };
    // Two pieces of 5000 bytes: a volume of about 5.3 KB, in whole blocks.
    EXPECT_EQ(split(5000, 1), 1);
    const Names errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    const std::int64_t volume =
        BytesOnMedium(RecoveryVolumeBytes(5000, {NumberedName(1), NumberedName(2)}), 512);
    const std::string tooLarge = FillNumbers(kMsgVolumeTooLargePattern, {(volume + 999) / 1000, 4});
    ASSERT_EQ(errors[0].substr(0, tooLarge.size() + 1), tooLarge + "\n") << errors[0];
    EXPECT_TRUE(floppy.Names().empty());
    // The size it names leaves room; one byte more does not.
    std::int64_t named = 0;
    for (std::int64_t n = 1; n < 5000; ++n) {
        if (errors[0] == tooLarge + "\n" + FillNumbers(kMsgVolumePieceSizePattern, {n})) named = n;
    }
    ASSERT_GT(named, 0) << errors[0];
    EXPECT_EQ(split(named + 1, 1), 1);
    EXPECT_EQ(split(named, 1), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_TRUE(Errors().empty());

    // Accumulators past the budget cannot wait for a second pass.
    TempFolder again;
    settings.floppyRoot = again.path();
    total = 1 << 20;
    memory = 3000;  // three accumulators of 1024 bytes do not fit
    WriteBytes(dir / "src.bin", PatternBytes(10000, 6));
    JobRequest job = SplitJob("src.bin", 1000);
    job.destination = Destination::kFloppyRoot;
    job.recovery = {3, false};
    EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
    ctx.recoveryMemory = memory;
    notices.Clear();
    EXPECT_EQ(Told(RunSplit(ctx)), 1);
    EXPECT_EQ(Errors(), Names{RecoveryMemoryMessage(3 * 1024)});
    EXPECT_TRUE(again.Names().empty());
}

// par2, the reference reader, on sets we wrote: each row loses or damages
// what it says, and par2 must find the set whole or rebuild it.
TEST_F(RecoveryTest, Par2VerifiesAndRepairsWhatWeWrote) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    struct Row {
        const char* what;
        std::int64_t memory;
        std::vector<std::string> removed;
        std::vector<std::string> damaged;
    };
    const Row rows[] = {
        {"nothing lost", 0, {}, {}},
        {"first and last piece lost", 0, {"data1", "data5"}, {}},
        {"middle piece damaged, a volume lost", 0, {"info.vol00+01.par2"}, {"data3"}},
        {"volume damaged, two pieces lost", 0, {"data2", "data4"}, {"info.vol01+01.par2"}},
        {"several passes", 1500, {"data1", "data3"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        memory = r.memory;
        // Four full pieces of 1001 bytes and a short fifth.
        const std::string data = PatternBytes(4 * 1001 + 77, 9);
        ASSERT_EQ(SplitWithRecovery(data, 1001, {3, false}, &folder), 0);
        std::string out;
        ASSERT_EQ(RunIn(folder.path(), "par2 verify -q info.par2", &out), 0) << out;
        for (const std::string& name : r.removed) {
            ASSERT_EQ(std::remove((folder / name).c_str()), 0);
        }
        for (const std::string& name : r.damaged) {
            std::string bytes = ReadBytes(folder / name);
            bytes[bytes.size() / 2] ^= 0x5a;
            WriteBytes(folder / name, bytes);
        }
        ASSERT_EQ(RunIn(folder.path(), "par2 repair -q info.par2", &out), 0) << out;
        std::string joined;
        for (int n = 1; n <= 5; ++n) joined += ReadBytes(folder / NumberedName(n));
        EXPECT_EQ(joined, data);
    }
}

TEST_F(RecoveryTest, SameRecoveryDataAsPar2Create) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    const std::string data = PatternBytes(6 * 1000 + 10, 3);
    ASSERT_EQ(SplitWithRecovery(data, 1000, {2, false}), 0);
    std::string out;
    ASSERT_EQ(RunIn(dir.path(),
                    "par2 create -q -s1000 -c2 -n1 ref.par2 data1 data2 data3 data4 data5 data6 "
                    "data7",
                    &out),
              0)
        << out;
    // par2 writes both slices into one file; each must match ours, header,
    // set ID and all.
    std::vector<std::string> theirs;
    for (const std::string& name : dir.Names()) {
        if (name.rfind("ref.vol", 0) != 0) continue;
        for (const auto& [type, packet] : Packets(ReadBytes(dir / name)))
            if (type == kRecoveryType) theirs.push_back(packet);
    }
    ASSERT_EQ(theirs.size(), 2u) << out;
    for (int e = 0; e < 2; ++e) {
        const auto ours = Packets(ReadBytes(dir / RecoveryVolumeName(e, 2)));
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours.front().second, theirs[static_cast<std::size_t>(e)]) << "exponent " << e;
    }
}

// Our rebuild against par2's, on sets of random sizes: each row loses
// pieces up to the volumes there are, the short or empty last piece among
// them; the join rebuilds them in place, byte for byte what par2 repair
// rebuilds in a copy of the set, and joins the file.
TEST_F(RecoveryTest, LostPiecesAreRebuiltAsPar2RebuildsThem) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    struct Row {
        std::int64_t size;
        std::int64_t pieceSize;
        std::int64_t volumes;
        std::vector<int> lost;
    };
    std::vector<Row> rows = {
        {10 * 997 + 13, 997, 3, {11}},          // the short last piece
        {6 * 1000 + 1, 1000, 4, {1, 3, 6, 7}},  // a last piece of one byte, every volume used
        {5 * 1024, 1024, 2, {2, 5}},            // pieces of the same size, an empty last one
        {5 * 1024, 1024, 2, {6}},               // the empty last piece itself
        {500, 1000, 1, {1}},                    // a single piece
    };
    std::mt19937 random(25);
    for (int i = 0; i < 4; ++i) {
        Row row;
        row.pieceSize = std::uniform_int_distribution<std::int64_t>(64, 4000)(random);
        row.size =
            std::uniform_int_distribution<std::int64_t>(row.pieceSize, 40 * row.pieceSize)(random);
        const std::int64_t pieces = row.size / row.pieceSize + 1;
        row.volumes = std::uniform_int_distribution<std::int64_t>(
            1, std::min<std::int64_t>(pieces, 8))(random);
        std::vector<int> numbers(static_cast<std::size_t>(pieces));
        std::iota(numbers.begin(), numbers.end(), 1);
        std::shuffle(numbers.begin(), numbers.end(), random);
        const auto losses = std::uniform_int_distribution<std::int64_t>(1, row.volumes)(random);
        row.lost.assign(numbers.begin(), numbers.begin() + losses);
        rows.push_back(row);
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.lost) + " lost of " + std::to_string(r.size) +
                     " bytes in " + std::to_string(r.pieceSize));
        TempFolder ours;
        TempFolder theirs;
        const std::string data = PatternBytes(static_cast<std::size_t>(r.size), 3);
        notices.defaultAnswer = false;  // the set file; keep the set after the join
        ASSERT_EQ(SplitWithRecovery(data, r.pieceSize, {r.volumes, false}, &ours), 0);
        ASSERT_EQ(std::remove((ours / "src.bin").c_str()), 0);
        for (const std::string& name : ours.Names())
            WriteBytes(theirs / name, ReadBytes(ours / name));
        for (const int n : r.lost) {
            ASSERT_EQ(std::remove((ours / NumberedName(n)).c_str()), 0);
            ASSERT_EQ(std::remove((theirs / NumberedName(n)).c_str()), 0);
        }
        std::string out;
        ASSERT_EQ(RunIn(theirs.path(), "par2 repair -q info.par2", &out), 0) << out;
        notices.Clear();
        JobRequest job = JoinJob();
        job.workDir = ours.path();
        job.targetName = ours / "info.set";
        EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
        ASSERT_EQ(Told(RunJoin(ctx)), 0) << ::testing::PrintToString(notices.Texts());
        EXPECT_EQ(ReadBytes(ours / "src.bin"), data);
        for (const int n : r.lost) {
            const std::string name = NumberedName(n);
            EXPECT_EQ(ReadBytes(ours / name), ReadBytes(theirs / name)) << name;
        }
    }
}

}  // namespace
}  // namespace cleavix

namespace cleavix {
namespace {

class RebuildTest : public RecoveryTest {
  public:
    // Four full pieces and a short fifth, with two volumes; the source gone.
    const std::string data = PatternBytes(4 * 1000 + 321, 11);
    void SetUp() override { MakeSet(dir); }
    void MakeSet(const TempFolder& folder) {
        notices.defaultAnswer = false;  // the set file, not the batch
        ASSERT_EQ(SplitWithRecovery(data, 1000, {2, false}, &folder), 0);
        ASSERT_EQ(std::remove((folder / "src.bin").c_str()), 0);
        notices.Clear();
    }
    void Lose(const Names& names, const TempFolder* folder = nullptr) {
        const TempFolder& in = folder ? *folder : dir;
        for (const std::string& name : names) ASSERT_EQ(std::remove((in / name).c_str()), 0);
    }
    // Bytes changed, the size kept: only the digest tells.
    void Damage(const Names& names, const TempFolder* folder = nullptr) {
        const TempFolder& in = folder ? *folder : dir;
        for (const std::string& name : names) {
            std::string bytes = ReadBytes(in / name);
            bytes[bytes.size() / 2] ^= 0x5a;
            WriteBytes(in / name, bytes);
        }
    }
    JobRequest JoinIn(const TempFolder& folder) const {
        JobRequest job = JoinJob();
        job.workDir = folder.path();
        job.targetName = folder / "info.set";
        return job;
    }
    bool Said(const std::string& text) const {
        const Names texts = notices.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

// Every file of a folder with its bytes, to prove that nothing changed.
std::map<std::string, std::string> Contents(const TempFolder& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : folder.Names()) contents[name] = ReadBytes(folder / name);
    return contents;
}

// Our join's rebuild: whatever is lost or damaged, up to the number of
// volumes, is rebuilt, said, and the join checks every digest. In place,
// the deletion takes the set with the copies of what it replaced; into
// another folder, the set stays exactly as it was and the work folder goes.
TEST_F(RebuildTest, LossesUpToTheVolumesAreRebuiltAndJoined) {
    struct Row {
        const char* what;
        Names lost;
        Names damaged;
        bool intoAnotherFolder;
        Names rebuilt;
        Names cut = {};  // shorter than the split left them
    };
    const Row rows[] = {
        {"first and last piece lost", {"data1", "data5"}, {}, false, {"data1", "data5"}},
        {"the short last piece cut shorter", {}, {}, false, {"data5"}, {"data5"}},
        {"middle piece damaged, a volume lost",
         {"info.vol00+01.par2"},
         {"data3"},
         false,
         {"data3"}},
        {"a volume damaged, a piece lost", {"data2"}, {"info.vol01+01.par2"}, false, {"data2"}},
        {"into another folder", {"data1"}, {"data4"}, true, {"data1", "data4"}},
        {"damaged piece, into another folder", {}, {"data2"}, true, {"data2"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder set;
        TempFolder out;
        MakeSet(set);
        Lose(r.lost, &set);
        Damage(r.damaged, &set);
        for (const std::string& name : r.cut)
            WriteBytes(set / name, ReadBytes(set / name).substr(0, 100));
        const auto before = Contents(set);
        JobRequest job = JoinIn(set);
        if (r.intoAnotherFolder) job.outputDir = out.path();
        notices.defaultAnswer = !r.intoAnotherFolder;
        ASSERT_EQ(Join(job), 0) << ::testing::PrintToString(notices.Texts());
        EXPECT_TRUE(Said(RebuiltMessage(r.rebuilt))) << ::testing::PrintToString(notices.Texts());
        if (r.intoAnotherFolder) {
            EXPECT_EQ(ReadBytes(out / "src.bin"), data);
            EXPECT_EQ(out.Names(), Names{"src.bin"});
            EXPECT_EQ(Contents(set), before);
        } else if (r.damaged.empty() || r.damaged.front().rfind("info.", 0) != 0) {
            EXPECT_EQ(ReadBytes(set / "src.bin"), data);
            EXPECT_EQ(set.Names(), Names{"src.bin"});
        } else {
            // A volume of other bytes than listed is not the set's to
            // delete, and nothing goes: the set stays whole beside the file.
            EXPECT_EQ(ReadBytes(set / "src.bin"), data);
            Names left = {"info.par2",          "info.set",           "info.sha256",
                          "info.vol00+01.par2", "info.vol01+01.par2", "src.bin"};
            for (int n = 1; n <= 5; ++n) left.push_back("data" + std::to_string(n));
            std::sort(left.begin(), left.end());
            EXPECT_EQ(set.Names(), left);
            EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways),
                      Names{std::string(kMsgPiecesNotDeleted) + "\n" + kMsgChecksumDiffers + "\n" +
                            r.damaged.front()});
        }
    }
}

// The check comes before anything is made: more losses than intact volumes name
// the pieces and how many volumes more it would take, and nothing of the
// set changes, whether the losses show in the folder or in the digests.
TEST_F(RebuildTest, MoreLossesThanVolumesFailWithNothingChanged) {
    struct Row {
        const char* what;
        Names lost;
        Names damaged;
        Names named;
        std::int64_t more;
    };
    const Row rows[] = {
        {"three pieces lost", {"data1", "data2", "data4"}, {}, {"data1", "data2", "data4"}, 1},
        {"a piece lost, one damaged, a volume damaged",
         {"data2"},
         {"data4", "info.vol00+01.par2"},
         {"data2", "data4"},
         1},
        {"three pieces damaged", {}, {"data1", "data3", "data5"}, {"data1", "data3", "data5"}, 1},
        {"both volumes lost, one piece damaged",
         {"info.vol00+01.par2", "info.vol01+01.par2"},
         {"data3"},
         {"data3"},
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder set;
        MakeSet(set);
        Lose(r.lost, &set);
        Damage(r.damaged, &set);
        const auto before = Contents(set);
        notices.defaultAnswer = true;
        EXPECT_EQ(Join(JoinIn(set)), 1);
        EXPECT_EQ(Errors(), Names{TooFewVolumesMessage(r.named, r.more)});
        EXPECT_EQ(StatusTexts(), Names{TooFewVolumesMessage(r.named, r.more)});
        EXPECT_EQ(Contents(set), before);
    }
}

// A rebuild keeps a piece it replaces as NAME.1, or NAME.2 when NAME.1 is
// there. Without deletion the copy stays; with it, only the copy this
// rebuild made goes, never a file that was there before.
TEST_F(RebuildTest, TheCopyOfAReplacedPieceGoesOnlyWithTheSetAndOnlyItsOwn) {
    WriteBytes(dir / "data3.1", "the user's own");
    Damage({"data3"});
    const std::string damaged = ReadBytes(dir / "data3");
    ASSERT_EQ(Join(JoinJob()), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "data3.2"), damaged);
    EXPECT_EQ(ReadBytes(dir / "data3"), data.substr(2000, 1000));

    ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
    Damage({"data3"});
    notices.defaultAnswer = true;
    ASSERT_EQ(Join(JoinJob()), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "src.bin"), data);
    EXPECT_EQ(dir.Names(), (Names{"data3.1", "data3.2", "src.bin"}));
    EXPECT_EQ(ReadBytes(dir / "data3.1"), "the user's own");
}

// A set on a read-only disc: rebuilt in a work folder of the output
// folder, through links, with nothing written beside the set.
TEST_F(RebuildTest, AReadOnlySetFolderIsRebuiltInTheOutputFolder) {
    Lose({"data2"});
    Damage({"data4"});
    const auto before = Contents(dir);
    ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.holds()) GTEST_SKIP() << "the set folder cannot be made read-only here";
    // Beside the set nothing can be made, not even a work folder.
    EXPECT_EQ(Join(JoinJob()), 1);
    EXPECT_EQ(Errors(), Names{kMsgCannotCreate});

    notices.Clear();
    TempFolder out;
    JobRequest job = JoinJob();
    job.outputDir = out.path();
    notices.defaultAnswer = true;
    ASSERT_EQ(Join(job), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_TRUE(Said(RebuiltMessage({"data2", "data4"})));
    EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), Names{kMsgPiecesNotDeleted});
    EXPECT_EQ(ReadBytes(out / "src.bin"), data);
    EXPECT_EQ(out.Names(), Names{"src.bin"});
    EXPECT_EQ(Contents(dir), before);
}

// A set on two media, laid out as a split to removable media leaves it:
// the pieces on the first, the volumes and the set files on the last,
// which is in when the join starts. One piece never turns up and another
// is damaged; the volumes make up for both once nobody answers any more.
TEST_F(RebuildTest, ASetOnSeveralMediaIsGatheredAndRebuilt) {
    struct Row {
        const char* what;
        Names lost;
        Names damaged;
        std::string error;  // empty: joined
        int prompts;        // the first brings the pieces' medium, the next go unanswered
    };
    const Row rows[] = {
        {"nothing lost", {}, {}, "", 1},
        {"one piece lost, one damaged", {"data2"}, {"data4"}, "", 2},
        {"one piece too many",
         {"data2", "data5"},
         {"data4"},
         TooFewVolumesMessage({"data2", "data4", "data5"}, 1),
         2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SmallMedia media(64 * 1024, 64 * 1024);
        if (!media.mounted()) GTEST_SKIP() << media.problem();
        TempFolder set;
        MakeSet(set);
        Lose(r.lost, &set);
        Damage(r.damaged, &set);
        for (const std::string& name : set.Names()) {
            const bool piece = name.rfind("data", 0) == 0;
            WriteBytes(media.medium(piece ? 1 : 0) + name, ReadBytes(set / name));
        }
        int prompts = 0;
        notices.onShow = [&](const RecordedNotice& n) {
            if (n.text.rfind(kMsgPieceNotInDrive, 0) != 0) return;
            if (++prompts == 1) media.Swap();
            notices.mediumAnswer = prompts == 1;
        };
        notices.mediumAnswer = true;
        TempFolder out;
        // The user's own, named as the gathering's work folders are.
        const std::string users = out / ".cleavix-rebuild-Mine00";
        ASSERT_EQ(::mkdir(users.c_str(), 0700), 0);
        WriteBytes(users + "/notes", "the user's own");
        JobRequest job;
        job.workDir = media.drive();
        job.targetName = media.drive() + "info.set";
        job.piecesOnMedia = true;
        job.outputDir = out.path();
        const int result = Join(job);
        notices.onShow = nullptr;
        if (r.error.empty()) {
            ASSERT_EQ(result, 0) << ::testing::PrintToString(notices.Texts());
            EXPECT_EQ(ReadBytes(out / "src.bin"), data);
            EXPECT_EQ(out.Names(), (Names{".cleavix-rebuild-Mine00", "src.bin"}));
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Errors(), Names{r.error});
            EXPECT_EQ(StatusTexts(), Names{r.error});
            EXPECT_EQ(out.Names(), Names{".cleavix-rebuild-Mine00"});
        }
        EXPECT_EQ(ReadBytes(users + "/notes"), "the user's own");
        EXPECT_EQ(prompts, r.prompts);
        notices.Clear();
    }
}

// Memory for a window of 64 bytes at a time: the pieces are read in many
// passes, each written on to the rebuilt pieces, and they come out whole.
TEST_F(RebuildTest, ARebuildInManyWindowsIsTheSame) {
    memory = 1000;
    Lose({"data1", "data5"});
    JobRequest job = JoinJob();
    EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
    ctx.recoveryMemory = memory;
    ASSERT_EQ(Told(RunJoin(ctx)), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "src.bin"), data);
    EXPECT_EQ(ReadBytes(dir / "data5"), data.substr(4000));
}

// A join that is interrupted while it rebuilds says so, not that the set
// could not be rebuilt, and leaves the set as it was.
TEST_F(RebuildTest, AnInterruptionDuringTheRebuildIsSaidAsSuch) {
    Lose({"data2"});
    const auto before = Contents(dir);
    progress.cancelled = true;
    EXPECT_EQ(Join(JoinJob()), 1);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), Names{kMsgJoinInterrupted});
    EXPECT_EQ(outcome.status.code(), StatusCode::kCancelled);
    EXPECT_EQ(StatusTexts(), Names{kMsgJoinInterrupted});
    EXPECT_EQ(Contents(dir), before);
}

// The rebuild is the join's own: with nothing on the search path, a lost
// piece comes back.
TEST_F(RebuildTest, NoProgramIsNeededToRebuild) {
    TempFolder emptyPath;
    ScopedPath path(emptyPath.path());
    Lose({"data2"});
    ASSERT_EQ(Join(JoinJob()), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "src.bin"), data);
    EXPECT_EQ(ReadBytes(dir / "data2"), data.substr(1000, 1000));
}

}  // namespace
}  // namespace cleavix

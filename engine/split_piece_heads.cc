#include "split_piece_heads.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "md5_lanes.h"
#include "par2_packets.h"
#include "split_recovery.h"

namespace cleavix {
namespace {

// Each piece's head as stored. A key too long for the precomputed stream
// has its stream generated on from the last head, once over the file.
class HeadCipher {
  public:
    explicit HeadCipher(const SplitJob& job) : job_(job) {}

    void Encipher(std::int64_t offset, char* head, std::int64_t size) {
        if (job_.cipher->precomputed()) return job_.cipher->EncryptAt(offset, head, size);
        if (!live_) live_.emplace(job_.key);
        std::vector<char> skipped(static_cast<std::size_t>(
            std::min<std::int64_t>(job_.ctx.blockSize, std::max<std::int64_t>(1, offset - at_))));
        while (at_ < offset) {
            const std::int64_t n =
                std::min(offset - at_, static_cast<std::int64_t>(skipped.size()));
            live_->Encrypt(skipped.data(), n);
            at_ += n;
        }
        live_->Encrypt(head, size);
        at_ += size;
    }

  private:
    const SplitJob& job_;
    std::optional<KeystreamCipher> live_;
    std::int64_t at_ = 0;  // the live stream's place
};

// Reads `want` bytes of the source from `offset`: a failure, or
// Status::Cancelled().
Status ReadHead(SplitJob& job, std::int64_t offset, char* head, std::int64_t want) {
    for (std::int64_t got = 0; got < want;) {
        if (job.Cancelled()) return Status::Cancelled();
        const ReadResult read = job.source.file->ReadAt(offset + got, head + got, want - got);
        if (!read.ok()) return job.Fail(kMsgReadError, job.source.name, read.error);
        if (read.count == 0) return job.Fail(kMsgReadError);  // shorter than at the start
        got += read.count;
    }
    return {};
}

}  // namespace

Status ReadPieceHeads(SplitJob& job) {
    auto plan = std::make_unique<RecoveryFirstPass>();
    HeadCipher cipher(job);
    PieceSequence names = job.FirstNames();
    // A batch of heads at a time, their MD5s side by side in lanes.
    std::vector<char> heads(kMd5MostLanes * static_cast<std::size_t>(kPar2HeadSize));
    Md5Lanes md5(kMd5MostLanes);
    std::array<const char*, kMd5MostLanes> data{};
    std::array<std::size_t, kMd5MostLanes> headSizes{};
    std::size_t batch = 0;
    const auto hashBatch = [&] {
        md5.Update(data.data(), headSizes.data());
        for (std::size_t l = 0; l < batch; ++l) {
            Par2File& file = plan->files[plan->files.size() - batch + l];
            file.headMd5 = md5.Final(l);
            file.id = Par2FileId(file.headMd5, file.length, file.name);
        }
        headSizes.fill(0);
        batch = 0;
    };
    const std::int64_t total = job.source.start.size;
    const std::int64_t pieceSize = job.request.pieceSize;
    for (std::int64_t offset = 0; offset < total; offset += pieceSize) {
        const std::int64_t size = std::min(pieceSize, total - offset);
        const std::int64_t want = std::min(size, kPar2HeadSize);
        char* head = heads.data() + batch * static_cast<std::size_t>(kPar2HeadSize);
        if (Status read = ReadHead(job, offset, head, want); !read.ok()) return read;
        if (job.cipher) cipher.Encipher(offset, head, want);
        Par2File& file = plan->files.emplace_back();
        file.name = names.name();
        file.length = static_cast<std::uint64_t>(size);
        data[batch] = head;
        headSizes[batch] = static_cast<std::size_t>(want);
        if (++batch == kMd5MostLanes) hashBatch();
        names.Advance();
    }
    if (batch > 0) hashBatch();
    plan->exponents = Par2ConstantExponents(plan->files);
    const SplitRecovery& recovery = job.recovery;
    const std::int64_t perPass = std::max<std::int64_t>(
        1, recovery.memory / static_cast<std::int64_t>(RecoveryStride(recovery.slice)));
    plan->sums = std::make_unique<RecoverySums>(
        recovery.slice, 0, std::min(recovery.volumes, perPass), plan->exponents);
    // The budget was met when the volumes were planned; the system may
    // still refuse the memory, or the field's tables.
    if (!plan->sums->ok()) return job.Fail(kMsgRecoveryNeedsMemory);
    // The set's ID comes from the heads alone, and with it the start of
    // each volume's packet hash: the rest follows the pieces' blocks.
    std::vector<std::int64_t> sizes;
    for (const Par2File& file : plan->files)
        sizes.push_back(static_cast<std::int64_t>(file.length));
    if (Status files = CreateVolumesBehind(job, *plan); !files.ok()) return files;
    RecoverySums::StripeSink sink;
    if (VolumeFilesBehind* behind = plan->behind.get()) {
        sink = [behind](std::size_t e, std::int64_t offset, const char* data, std::size_t size) {
            behind->WriteSlice(e, offset, data, size);
        };
    }
    plan->sums->HashBehind(
        MakePar2Set(static_cast<std::uint64_t>(recovery.slice), plan->files).setId, sizes,
        std::move(sink));
    job.recovery.firstPass = std::move(plan);
    return {};
}

}  // namespace cleavix

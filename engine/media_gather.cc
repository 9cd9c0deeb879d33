#include "media_gather.h"

#include <memory>
#include <utility>
#include <vector>

#include "common/notices.h"
#include "engine/messages.h"
#include "engine/recovery.h"
#include "engine/sha256.h"
#include "engine_files.h"

namespace cleavix {
namespace {

enum class Seen { kNot, kIntact, kDamaged };

struct Wanted {
    std::string name;
    Sha256Digest digest{};
    std::int64_t size = -1;  // a piece's, from the checksum file; -1 for a par2 file
    bool volume = false;     // holds recovery data (the index does not)
    Seen seen = Seen::kNot;
};

// kWriteFailed with the failure in the gatherer's failure_.
enum class Copied { kIntact, kDamaged, kWriteFailed, kInterrupted };

class Gatherer {
  public:
    Gatherer(EngineContext& ctx, const ChecksumRecord& sums, const std::string& drive,
             const std::string& folder)
        : ctx_(ctx), drive_(drive), folder_(folder) {
        for (std::size_t i = 0; i < sums.pieces.size(); ++i) {
            const auto number = static_cast<std::int64_t>(i) + 1;
            wanted_.push_back(
                {sums.pieces[i].name, sums.pieces[i].digest, LayoutOf(sums).SizeOf(number), false});
        }
        for (const PieceDigest& file : sums.recovery)
            wanted_.push_back({file.name, file.digest, -1, file.name != kRecoveryIndexName});
    }

    Status Run() {
        for (;;) {
            for (Wanted& file : wanted_) {
                if (file.seen != Seen::kNot) continue;
                if (Cancelled()) return Interrupted();
                if (Status taken = Take(file); !taken.ok()) return taken;
            }
            std::int64_t missing = 0, damaged = 0, volumes = 0;
            for (const Wanted& file : wanted_) {
                const bool piece = file.size >= 0;
                if (piece && file.seen == Seen::kNot) ++missing;
                if (piece && file.seen == Seen::kDamaged) ++damaged;
                if (file.volume && file.seen == Seen::kIntact) ++volumes;
            }
            // The volumes after the last piece are asked for only when a
            // piece needs them.
            if (missing == 0 && damaged <= volumes) return {};
            const Wanted* next = NextWanted();
            if (next == nullptr) return TooFew(volumes);
            if (!ctx_.notices.AskForMedium(NoticeOwner::kJob, Prompt(*next))) {
                if (Cancelled()) return Interrupted();
                if (missing + damaged <= volumes) return {};
                return TooFew(volumes);
            }
            if (Cancelled()) return Interrupted();
        }
    }

  private:
    bool Cancelled() const { return ctx_.progress.cancelled.load(std::memory_order_relaxed); }
    static Status Interrupted() { return Status::Cancelled(kMsgJoinInterrupted); }

    // The first piece still to come, else the first volume.
    const Wanted* NextWanted() const {
        for (const Wanted& file : wanted_) {
            if (file.seen == Seen::kNot && file.size >= 0) return &file;
        }
        for (const Wanted& file : wanted_) {
            if (file.seen == Seen::kNot && file.volume) return &file;
        }
        return nullptr;
    }

    static std::string Prompt(const Wanted& file) {
        std::string ask = file.size >= 0 ? kMsgPieceNotInDrive : kMsgVolumeNotInDrive;
        ask += "\n";
        ask += file.name;
        ask += "\n";
        ask += kMsgNextFloppy;
        return ask;
    }

    // The pieces that no medium gave whole, and how many volumes more
    // would rebuild them.
    Status TooFew(std::int64_t volumes) const {
        std::vector<std::string> lost;
        for (const Wanted& file : wanted_) {
            if (file.size >= 0 && file.seen != Seen::kIntact) lost.push_back(file.name);
        }
        const auto more = static_cast<std::int64_t>(lost.size()) - volumes;
        return Status::Failed(TooFewVolumesMessage(lost, more));
    }

    // The file, when the medium in holds it, copied and judged; a failure
    // stops the gathering.
    Status Take(Wanted& file) {
        const FileInfo info = ctx_.files.Stat(drive_ + file.name);
        if (!info.exists()) return {};
        if (!info.isRegular || (file.size >= 0 && info.size != file.size)) {
            file.seen = Seen::kDamaged;
            return {};
        }
        switch (Copy(file)) {
            case Copied::kIntact:
                file.seen = Seen::kIntact;
                return {};
            case Copied::kDamaged:
                // A copy that is not the file is of no use to par2.
                (void)ctx_.files.Delete(folder_ + file.name);
                file.seen = Seen::kDamaged;
                return {};
            case Copied::kWriteFailed:
                return std::move(failure_);
            case Copied::kInterrupted:
                break;
        }
        return Interrupted();
    }

    // Read once from the medium: hashed and written into the folder. A
    // file that cannot be read to its end (a scratched disc) is damaged.
    Copied Copy(const Wanted& file) {
        OpenResult<ReadableFile> in = ctx_.files.OpenExisting(drive_ + file.name);
        if (!in.ok()) return Copied::kDamaged;
        OpenResult<WritableFile> out = ctx_.files.CreateNew(folder_ + file.name, 0600);
        if (!out.ok()) {
            (void)in.file->Close();
            failure_ = FileFailure(kMsgCannotCreate, file.name, out.error);
            return Copied::kWriteFailed;
        }
        const auto blockSize = static_cast<std::size_t>(ctx_.blockSize);
        if (buffer_ == nullptr) buffer_ = std::make_unique<char[]>(blockSize);
        Sha256 digest;
        Copied result = Copied::kIntact;
        for (;;) {
            if (Cancelled()) {
                result = Copied::kInterrupted;
                break;
            }
            const ReadResult read = in.file->Read(buffer_.get(), ctx_.blockSize);
            if (!read.ok()) {
                result = Copied::kDamaged;
                break;
            }
            if (read.count == 0) break;
            digest.Update(buffer_.get(), static_cast<std::size_t>(read.count));
            const IoStatus written = out.file->Write(buffer_.get(), read.count);
            if (!written.ok()) {
                failure_ = WriteFailure(*out.file, file.name, written.error);
                (void)in.file->Close();
                return Copied::kWriteFailed;
            }
            ctx_.progress.bytesDone.fetch_add(read.count, std::memory_order_relaxed);
        }
        (void)in.file->Close();
        const IoStatus closed = out.file->Close();
        if (!closed.ok() && result == Copied::kIntact) {
            failure_ = FileFailure(kMsgWriteError, file.name, closed.error);
            return Copied::kWriteFailed;
        }
        // A digest that could not be computed proves nothing: damaged.
        if (result == Copied::kIntact && (digest.Final() != file.digest || !digest.ok()))
            result = Copied::kDamaged;
        return result;
    }

    EngineContext& ctx_;
    const std::string& drive_;
    const std::string& folder_;
    std::vector<Wanted> wanted_;
    std::unique_ptr<char[]> buffer_;
    Status failure_;  // of the copy that answered kWriteFailed
};

}  // namespace

Status GatherFromMedia(EngineContext& ctx, const ChecksumRecord& sums, const std::string& drive,
                       const std::string& folder) {
    return Gatherer(ctx, sums, drive, folder).Run();
}

}  // namespace cleavix

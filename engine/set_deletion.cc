#include "set_deletion.h"

#include <cerrno>

#include "common/notices.h"
#include "engine/messages.h"
#include "engine/sha256.h"

namespace cleavix {
namespace {

enum class Verdict { kGoes, kAbsent, kRefused };

struct Refusal {
    std::string name;
    int error = 0;        // the reason, when the system gives one
    bool digest = false;  // other bytes than the checksum file lists
};

std::optional<Sha256Digest> DigestOf(FileSystem& files, const std::string& path) {
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.ok()) return std::nullopt;
    Sha256 sha;
    std::vector<char> buffer(static_cast<std::size_t>(kEngineBlockSize));
    for (;;) {
        const ReadResult read = opened.file->Read(buffer.data(), kEngineBlockSize);
        if (!read.ok()) return std::nullopt;
        if (read.count == 0) break;
        sha.Update(buffer.data(), static_cast<std::size_t>(read.count));
    }
    if (!opened.file->Close().ok()) return std::nullopt;
    const Sha256Digest digest = sha.Final();
    if (!sha.ok()) return std::nullopt;  // unproven, as if unreadable
    return digest;
}

class Deletion {
  public:
    Deletion(EngineContext& ctx, const SetDeletion& set) : ctx_(ctx), set_(set) {}

    void Run() {
        const IoStatus writable = ctx_.files.CheckWriteAccess(set_.folder);
        if (!writable.ok()) {
            Refuse({set_.folder, writable.error});
            return;
        }
        for (const SetDeletion::Piece& piece : set_.pieces) {
            const bool matched = piece.matchedHere || !piece.digest;
            if (!Check(piece.name, matched ? nullptr : &*piece.digest, &piece.size)) return;
        }
        for (const PieceDigest& file : set_.recovery) {
            if (!Check(file.name, &file.digest, nullptr)) return;
        }
        for (const std::string& name : set_.madeByJoin) {
            if (!Check(name, nullptr, nullptr)) return;
        }
        if (set_.checksumFile && !Check(kChecksumFileName, nullptr, nullptr)) return;
        // The pieces first, the checksum file next, and the set file, from
        // which a retry starts, last.
        for (const std::string& name : goes_) {
            const IoStatus deleted = ctx_.files.Delete(set_.folder + name);
            // Gone since it was looked at: nothing of it is left to harm.
            if (!deleted.ok() && deleted.error != ENOENT) {
                Refuse({name, deleted.error});
                return;
            }
        }
        if (set_.setFile.empty()) return;
        const FileInfo setFile = ctx_.files.Lstat(set_.setFile);
        if (!setFile.isRegular) return;
        (void)ctx_.files.Delete(set_.setFile);
    }

  private:
    // Whether the file may go (queued) or is not there; false after the
    // notice for one that must stay.
    bool Check(const std::string& name, const Sha256Digest* digest, const std::int64_t* size) {
        const std::string path = set_.folder + name;
        const FileInfo info = ctx_.files.Lstat(path);
        if (info.error == ENOENT) return true;
        if (!info.exists()) return Refuse({name, info.error});
        if (info.isSymlink) return Refuse({name, ELOOP});
        if (!info.isRegular) return Refuse({name, kNotRegularFileError});
        if (size != nullptr && info.size != *size) return Refuse({name, 0, true});
        if (digest != nullptr && DigestOf(ctx_.files, path) != *digest)
            return Refuse({name, 0, true});
        goes_.push_back(name);
        return true;
    }

    bool Refuse(const Refusal& refusal) {
        if (refusal.digest) {
            std::string text = kMsgPiecesNotDeleted;
            text += "\n";
            text += kMsgChecksumDiffers;
            text += "\n";
            text += refusal.name;
            ShowAlways(ctx_.notices, text);
        } else {
            ctx_.notices.ShowWithDetail(NoticeKind::kAlways, NoticeOwner::kJob,
                                        kMsgPiecesNotDeleted,
                                        FailureDetail{refusal.name, refusal.error});
        }
        return false;
    }

    EngineContext& ctx_;
    const SetDeletion& set_;
    std::vector<std::string> goes_;  // checked, in the order they go
};

}  // namespace

void DeleteJoinedSet(EngineContext& ctx, const SetDeletion& set) {
    Deletion(ctx, set).Run();
}

}  // namespace cleavix

#include "piece_hash_ahead.h"

#include <algorithm>
#include <memory>

#include "engine/messages.h"
#include "piece_crew.h"

namespace cleavix {
namespace {

// Small pieces may be hashed this far beyond the copy, whatever their
// number, so that a set of thousands of them keeps every thread busy.
constexpr std::int64_t kAheadBytes = std::int64_t{64} << 20;

}  // namespace

PieceHashAhead::PieceHashAhead(FileSystem& files, std::string folder,
                               std::vector<AheadPiece> pieces, const std::atomic<bool>& cancelled,
                               int threads)
    : files_(files),
      folder_(std::move(folder)),
      pieces_(std::move(pieces)),
      cancelled_(cancelled),
      threadCount_(static_cast<std::size_t>(std::max(1, threads))),
      results_(pieces_.size()),
      done_(pieces_.size(), false) {
    std::int64_t offset = 0;
    for (const AheadPiece& piece : pieces_) {
        starts_.push_back(offset);
        offset += piece.size;
    }
    const std::size_t count = std::min(threadCount_, pieces_.size());
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { Run(); });
}

PieceHashAhead::~PieceHashAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void PieceHashAhead::Reached(std::size_t index) {
    {
        std::lock_guard lock(mutex_);
        reached_ = std::max(reached_, index);
    }
    changed_.notify_all();
}

bool PieceHashAhead::MayBegin(std::size_t index) const {
    if (index < reached_ + threadCount_) return true;
    const std::size_t at = std::min(reached_, pieces_.size() - 1);
    return starts_[index] - starts_[at] < kAheadBytes;
}

const HashedPiece& PieceHashAhead::Wait(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[index]; });
    return results_[index];
}

void PieceHashAhead::Run() {
    // Uninitialised: every byte is read into it before it is hashed.
    const std::unique_ptr<char[]> buffer(new char[kCrewBufferSize]);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock,
                      [&] { return stopping_ || next_ >= pieces_.size() || MayBegin(next_); });
        if (stopping_ || next_ >= pieces_.size()) return;
        const std::size_t index = next_++;
        lock.unlock();
        Hash(index, buffer.get(), kCrewBufferSize);
        lock.lock();
        done_[index] = true;
        changed_.notify_all();
    }
}

void PieceHashAhead::Hash(std::size_t index, char* buffer, std::size_t bufferSize) {
    const AheadPiece& piece = pieces_[index];
    HashedPiece& out = results_[index];
    const std::string path = folder_ + piece.name;
    out.modifiedNs = files_.Stat(path).modifiedNs;
    OpenResult<ReadableFile> opened = files_.OpenExisting(path);
    if (!opened.ok()) {
        out.failure = {kMsgCannotOpen, piece.name, opened.error};
        return;
    }
    ReadableFile& in = *opened.file;
    const bool readsAt = in.CanReadAt();
    Sha256 sha;
    std::int64_t hashed = 0;
    while (hashed < piece.size) {
        if (cancelled_.load(std::memory_order_relaxed)) {
            out.stopped = true;
            return;
        }
        {
            // The copy has failed and the job is ending: no one waits.
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        const std::int64_t want =
            std::min<std::int64_t>(static_cast<std::int64_t>(bufferSize), piece.size - hashed);
        const ReadResult read = readsAt ? in.ReadAt(hashed, buffer, want) : in.Read(buffer, want);
        if (!read.ok()) {
            out.failure = {kMsgReadError, piece.name, read.error};
            return;
        }
        if (read.count == 0) break;
        sha.Update(buffer, static_cast<std::size_t>(read.count));
        hashed += read.count;
    }
    // Shorter than the checksum file counts it: changed since it was looked at.
    if (hashed != piece.size) {
        out.failure = {DamagedPieceMessage(piece.name), {}, 0};
        return;
    }
    const IoStatus closed = in.Close();
    if (!closed.ok()) {
        out.failure = {kMsgCannotClose, piece.name, closed.error};
        return;
    }
    out.digest = sha.Final();
}

}  // namespace cleavix

#include "piece_hash_behind.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "engine/messages.h"
#include "piece_crew.h"

namespace cleavix {

PieceHashBehind::PieceHashBehind(FileSystem& files, const std::atomic<bool>& cancelled, int threads)
    : files_(files),
      cancelled_(cancelled),
      threadCount_(static_cast<std::size_t>(std::max(1, threads))),
      buffers_(threadCount_),
      pool_(static_cast<int>(threadCount_)) {}

PieceHashBehind::~PieceHashBehind() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void PieceHashBehind::Begin(std::string path, std::string name) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return unfinished_ < threadCount_ || Stopped(); });
    Piece& piece = pieces_.emplace_back();
    piece.path = std::move(path);
    piece.name = std::move(name);
    ++unfinished_;
    lock.unlock();
    // No more pieces are under way than there are threads: this one
    // begins at once, behind the writer.
    pool_.Submit([this, &piece] { Run(piece); });
}

void PieceHashBehind::Written(std::int64_t bytes) {
    if (bytes == 0) return;
    {
        std::lock_guard lock(mutex_);
        pieces_.back().written += bytes;
    }
    changed_.notify_all();
}

void PieceHashBehind::End() {
    {
        std::lock_guard lock(mutex_);
        pieces_.back().ended = true;
    }
    changed_.notify_all();
}

bool PieceHashBehind::Stopped() const {
    return stopping_ || cancelled_.load(std::memory_order_relaxed);
}

const PieceFailure* PieceHashBehind::Finish(std::vector<Sha256Digest>* digests) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return unfinished_ == 0 || Stopped(); });
    digests->clear();
    // Interrupted: the job ends, and nobody looks at the digests.
    if (unfinished_ != 0) return nullptr;
    for (Piece& piece : pieces_) {
        if (piece.failure.failed()) return &piece.failure;
        digests->push_back(piece.digest);
    }
    return nullptr;
}

void PieceHashBehind::Run(Piece& piece) {
    std::unique_ptr<char[]>& buffer =
        buffers_[static_cast<std::size_t>(ThreadPool::CurrentThread())];
    if (!buffer) buffer.reset(new char[kCrewBufferSize]);
    Hash(piece, buffer.get(), kCrewBufferSize);
    {
        std::lock_guard lock(mutex_);
        piece.done = true;
        --unfinished_;
    }
    changed_.notify_all();
}

void PieceHashBehind::Hash(Piece& piece, char* buffer, std::size_t bufferSize) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
    }
    OpenResult<ReadableFile> opened = files_.OpenExisting(piece.path);
    if (!opened.ok()) {
        piece.failure = {kMsgCannotOpen, piece.name, opened.error};
        return;
    }
    ReadableFile& in = *opened.file;
    const bool readsAt = in.CanReadAt();
    Sha256 sha;
    std::int64_t hashed = 0;
    for (;;) {
        std::int64_t written = 0;
        {
            std::unique_lock lock(mutex_);
            // Woken by the writer, or by the end of the job.
            changed_.wait(lock, [&] { return piece.written > hashed || piece.ended || stopping_; });
            if (stopping_) return;
            if (piece.written == hashed) break;  // ended
            written = piece.written;
        }
        while (hashed < written) {
            if (cancelled_.load(std::memory_order_relaxed)) return;
            const std::int64_t want =
                std::min<std::int64_t>(static_cast<std::int64_t>(bufferSize), written - hashed);
            const ReadResult read =
                readsAt ? in.ReadAt(hashed, buffer, want) : in.Read(buffer, want);
            if (!read.ok() || read.count == 0) {
                // The bytes were handed to the system: a file that holds
                // fewer was cut by someone else meanwhile.
                piece.failure = {kMsgReadError, piece.name, read.error};
                return;
            }
            sha.Update(buffer, static_cast<std::size_t>(read.count));
            hashed += read.count;
        }
    }
    const IoStatus closed = in.Close();
    if (!closed.ok()) {
        piece.failure = {kMsgCannotClose, piece.name, closed.error};
        return;
    }
    piece.digest = sha.Final();
    // The digest could not be computed: as good as bytes that could not
    // be read.
    if (!sha.ok()) piece.failure = {kMsgReadError, piece.name, ENOMEM};
}

}  // namespace cleavix

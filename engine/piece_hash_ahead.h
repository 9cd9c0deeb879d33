#pragma once
// The digests of a set's pieces, each read from its file and hashed on a
// thread of its own ahead of a copy that writes the pieces out in order.
// One piece is one SHA-256 stream, which a single thread computes no
// faster than a copy moves the bytes; several pieces hashed side by side
// keep up with it. The copy reads the pieces itself, so the hashing never
// holds it up and the bytes need pass through no shared buffer.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sha256.h"
#include "piece_failure.h"
#include "platform/file_system.h"

namespace cleavix {

struct AheadPiece {
    std::string name;
    std::int64_t size = 0;  // as the checksum file counts it
};

struct HashedPiece {
    Sha256Digest digest{};
    PieceFailure failure;  // why the piece could not be hashed whole
    // The file as it was found when its hashing began: a copy that finds
    // it otherwise afterwards did not write the bytes that were hashed.
    std::int64_t modifiedNs = 0;
    bool stopped = false;  // the job was interrupted before the piece was hashed
};

class PieceHashAhead {
  public:
    // Starts hashing `pieces`, which lie in `folder`, in order, on up to
    // `threads` threads. The hashing stops early when `cancelled` is set.
    PieceHashAhead(FileSystem& files, std::string folder, std::vector<AheadPiece> pieces,
                   const std::atomic<bool>& cancelled, int threads);
    // Stops the hashing where it is.
    ~PieceHashAhead();
    PieceHashAhead(const PieceHashAhead&) = delete;
    PieceHashAhead& operator=(const PieceHashAhead&) = delete;

    // The copy has reached piece `index`: the hashing may run that much
    // further ahead. It never runs more than a few pieces, or some
    // buffers' worth of small ones, beyond it, so that a set larger than
    // the memory is not read twice from the disk.
    void Reached(std::size_t index);
    // Waits until piece `index` is hashed, or failed.
    const HashedPiece& Wait(std::size_t index);

  private:
    void Run();
    // Whether piece `index` may be begun now; under mutex_.
    bool MayBegin(std::size_t index) const;
    void Hash(std::size_t index, char* buffer, std::size_t bufferSize);

    FileSystem& files_;
    std::string folder_;
    std::vector<AheadPiece> pieces_;
    std::vector<std::int64_t> starts_;  // each piece's offset in the joined data
    const std::atomic<bool>& cancelled_;
    std::size_t threadCount_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;     // the first piece no thread has begun
    std::size_t reached_ = 0;  // the piece the copy is at
    bool stopping_ = false;
    std::vector<HashedPiece> results_;
    std::vector<bool> done_;
    std::vector<std::thread> threads_;
};

}  // namespace cleavix

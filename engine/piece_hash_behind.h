#pragma once
// The digests of pieces being written in order from a stream (a pipe),
// each hashed on a thread of its own from its file, following the writer
// as the bytes land there. One piece is one SHA-256 stream, which a single
// thread computes more slowly than a pipe fills a piece; hashed from the
// files, the pieces just written are hashed side by side while the next one
// is written, and the copy never waits for the hash of the piece before.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sha256.h"
#include "piece_failure.h"
#include "platform/file_system.h"
#include "thread_pool.h"

namespace cleavix {

class PieceHashBehind {
  public:
    // Hashes on up to `threads` threads; stops early once `cancelled` is set.
    PieceHashBehind(FileSystem& files, const std::atomic<bool>& cancelled, int threads);
    // Stops the hashing where it is.
    ~PieceHashBehind();
    PieceHashBehind(const PieceHashBehind&) = delete;
    PieceHashBehind& operator=(const PieceHashBehind&) = delete;

    // The next piece, created at `path` (`name` in messages). It waits while
    // as many pieces as there are threads are still to be hashed, so that
    // the pieces being hashed are still in the system's cache.
    void Begin(std::string path, std::string name);
    // The current piece's file holds `bytes` more bytes, handed to the
    // system (not waiting in a buffer).
    void Written(std::int64_t bytes);
    // The current piece is whole.
    void End();
    // Waits for every piece; the first failure in piece order, or null and
    // each piece's digest in `digests`. Interrupted, it returns at once.
    const PieceFailure* Finish(std::vector<Sha256Digest>* digests);

  private:
    struct Piece {
        std::string path;
        std::string name;
        std::int64_t written = 0;
        bool ended = false;
        bool done = false;
        Sha256Digest digest{};
        PieceFailure failure;
    };
    // One piece on a thread of the pool.
    void Run(Piece& piece);
    void Hash(Piece& piece, char* buffer, std::size_t bufferSize);
    bool Stopped() const;

    FileSystem& files_;
    const std::atomic<bool>& cancelled_;
    std::size_t threadCount_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> pieces_;  // elements stay where they are while more are added
    std::size_t unfinished_ = 0;
    bool stopping_ = false;
    // Uninitialised, one per thread and made by it: every byte is read
    // into it before it is hashed.
    std::vector<std::unique_ptr<char[]>> buffers_;
    ThreadPool pool_;  // goes first, once the pieces under way have stopped
};

}  // namespace cleavix

#pragma once
// A source of known size read as the age stream sealed from it
// (docs/age.md): the head, then the source's 64 KiB chunks, each sealed
// with its number and, for the last one, its flag. Any route that cuts a
// file takes it as a file of size() bytes. A read seals only the chunks it
// touches: a chunk it holds whole is read and sealed in the caller's
// buffer, and one it takes part of is kept, a few for each thread, for the
// read that goes on from it, so a thread reading a piece in order reads and
// seals each chunk once. The whole chunks of one read are sealed on the
// calling thread and, beside it, on helper threads that the processors the
// crews leave idle run: ten 100 MB pieces on eight crew threads would
// otherwise leave the second round's two pieces to seal alone.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "age/chunk.h"
#include "age/head.h"
#include "age/stream_layout.h"
#include "platform/file_system.h"
#include "thread_pool.h"

namespace cleavix {

// The threads a SealedSource seals with beside its readers, and what each
// reader keeps.
struct SealingThreads {
    int helpers = 0;  // none: each read seals its own chunks alone
    // Chunks a reading thread keeps: one for each piece it fills side by
    // side, so that the pieces do not push each other's chunk out between
    // two reads. Those past its pieces would only hold memory: a thread
    // that ends a piece inside a chunk keeps that chunk until it is pushed
    // out.
    std::size_t keptChunks = 8;
};

class SealedSource : public ReadableFile {
  public:
    // `plain` holds `plainSize` bytes (as measured when it was opened) and
    // outlives this view; `head` is the stream's, with its payload key.
    SealedSource(ReadableFile& plain, std::int64_t plainSize, age::SealedHead head,
                 SealingThreads threads = {});
    ~SealedSource() override;

    std::int64_t size() const { return sealedSize_; }

    // In order, from the place Seek last set. A source that can be read at
    // offsets is read so; otherwise it is read in order, and repositioned
    // only where a seek moved the place.
    ReadResult Read(char* data, std::int64_t size) override;
    IoStatus Seek(std::int64_t offset) override;
    bool CanReadAt() const override { return plain_.CanReadAt(); }
    ReadResult ReadAt(std::int64_t offset, char* data, std::int64_t size) override;
    IoStatus Close() override { return plain_.Close(); }

  private:
    // A sealed chunk a read took part of.
    struct KeptChunk {
        std::uint64_t index = 0;
        bool held = false;
        std::uint64_t lastUse = 0;
        std::vector<std::uint8_t> sealed;
    };
    // What one thread seals with and keeps.
    struct ThreadChunks {
        std::unique_ptr<age::ChunkSealer> sealer;
        std::vector<KeptChunk> chunks;
        std::uint64_t clock = 0;
    };
    // How a chunk's plaintext is read: at its offset, or in order.
    enum class Reading { kAtOffset, kInOrder };
    // A short read: the stream ends where the source ended early.
    static constexpr int kSourceEnded = -1;

    // Whole chunks of one read, sealed by whichever thread takes each next.
    struct Run;

    ReadResult Serve(std::int64_t offset, char* data, std::int64_t size, Reading reading);
    // The read of `size` bytes from `offset` whose chunks `first` to
    // `first + count - 1` it holds whole: those sealed by the helpers
    // beside this thread, which meanwhile serves the rest.
    ReadResult ServeBeside(ThreadChunks& mine, std::int64_t offset, char* data, std::int64_t size,
                           std::uint64_t first, std::uint64_t count);
    // The read sealed on this thread alone.
    ReadResult SealAlone(ThreadChunks& mine, std::int64_t offset, std::uint8_t* out,
                         std::int64_t size, Reading reading);
    // Takes the run's chunks until none is left; `mine` null on a helper.
    void TakeChunks(Run& run, ThreadChunks* mine);
    // Chunk `place`'s plaintext read into `out` and sealed there, its tag
    // after it: 0, an errno, or kSourceEnded.
    int Seal(ThreadChunks& mine, const age::ChunkPlace& place, std::uint8_t* out, Reading reading);
    int ReadPlain(const age::ChunkPlace& place, std::uint8_t* out, Reading reading);
    // Chunk `place` sealed, from this thread's kept chunks or sealed into
    // one of them; as Seal.
    int Kept(ThreadChunks& mine, const age::ChunkPlace& place, Reading reading, KeptChunk** kept);
    ThreadChunks& ThisThreadChunks();

    ReadableFile& plain_;
    const std::uint64_t plainSize_;
    const std::vector<std::uint8_t> headBytes_;
    const age::PayloadKey key_;
    const age::StreamLayout layout_;
    const std::int64_t sealedSize_;
    const std::size_t keptChunks_;
    std::int64_t position_ = 0;       // where Read goes on
    std::int64_t plainPosition_ = 0;  // where the source's own Read goes on
    // The source's first failure, told by every read after the bytes
    // before it: a source read again after a failure is not to be trusted.
    std::atomic<int> failure_{0};
    std::mutex threadsMutex_;  // guards which threads have chunks
    std::map<std::thread::id, ThreadChunks> threads_;
    // Last, so that its threads end before what they use goes.
    std::unique_ptr<ThreadPool> helpers_;
};

}  // namespace cleavix

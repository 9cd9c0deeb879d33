#pragma once
// The recovery volumes' slices as the pieces go by: each volume's slice is
// the sum over the set's files of the file times its constant raised to the
// volume's exponent, so every block of every file is multiplied into every
// volume once, in any order. Several threads add blocks at once, each of
// its own file; the slices are guarded in stripes, so that two threads meet
// only while both are at the same offsets, and a thread that finds a
// stripe taken goes on with another of its block first. Until Finish the
// slices are kept in the alternate mapping of the region arithmetic, whose
// multiply is the fastest, and each block is put into it as it comes in.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "gf16.h"
#include "md5_lanes.h"

namespace cleavix {

// The region arithmetic wants source and destination on the same
// alignment; accumulators start on this boundary.
inline constexpr std::size_t kRecoveryAlign = 64;

// Zeroed memory on kRecoveryAlign, all of it present before the threads
// use it; data() is null when the system had not that much to give.
class AlignedBuffer {
  public:
    explicit AlignedBuffer(std::size_t size);
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    char* data() const { return data_; }

  private:
    std::size_t size_;
    void* store_;
    char* data_ = nullptr;
};

// From one accumulator to the next: the slice on the accumulators'
// alignment.
std::size_t RecoveryStride(std::int64_t sliceSize);

// Bytes of one file of the set that lie at `offset` of its slice.
struct RecoveryBlock {
    std::size_t file = 0;
    std::int64_t offset = 0;
    char* data = nullptr;
    std::size_t size = 0;
    // Bytes from `data` on (at least `size`) that the sums may rewrite
    // as they go, or 0 where the block must stay as it is.
    std::size_t room = 0;
};

class RecoverySums {
  public:
    // Volumes `first` to `first + count - 1` of a set of `sliceSize`
    // slices whose file k has the constant 2^exponents[k].
    RecoverySums(std::int64_t sliceSize, std::int64_t first, std::int64_t count,
                 const std::vector<std::uint32_t>& exponents);
    ~RecoverySums();
    RecoverySums(const RecoverySums&) = delete;
    RecoverySums& operator=(const RecoverySums&) = delete;

    // Each volume's packet hash (engine/par2_packets.h) is then taken on a
    // thread of its own behind the adding threads, a stripe of the slices
    // at a time once every file has added its bytes there, so that the
    // volumes need no pass over their data after the last block. File k
    // adds fileSizes[k] bytes; `setId` is the set's. Call before the first
    // Add. Each stripe, once hashed and final, is handed to `sink` where
    // one is given (on the hashing thread, in order).
    using StripeSink =
        std::function<void(std::size_t e, std::int64_t offset, const char* data, std::size_t size)>;
    void HashBehind(const Md5Digest& setId, const std::vector<std::int64_t>& fileSizes,
                    StripeSink sink = {});

    // False when the memory for the slices or the field's tables could not
    // be had; the sums then take nothing in.
    bool ok() const { return field_ != nullptr && buffer_.data() != nullptr; }

    // Adds the blocks, best several of other files at the same offsets,
    // which are then multiplied into each part of the slices together.
    // Any thread may call it, each with blocks of files of its own; the
    // bytes stay unchanged meanwhile.
    void Add(const std::vector<RecoveryBlock>& blocks);

    std::int64_t first() const { return first_; }
    std::int64_t count() const { return count_; }
    // After the last Add: the slices as the volumes hold them.
    void Finish();
    // After Finish, when hashed behind: the packet hash of volume
    // first() + e.
    std::optional<Md5Digest> PacketHash(std::int64_t e) const;
    // The slice of volume first() + e, sliceSize bytes (after Finish).
    const char* Slice(std::int64_t e) const {
        return buffer_.data() + static_cast<std::size_t>(e) * stride_;
    }

  private:
    // The part [from, to) of the slices, one stripe's, of every block,
    // all in the arithmetic's alternate mapping.
    void AddStripe(const std::vector<RecoveryBlock>& blocks, std::int64_t from, std::int64_t to);
    // Counts the bytes of `blocks` that stripe `stripe` has taken in.
    void Counted(const std::vector<RecoveryBlock>& blocks, std::int64_t stripe);
    // The hashing thread: every stripe in order, each once it is whole
    // (or once Finish says every one is).
    void HashStripes();
    bool Whole(std::int64_t stripe) const;

    std::int64_t first_;
    std::int64_t count_;
    std::size_t stride_;
    const Gf16* field_;
    AlignedBuffer buffer_;
    std::vector<Gf16Factor> factors_;  // file-major: factors_[file * count_ + e]
    std::unique_ptr<std::mutex[]> stripes_;

    std::int64_t sliceSize_;
    // Hashing behind: each stripe's bytes to come and come in, the hashes
    // of up to 16 volumes in each Md5Lanes, the thread and its wake-up.
    std::int64_t stripeCount_ = 0;
    std::vector<std::int64_t> expected_;
    std::unique_ptr<std::atomic<std::int64_t>[]> added_;
    std::vector<Md5Lanes> hashes_;
    std::vector<Md5Digest> finished_;
    StripeSink sink_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> finishing_{false};
    std::atomic<bool> stopping_{false};
    std::thread behind_;
};

}  // namespace cleavix

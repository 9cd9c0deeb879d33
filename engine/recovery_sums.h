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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gf16.h"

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
    // The slice of volume first() + e, sliceSize bytes (after Finish).
    const char* Slice(std::int64_t e) const {
        return buffer_.data() + static_cast<std::size_t>(e) * stride_;
    }

  private:
    // The part [from, to) of the slices, one stripe's, of every block,
    // all in the arithmetic's alternate mapping.
    void AddStripe(const std::vector<RecoveryBlock>& blocks, std::int64_t from, std::int64_t to);

    std::int64_t first_;
    std::int64_t count_;
    std::size_t stride_;
    const Gf16* field_;
    AlignedBuffer buffer_;
    std::vector<Gf16Factor> factors_;  // file-major: factors_[file * count_ + e]
    std::unique_ptr<std::mutex[]> stripes_;
};

}  // namespace cleavix

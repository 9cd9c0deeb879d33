#pragma once
// The checksums that the recovery volumes' format keeps of each source
// file, computed beside the recovery arithmetic: each file's MD5, and the
// MD5 and CRC-32 of the file padded with zeros to the slice size.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_hasher.h"
#include "md5.h"
#include "md5_lanes.h"

namespace cleavix {

struct SliceDigests {
    Md5Digest md5{};
    Md5Digest sliceMd5{};
    std::uint32_t sliceCrc = 0;
};

// One file's checksums, fed its bytes in order on one thread.
class SliceChecksum {
  public:
    SliceChecksum();
    void Update(const char* data, std::size_t size);
    // The file's digests once all its `length` bytes are in, padded with
    // zeros to `sliceSize`.
    SliceDigests Finish(std::uint64_t length, std::uint64_t sliceSize);
    // The MD5s could be computed (EvpDigest::ok).
    bool ok() const { return md5_.ok(); }

  private:
    Md5 md5_;
    std::uint32_t crc_;
};

// The checksums of several files fed side by side on one thread, up to
// kMd5MostLanes of them: their MD5s go through the vector lanes together.
class SliceChecksumLanes {
  public:
    explicit SliceChecksumLanes(std::size_t files);
    // Feeds file i data[i], sizes[i] bytes (0 for none this time).
    void Update(const char* const* data, const std::size_t* sizes);
    // As SliceChecksum::Finish, for file `file`.
    SliceDigests Finish(std::size_t file, std::uint64_t length, std::uint64_t sliceSize);

  private:
    Md5Lanes md5_;
    std::vector<std::uint32_t> crc_;
};

// The source files' checksums on a BlockHasher: several files may be under
// way at once, each numbered (Add(file, ...), End(file, length)).
struct SliceSums {
    std::uint64_t sliceSize = 0;
    using State = SliceChecksum;
    using Result = SliceDigests;
    Result Finish(State& sums, std::uint64_t length) const {
        return sums.Finish(length, sliceSize);
    }
    bool Ok(const State& sums) const { return sums.ok(); }
};

using SliceHasher = BlockHasher<SliceSums>;

}  // namespace cleavix

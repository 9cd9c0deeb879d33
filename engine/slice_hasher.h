#pragma once
// The checksums that the recovery volumes' format keeps of each source
// file, computed beside the recovery arithmetic: each file's MD5, and the
// MD5 and CRC-32 of the file padded with zeros to the slice size.

#include <cstddef>
#include <cstdint>

#include "block_hasher.h"
#include "md5.h"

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

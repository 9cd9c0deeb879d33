#pragma once
// Several independent MD5 streams hashed together, one stream in each
// 32-bit lane of a vector. A single MD5 stream is one long chain of
// dependent steps that no processor runs faster than about 0.7 GB/s; the
// recovery volumes need one such stream per piece, and the pieces a thread
// takes side by side are independent, so their blocks go through the same
// instructions at once. The format uses MD5 as a checksum, not for
// secrecy; libcrypto has no interface for several streams, hence this one.

#include <array>
#include <cstddef>
#include <cstdint>

#include "md5.h"

namespace cleavix {

// The block functions: up to three streams at a time in the scalar
// registers, or 8 or 16 streams in step in a vector. Fewer than seven
// streams go through the scalar one whatever the kernel: a vector lane is
// slower than a scalar stream.
enum class Md5Kernel { kScalar, kAvx2, kAvx512 };

bool Md5KernelSupported(Md5Kernel kernel);
// The widest kernel the processor has.
Md5Kernel BestMd5Kernel();

inline constexpr std::size_t kMd5MostLanes = 16;

// The chaining values of up to 16 streams, word by word, as the vector
// kernels hold them.
struct Md5LaneWords {
    alignas(64) std::array<std::uint32_t, kMd5MostLanes> a;
    alignas(64) std::array<std::uint32_t, kMd5MostLanes> b;
    alignas(64) std::array<std::uint32_t, kMd5MostLanes> c;
    alignas(64) std::array<std::uint32_t, kMd5MostLanes> d;
};

// Runs `blocks` 64-byte blocks of each stream whose bit is set in
// `active` through the block function, stream l's from rows[l] on; the
// other streams are left as they were and their rows not read. Call
// only with a kernel the processor has; lanes beyond its width are run in
// further rounds.
void Md5LaneBlocks(Md5Kernel kernel, Md5LaneWords& words, const unsigned char* const* rows,
                   std::uint32_t active, std::size_t blocks);

// Up to 16 MD5 streams fed side by side.
class Md5Lanes {
  public:
    explicit Md5Lanes(std::size_t lanes, Md5Kernel kernel = BestMd5Kernel());

    std::size_t lanes() const { return lanes_; }
    // Feeds stream l data[l], sizes[l] bytes (0 for none), for every
    // stream at once; streams fed alike go through the vector kernel
    // together.
    void Update(const char* const* data, const std::size_t* sizes);
    // Feeds one stream alone.
    void UpdateOne(std::size_t lane, const char* data, std::size_t size);
    // The digest of everything the stream took so far; it goes on.
    Md5Digest Peek(std::size_t lane) const;
    // The same, and the stream starts anew.
    Md5Digest Final(std::size_t lane);

  private:
    void Reset(std::size_t lane);

    std::size_t lanes_;
    Md5Kernel kernel_;
    Md5LaneWords words_{};
    std::array<std::uint64_t, kMd5MostLanes> length_{};
    // The bytes of each stream short of a whole block.
    std::array<std::array<unsigned char, 64>, kMd5MostLanes> tail_{};
};

}  // namespace cleavix

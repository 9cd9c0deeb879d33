#pragma once
// CRC-32 (the polynomial of zlib and of the recovery volumes' slice
// checksums), on the processor's carry-less multiply where it has one.

#include <cstddef>
#include <cstdint>

namespace cleavix {

// The CRC of everything so far, `crc`, carried on over `size` bytes; 0 to
// begin. The same value as zlib's crc32.
std::uint32_t Crc32(std::uint32_t crc, const char* data, std::size_t size);

// The multiply's path can be had (tests compare it with zlib's).
bool Crc32Folds();

}  // namespace cleavix

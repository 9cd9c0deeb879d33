#pragma once
// A read that goes on until it has what was asked or the file ends: one
// system read may return less than asked.

#include <cstdint>

#include "platform/file_system.h"

namespace cleavix {

// Reads `size` bytes from byte `at` of `in` into `data` (on from where the
// file is, when it cannot read at offsets); fewer only where the file ends.
// The count is what was read, also beside an error.
ReadResult ReadUpTo(ReadableFile& in, std::int64_t at, char* data, std::int64_t size);

}  // namespace cleavix

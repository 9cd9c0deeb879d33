// Decoding one entry's data, wherever its bytes come from: the reader's own
// stream as it walks the archive, or a stream of a worker that reads the
// same archive at the entry's offset while the walk goes on.
#pragma once

#include <cstdint>

#include "input_buffer.h"
#include "lha/lha.h"

namespace cleavix::lha {

// Whether an entry of this header level and method can be decoded.
bool CanDecode(const EntryInfo& e);

// Decodes the `dataSize` bytes that `in` holds next as entry e's data into
// out, checking its length and CRC; a MacBinary-wrapped entry from a
// Macintosh gives its data fork alone. *left receives the entry's bytes not
// consumed.
Status DecodeEntry(const EntryInfo& e, InputBuffer& in, uint64_t dataSize, OutputStream& out,
                   uint64_t* left);

}  // namespace cleavix::lha

// Reading one entry header of level 0, 1 or 2. Every length is checked
// against the bytes that hold it, and the level-0/1 checksum and the header
// CRC (extended header 0x00) are verified before any field is trusted.
#pragma once

#include <cstdint>

#include "input_buffer.h"
#include "lha/lha.h"

namespace cleavix::lha {

// kOk with the entry and the number of data bytes that follow its header;
// kEnd at the end-of-archive byte (*sawEndMarker true) or at the stream's end.
Status ReadEntryHeader(InputBuffer& in, EntryInfo* entry, uint64_t* dataSize, bool* sawEndMarker);

// The MS-DOS date and time (local time) as seconds since 1970 UTC.
int64_t DosTimeToUnix(uint32_t stamp);

}  // namespace cleavix::lha

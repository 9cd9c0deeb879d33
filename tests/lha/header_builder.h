// Entries of every header level built byte by byte, for the kinds of
// archives no tool on this system writes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lha_test_util.h"

namespace cleavix::lha::test {

struct RawEntry {
    int level = 2;
    std::string method = "-lh0-";
    // Level 0: the whole path; level 1: the base header's name field;
    // levels 2 and 3: ext 0x01.
    std::string name;
    std::string folder;  // ext 0x02 when not empty (levels 1 to 3)
    uint8_t os = 'U';
    Bytes data;     // stored as it stands; the header says it is `method`
    Bytes decoded;  // what `data` decodes to, for the sizes and CRC; empty: `data` itself
    uint32_t time = 1700000000;  // Unix time at levels 2 and 3, MS-DOS stamp below
    bool headerCrc = true;       // ext 0x00 at levels 1 to 3
    // Level 2: how far the stored header length falls short of the header
    // (the OS-9/68K port leaves out the two bytes of the field).
    uint16_t lengthShortBy = 0;
    std::vector<std::pair<uint8_t, Bytes>> exts;  // further extended headers
    bool unixArea = false;                        // level 0: LHa for UNIX's extension area
    uint16_t mode = 0100644, uid = 0, gid = 0;    // for the Unix area
};

Bytes BuildEntry(const RawEntry& e);
// The entries one after another, then the end marker when `endMarker`.
Bytes BuildArchive(const std::vector<RawEntry>& entries, bool endMarker = true);

// An AmigaDOS load file: a code hunk holding `code` with a relocation
// block, an empty BSS hunk and a data hunk holding `data`, each padded to
// whole longwords and ended by HUNK_END.
Bytes AmigaProgram(const Bytes& code, const Bytes& data);

Bytes Le16Bytes(uint16_t v);
Bytes Le32Bytes(uint32_t v);
Bytes TextOf(const std::string& s);

}  // namespace cleavix::lha::test

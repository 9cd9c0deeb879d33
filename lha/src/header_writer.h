// Level-2 headers as this library writes them: base header, then the header
// CRC (0x00), the name (0x01), the Windows file times (0x41), 64-bit sizes
// (0x42) for entries that may pass 4 GiB, and the code page (0x46, UTF-8)
// when the name is not plain ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cleavix::lha {

struct HeaderFields {
    char method[5];
    std::string name;
    uint64_t compressedSize = 0;
    uint64_t originalSize = 0;
    int64_t mtime = 0;
    uint16_t crc = 0;
    bool largeSizes = false;
};

// Empty when the header would not fit its 16-bit length.
std::vector<uint8_t> BuildLevel2Header(const HeaderFields& f);

}  // namespace cleavix::lha

#pragma once
// The packets of a PAR 2.0 recovery set, as the Parity Volume Set
// Specification 2.0 lays them out: a 64-byte header (magic, length, the
// MD5 of everything after the hash, the recovery set's ID, the type) and a
// body whose length is a multiple of 4, every number little-endian.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "md5.h"

namespace cleavix {

inline constexpr std::size_t kPar2HeaderSize = 64;
// What the first 16 KiB of a file hash to is part of its identity.
inline constexpr std::int64_t kPar2HeadSize = 16384;

// One source file of the set: each is one input slice of the set's slice
// size, its last bytes padded with zeros.
struct Par2File {
    std::string name;
    std::uint64_t length = 0;
    Md5Digest md5{};       // of the file
    Md5Digest headMd5{};   // of its first 16 KiB, or the whole if shorter
    Md5Digest sliceMd5{};  // of the file padded to the slice size
    std::uint32_t sliceCrc = 0;
    Md5Digest id{};
};

// A source file as its first `headSize` bytes (kPar2HeadSize, or the
// whole file when shorter) make it known: its head's MD5 and its ID.
Par2File Par2FileFromHead(std::string name, std::uint64_t length, const char* head,
                          std::size_t headSize);

// The file's ID: the MD5 of its head's MD5, its length and its name.
Md5Digest Par2FileId(const Md5Digest& headMd5, std::uint64_t length, std::string_view name);

// The format's order of file IDs: as 16-byte little-endian numbers.
bool Par2IdLess(const Md5Digest& a, const Md5Digest& b);

// The exponent n of each file's input constant 2^n, in the order of
// `files` (IDs filled in): the format hands the constants out in the order
// of the IDs, so no file's constant is known before every file's ID is.
std::vector<std::uint32_t> Par2ConstantExponents(const std::vector<Par2File>& files);

struct Par2Set {
    std::uint64_t sliceSize = 0;
    std::vector<Par2File> files;  // in the order of their IDs
    Md5Digest setId{};
};

// The set of `files` (in any order; IDs filled in): sorted, with its ID.
Par2Set MakePar2Set(std::uint64_t sliceSize, std::vector<Par2File> files);

// The packets every file of the set carries: Main, then each file's File
// Description and Input File Slice Checksum packets, then the Creator.
std::string Par2CriticalPackets(const Par2Set& set, std::string_view creator);

// The bytes of the critical packets for source files of these names.
std::uint64_t Par2CriticalSize(const std::vector<std::string>& names, std::string_view creator);

// The header and exponent of a Recovery Slice packet whose data, the
// slice size long, follow it.
std::string Par2RecoveryHeader(const Par2Set& set, std::uint32_t exponent, const char* data);

// What a Recovery Slice packet's hash covers ahead of its data, so that
// the hash can be taken as the data come: the set's ID, the packet's type
// and the exponent.
std::string Par2RecoveryHashStart(const Md5Digest& setId, std::uint32_t exponent);
// The same header with its hash taken so, over the start and the data.
std::string Par2RecoveryHeaderHashed(const Par2Set& set, std::uint32_t exponent,
                                     const Md5Digest& hash);

}  // namespace cleavix

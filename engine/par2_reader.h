#pragma once
// A look into the PAR 2.0 files of a set before anything of them is used:
// the names their File Description packets give are what a rebuild must
// check first, and their recovery slices are where it finds the lost
// bytes. The files are outside input and are read defensively: every
// length and count a packet gives is bounded before anything is kept, no
// packet's body is held unless its kind is bounded small, and anything but
// whole, intact packets of the format's five kinds, of one recovery set,
// is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "md5.h"
#include "platform/file_system.h"

namespace cleavix {

// The most files a recovery set can have: the field has no more input
// constants than this.
inline constexpr std::uint32_t kPar2MostFiles = 32768;

// A source file as its File Description packet gives it.
struct Par2Described {
    Md5Digest id{};
    Md5Digest md5{};
    Md5Digest headMd5{};
    std::uint64_t length = 0;
    std::string name;
};

// A Recovery Slice packet: its exponent and where in the file its data,
// the set's slice size long, start.
struct Par2SliceAt {
    std::uint32_t exponent = 0;
    std::int64_t dataOffset = 0;
};

struct Par2Description {
    bool valid = false;
    Md5Digest setId{};
    // The names of the files the packets describe, in their order, each
    // once.
    std::vector<std::string> names;
    // From the Main packet, when the file holds one (0 and empty when not).
    std::uint64_t sliceSize = 0;
    std::vector<Md5Digest> fileIds;
    // Each described file once, in the order of `names`.
    std::vector<Par2Described> files;
    std::vector<Par2SliceAt> slices;
};

// The file at `path`, read to its end: valid only when it is one packet
// after another to the last byte, each of a known type with the length and
// hash it claims, all of the same recovery set; the Main packet's body
// hashing to the set's ID and listing at most kPar2MostFiles files, its
// slice size a positive multiple of 4 that every recovery slice has; two
// descriptions of the same file alike; and every File Description packet's
// name a plain run of bytes padded with zeros.
Par2Description ReadPar2Description(FileSystem& files, const std::string& path);

}  // namespace cleavix

#pragma once
// A look into the PAR 2.0 files of a set before par2 is handed them: par2
// creates every file that a File Description packet names, wherever the
// name leads, so those names are what a rebuild must check first. The
// files are outside input and are read defensively: nothing is allocated
// by a length the file gives, and anything but whole, intact packets of the
// format's five kinds, of one recovery set, is refused.

#include <string>
#include <vector>

#include "md5.h"
#include "platform/file_system.h"

namespace cleavix {

struct Par2Description {
    bool valid = false;
    Md5Digest setId{};
    // The names of the files the packets describe, in their order, each
    // once.
    std::vector<std::string> names;
};

// The file at `path`, read to its end: valid only when it is one packet
// after another to the last byte, each of a known type with the length and
// hash it claims, all of the same recovery set, and every File Description
// packet's name a plain run of bytes padded with zeros.
Par2Description ReadPar2Description(FileSystem& files, const std::string& path);

}  // namespace cleavix

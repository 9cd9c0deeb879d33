#pragma once
// PAR 2.0 files put together by hand from the format's public description,
// for sets that no split writes: files with other names than the pieces,
// packets cut short or with a wrong hash. Each source file is one slice of
// the set's slice size; the recovery slices have exponents 0, 1, ..., so
// par2 can rebuild as many lost slices as there are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cleavix {

struct Par2SourceFile {
    std::string name;   // as the File Description packet gives it
    std::string bytes;  // at most the slice size
};

// One packet: header (magic, length, hash, set ID, type) and the body,
// padded to a multiple of 4.
std::string Par2TestPacket(std::string_view setId, std::string_view type, std::string body);

class Par2TestSet {
  public:
    Par2TestSet(std::uint64_t sliceSize, std::vector<Par2SourceFile> files);

    // Main, a File Description and a slice checksum packet for each file,
    // and a Creator: what the index holds.
    std::string Index() const;
    // The same, then `slices` Recovery Slice packets, of exponents 0 on.
    std::string Volume(int slices = 1) const;
    // The set's ID, as the packets carry it.
    const std::string& setId() const { return setId_; }

  private:
    std::uint64_t sliceSize_;
    std::vector<Par2SourceFile> files_;
    std::vector<std::string> ids_;          // in the order of files_
    std::vector<std::uint16_t> constants_;  // likewise
    std::string main_;
    std::string setId_;
};

}  // namespace cleavix

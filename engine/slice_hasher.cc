#include "slice_hasher.h"

#include <algorithm>
#include <vector>

#include "crc32.h"

namespace cleavix {
namespace {

// The zeros a short file is padded with, fed to the checksums in steps.
constexpr std::size_t kZeroStep = 64 * 1024;
const char* Zeros() {
    static const std::vector<char> zeros(kZeroStep, 0);
    return zeros.data();
}

}  // namespace

SliceChecksum::SliceChecksum() : crc_(Crc32(0, nullptr, 0)) {}

void SliceChecksum::Update(const char* data, std::size_t size) {
    md5_.Update(data, size);
    crc_ = Crc32(crc_, data, size);
}

SliceDigests SliceChecksum::Finish(std::uint64_t length, std::uint64_t sliceSize) {
    SliceDigests digests;
    digests.md5 = md5_.Peek();
    for (std::uint64_t left = sliceSize - std::min(sliceSize, length); left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kZeroStep));
        Update(Zeros(), n);
        left -= n;
    }
    digests.sliceMd5 = md5_.Final();
    digests.sliceCrc = crc_;
    return digests;
}

SliceChecksumLanes::SliceChecksumLanes(std::size_t files)
    : md5_(files), crc_(files, Crc32(0, nullptr, 0)) {}

void SliceChecksumLanes::Update(const char* const* data, const std::size_t* sizes) {
    md5_.Update(data, sizes);
    for (std::size_t i = 0; i < crc_.size(); ++i) {
        if (sizes[i] > 0) crc_[i] = Crc32(crc_[i], data[i], sizes[i]);
    }
}

SliceDigests SliceChecksumLanes::Finish(std::size_t file, std::uint64_t length,
                                        std::uint64_t sliceSize) {
    SliceDigests digests;
    // The bytes are hashed once: a piece as long as the slice has the
    // same digest for both, a short last one its padding hashed on.
    digests.md5 = md5_.Peek(file);
    for (std::uint64_t left = sliceSize - std::min(sliceSize, length); left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kZeroStep));
        md5_.UpdateOne(file, Zeros(), n);
        crc_[file] = Crc32(crc_[file], Zeros(), n);
        left -= n;
    }
    digests.sliceMd5 = md5_.Final(file);  // and the lane starts anew
    digests.sliceCrc = crc_[file];
    crc_[file] = Crc32(0, nullptr, 0);
    return digests;
}

}  // namespace cleavix

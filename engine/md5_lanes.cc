#include "md5_lanes.h"

#include <algorithm>
#include <cstring>

namespace cleavix {

Md5Lanes::Md5Lanes(std::size_t lanes, Md5Kernel kernel)
    : lanes_(std::min(lanes, kMd5MostLanes)),
      kernel_(Md5KernelSupported(kernel) ? kernel : Md5Kernel::kScalar) {
    for (std::size_t l = 0; l < kMd5MostLanes; ++l) Reset(l);
}

void Md5Lanes::Reset(std::size_t lane) {
    words_.a[lane] = 0x67452301;
    words_.b[lane] = 0xefcdab89;
    words_.c[lane] = 0x98badcfe;
    words_.d[lane] = 0x10325476;
    length_[lane] = 0;
}

void Md5Lanes::Update(const char* const* data, const std::size_t* sizes) {
    std::array<const unsigned char*, kMd5MostLanes> at{};
    std::array<std::size_t, kMd5MostLanes> blocks{};
    for (std::size_t l = 0; l < lanes_; ++l) {
        if (sizes[l] == 0) continue;
        at[l] = reinterpret_cast<const unsigned char*>(data[l]);
        std::size_t left = sizes[l];
        // A block begun by an earlier call is completed first, alone.
        if (const std::size_t held = length_[l] % 64; held > 0) {
            const std::size_t n = std::min(left, 64 - held);
            std::memcpy(tail_[l].data() + held, at[l], n);
            if (held + n == 64) {
                const unsigned char* row = tail_[l].data();
                std::array<const unsigned char*, kMd5MostLanes> rows{};
                rows[l] = row;
                Md5LaneBlocks(Md5Kernel::kScalar, words_, rows.data(), 1u << l, 1);
            }
            at[l] += n;
            left -= n;
        }
        length_[l] += sizes[l];
        blocks[l] = left / 64;
    }
    // The streams' whole blocks in rounds: every stream with blocks left
    // takes as many as the one with fewest has, in step.
    for (;;) {
        std::uint32_t active = 0;
        std::size_t fewest = 0;
        for (std::size_t l = 0; l < lanes_; ++l) {
            if (blocks[l] == 0) continue;
            active |= 1u << l;
            fewest = fewest == 0 ? blocks[l] : std::min(fewest, blocks[l]);
        }
        if (active == 0) break;
        Md5LaneBlocks(kernel_, words_, at.data(), active, fewest);
        for (std::size_t l = 0; l < lanes_; ++l) {
            if (blocks[l] == 0) continue;
            at[l] += fewest * 64;
            blocks[l] -= fewest;
        }
    }
    for (std::size_t l = 0; l < lanes_; ++l) {
        if (sizes[l] == 0) continue;
        const std::size_t held = length_[l] % 64;
        // What is left short of a block waits for the next call; when the
        // call began and ended inside one block, it was copied already.
        if (held > 0 && held <= sizes[l]) std::memcpy(tail_[l].data(), at[l], held);
    }
}

void Md5Lanes::UpdateOne(std::size_t lane, const char* data, std::size_t size) {
    std::array<const char*, kMd5MostLanes> rows{};
    std::array<std::size_t, kMd5MostLanes> sizes{};
    rows[lane] = data;
    sizes[lane] = size;
    Update(rows.data(), sizes.data());
}

Md5Digest Md5Lanes::Peek(std::size_t lane) const {
    // The padding: a one bit, zeros up to 8 bytes short of a block's end,
    // and the length in bits, least significant byte first.
    Md5LaneWords words = words_;
    const std::size_t held = length_[lane] % 64;
    unsigned char last[128] = {};
    std::memcpy(last, tail_[lane].data(), held);
    last[held] = 0x80;
    const std::size_t size = held < 56 ? 64 : 128;
    const std::uint64_t bits = length_[lane] * 8;
    for (int i = 0; i < 8; ++i)
        last[size - 8 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
    std::array<const unsigned char*, kMd5MostLanes> rows{};
    rows[lane] = last;
    Md5LaneBlocks(Md5Kernel::kScalar, words, rows.data(), 1u << lane, size / 64);
    Md5Digest digest{};
    const std::uint32_t out[4] = {words.a[lane], words.b[lane], words.c[lane], words.d[lane]};
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i)
            digest[static_cast<std::size_t>(4 * w + i)] =
                static_cast<std::uint8_t>(out[w] >> (8 * i));
    }
    return digest;
}

Md5Digest Md5Lanes::Final(std::size_t lane) {
    const Md5Digest digest = Peek(lane);
    Reset(lane);
    return digest;
}

}  // namespace cleavix

// -lz5- (LArc): byte-oriented LZSS over a 4 KiB ring buffer. A flag byte
// announces eight items, lowest bit first: 1 is a literal byte, 0 two bytes
// holding a 12-bit ring position (low eight bits, then the high four in the
// upper half of the second byte) and a length of 3 to 18 in its lower half.
// The ring starts with a fixed pattern that lets the first bytes of runs and
// sequences match, and is first written at 4096 - 18.
#include <cstring>

#include "bit_reader.h"
#include "lz_window.h"
#include "methods.h"

namespace cleavix::lha {
namespace {

constexpr uint32_t kRing = 4096;
constexpr uint32_t kMaxMatch = 18;
constexpr uint32_t kStart = kRing - kMaxMatch;

// The ring as LArc's decoder starts it, indexed by the positions the stream
// sends: each byte value 13 times from position 0, then 0 .. 255, 255 .. 0
// and 128 zeros; spaces up to the first write position, and zeros in the 18
// bytes from there, which a match can read before they are first written.
void FillRing(uint8_t* ring) {
    uint8_t* p = ring;
    for (int v = 0; v < 256; ++v, p += 13) std::memset(p, v, 13);
    for (int v = 0; v < 256; ++v) *p++ = static_cast<uint8_t>(v);
    for (int v = 255; v >= 0; --v) *p++ = static_cast<uint8_t>(v);
    std::memset(p, 0, 128);
    p += 128;
    std::memset(p, ' ', static_cast<size_t>(ring + kStart - p));
    std::memset(ring + kStart, 0, kMaxMatch);
}

class Lz5Decoder : public WindowDecoder {
  public:
    Lz5Decoder(EntryData& in, uint64_t size) : WindowDecoder(kRing, kMaxMatch, size), bits_(in) {
        uint8_t ring[kRing];
        FillRing(ring);
        // The window ends with the byte just before the first write position.
        for (uint32_t i = 0; i < kRing; ++i) initialWindow()[i] = ring[(kStart + i) % kRing];
    }
    ~Lz5Decoder() override { bits_.Release(); }

  private:
    Status Decode(size_t limit) override {
        pos_ = Run(buf_.get(), pos_, limit, bits_, &flags_, &ring_);
        if (!bits_.failed()) return Status::kOk;
        return bits_.ioError() ? Status::kIoError : Status::kBadData;
    }

    // `out` is restrict so that its byte stores are not taken to change the
    // bit reader, whose state then stays in registers.
    static size_t Run(uint8_t* __restrict out, size_t pos, size_t limit, BitReader& bits,
                      uint32_t* flagsState, uint32_t* ringState) {
        uint32_t flags = *flagsState;
        uint32_t ring = *ringState;
        while (pos < limit && !bits.failed()) {
            flags >>= 1;
            if ((flags & 0x100) == 0) flags = bits.Get(8) | 0xFF00;
            if (flags & 1) {
                out[pos++] = static_cast<uint8_t>(bits.Get(8));
                ++ring;
                continue;
            }
            uint32_t v = bits.Get(16);  // low position byte, then high nibble and length
            uint32_t from = v >> 8 | (v & 0xF0) << 4;
            uint32_t len = (v & 0x0F) + 3;
            CopyMatch(out + pos, RingDistance(ring, from, kRing), len);
            pos += len;
            ring += len;
        }
        *flagsState = flags;
        *ringState = ring;
        return pos;
    }

    BitReader bits_;
    uint32_t flags_ = 0;      // the flag byte, shifted down; bit 8 marks what is left of it
    uint32_t ring_ = kStart;  // where the next byte goes in the encoder's ring
};

}  // namespace

std::unique_ptr<Decoder> MakeLz5Decoder(const MethodTable&, EntryData& in, uint64_t size) {
    return std::make_unique<Lz5Decoder>(in, size);
}

}  // namespace cleavix::lha

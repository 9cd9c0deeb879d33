// Decoder for the static-Huffman LZ77 methods -lh4- to -lh7-. Output goes
// into one flat buffer: the window of history followed by a chunk of new
// bytes, so that match copies need no wrap-around; after each chunk the
// window slides down. Memory is the window plus a fixed chunk.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bit_reader.h"
#include "huffman_decoder.h"
#include "lzh_constants.h"
#include "methods.h"

namespace cleavix::lha {
namespace {

using namespace lzh;

constexpr size_t kChunk = 128 * 1024;
constexpr size_t kMargin = kMaxMatch + 8;

class LzhDecoder : public Decoder {
  public:
    LzhDecoder(const MethodTable& m, EntryData& in, uint64_t size)
        : bits_(in),
          window_(size_t{1} << (m.positionCodes - 1)),
          positionCodes_(m.positionCodes),
          positionBits_(m.positionBits),
          // A small entry needs no more than itself after the window.
          chunk_(static_cast<size_t>(std::min<uint64_t>(kChunk, size))),
          buf_(new uint8_t[window_ + chunk_ + kMargin]),
          pos_(window_),
          left_(size),
          chars_(kCharCodes, 12),
          pre_(kPreCodes, 8),
          positions_(kMaxPositionCodes, 8) {
        // The window starts out as spaces, as every LHA decoder has it.
        std::memset(buf_.get(), ' ', window_);
    }

    ~LzhDecoder() override { bits_.Release(); }

    Status Next(const uint8_t** data, size_t* size) override {
        *size = 0;
        if (left_ == 0) return Status::kOk;
        if (pos_ >= window_ + chunk_) {
            std::memmove(buf_.get(), buf_.get() + pos_ - window_, window_);
            pos_ = window_;
        }
        size_t start = pos_;
        // left_ may be near 2^64 (ext 0x42), so it is never added to pos_.
        size_t room = window_ + chunk_ - pos_;
        Status st = Decode(pos_ + static_cast<size_t>(std::min<uint64_t>(room, left_)));
        if (st != Status::kOk) return st;
        size_t produced = static_cast<size_t>(std::min<uint64_t>(pos_ - start, left_));
        left_ -= produced;
        *data = buf_.get() + start;
        *size = produced;
        return Status::kOk;
    }

  private:
    Status Fail() const { return bits_.ioError() ? Status::kIoError : Status::kBadData; }

    // Decodes codes until pos_ reaches limit (a match may run past it).
    Status Decode(size_t limit) {
        uint8_t* out = buf_.get();
        size_t pos = pos_;
        while (pos < limit) {
            if (blockLeft_ == 0) {
                blockLeft_ = bits_.Get(16);
                if (blockLeft_ == 0 || ReadTrees() != 0) return Fail();
            }
            --blockLeft_;
            int c = chars_.Decode(bits_);
            if (c < 0) return Fail();
            if (c < kLiteralCodes) {
                out[pos++] = static_cast<uint8_t>(c);
                continue;
            }
            size_t len = static_cast<size_t>(c - kLiteralCodes + kMinMatch);
            int p = positions_.Decode(bits_);
            if (p < 0) return Fail();
            size_t dist =
                p <= 1 ? static_cast<size_t>(p) : (size_t{1} << (p - 1)) + bits_.Get(p - 1);
            dist += 1;
            const uint8_t* src = out + pos - dist;
            uint8_t* dst = out + pos;
            if (dist >= 8) {
                for (size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
            } else {
                for (size_t i = 0; i < len; ++i) dst[i] = src[i];
            }
            pos += len;
            if (bits_.failed()) break;
        }
        pos_ = pos;
        return bits_.failed() ? Fail() : Status::kOk;
    }

    // Code lengths of the pretree or the position tree: 3 bits each, 7
    // extended by a run of 1 bits.
    int ReadLengths(HuffmanDecoder& tree, int maxCodes, int countBits, int skipAfter) {
        int n = static_cast<int>(bits_.Get(countBits));
        if (n == 0) {
            int only = static_cast<int>(bits_.Get(countBits));
            if (only >= maxCodes) return 1;
            tree.SetSingle(only);
            return 0;
        }
        if (n > maxCodes) return 1;
        uint8_t lengths[kPreCodes > kMaxPositionCodes ? kPreCodes : kMaxPositionCodes] = {};
        int i = 0;
        while (i < n) {
            int len = static_cast<int>(bits_.Get(3));
            if (len == 7) {
                while (bits_.Get(1) == 1) {
                    if (++len > kMaxCodeBits || bits_.failed()) return 1;
                }
            }
            lengths[i++] = static_cast<uint8_t>(len);
            if (i == skipAfter) {
                int zeros = static_cast<int>(bits_.Get(2));
                if (i + zeros > n) return 1;
                i += zeros;
            }
        }
        return tree.Build(lengths, maxCodes);
    }

    int ReadCharLengths() {
        int n = static_cast<int>(bits_.Get(kCharCountBits));
        if (n == 0) {
            int only = static_cast<int>(bits_.Get(kCharCountBits));
            if (only >= kCharCodes) return 1;
            chars_.SetSingle(only);
            return 0;
        }
        if (n > kCharCodes) return 1;
        uint8_t lengths[kCharCodes] = {};
        int i = 0;
        while (i < n) {
            int s = pre_.Decode(bits_);
            if (s < 0 || bits_.failed()) return 1;
            if (s > 2) {
                lengths[i++] = static_cast<uint8_t>(s - 2);
                continue;
            }
            int zeros = s == 0   ? 1
                        : s == 1 ? static_cast<int>(bits_.Get(4)) + 3
                                 : static_cast<int>(bits_.Get(9)) + 20;
            if (i + zeros > n) return 1;
            i += zeros;
        }
        return chars_.Build(lengths, kCharCodes);
    }

    int ReadTrees() {
        if (ReadLengths(pre_, kPreCodes, kPreCountBits, 3) != 0) return 1;
        if (ReadCharLengths() != 0) return 1;
        if (ReadLengths(positions_, positionCodes_, positionBits_, -1) != 0) return 1;
        return bits_.failed() ? 1 : 0;
    }

    BitReader bits_;
    size_t window_;
    int positionCodes_;
    int positionBits_;
    size_t chunk_;
    std::unique_ptr<uint8_t[]> buf_;
    size_t pos_;
    uint64_t left_;
    uint32_t blockLeft_ = 0;
    HuffmanDecoder chars_;
    HuffmanDecoder pre_;
    HuffmanDecoder positions_;
};

}  // namespace

std::unique_ptr<Decoder> MakeLzhDecoder(const MethodTable& method, EntryData& in, uint64_t size) {
    return std::make_unique<LzhDecoder>(method, in, size);
}

}  // namespace cleavix::lha

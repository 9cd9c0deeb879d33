// Decoder for the static-Huffman LZ77 methods -lh4- to -lh7- and -lhx-:
// blocks of codes, each with its own three trees.
#include <cstring>

#include "bit_reader.h"
#include "huffman_decoder.h"
#include "lz_window.h"
#include "lzh_constants.h"
#include "methods.h"

namespace cleavix::lha {
namespace {

using namespace lzh;

class LzhDecoder : public WindowDecoder {
  public:
    // The position codes reach 2^(positionCodes - 1) back, a little further
    // than the nominal window of -lh4-; the window is sized by what the codes can say.
    LzhDecoder(const MethodTable& m, EntryData& in, uint64_t size)
        : WindowDecoder(size_t{1} << (m.positionCodes - 1), kMaxMatch, size),
          bits_(in),
          positionCodes_(m.positionCodes),
          positionBits_(m.positionBits),
          chars_(kCharCodes, 12),
          pre_(kPreCodes, 8),
          positions_(kMaxPositionCodes, 8) {
        // The window starts out as spaces, as every LHA decoder has it.
        std::memset(initialWindow(), ' ', window_);
    }

    ~LzhDecoder() override { bits_.Release(); }

  private:
    Status Fail() const { return bits_.ioError() ? Status::kIoError : Status::kBadData; }

    Status Decode(size_t limit) override {
        uint8_t* out = buf_.get();
        size_t pos = pos_;
        LocalBits bits(bits_);
        const auto fail = [&] {
            bits.Put();
            return Fail();
        };
        while (pos < limit) {
            if (blockLeft_ == 0) {
                bits.Put();
                blockLeft_ = bits_.Get(16);
                if (blockLeft_ == 0 || ReadTrees() != 0) return Fail();
                bits.Take();
            }
            --blockLeft_;
            int c = chars_.Decode(bits);
            if (c < 0) return fail();
            if (c < kLiteralCodes) {
                out[pos++] = static_cast<uint8_t>(c);
                continue;
            }
            size_t len = static_cast<size_t>(c - kLiteralCodes + kMinMatch);
            int p = positions_.Decode(bits);
            if (p < 0) return fail();
            size_t dist =
                p <= 1 ? static_cast<size_t>(p) : (size_t{1} << (p - 1)) + bits.Get(p - 1);
            dist += 1;
            CopyMatch(out + pos, dist, len);
            pos += len;
            if (bits_.failed()) break;
        }
        bits.Put();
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
    int positionCodes_;
    int positionBits_;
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

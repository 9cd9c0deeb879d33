#include "tests/engine/par2_test_writer.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace cleavix {
namespace {

constexpr std::size_t kHeadBytes = 16384;

std::string Md5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string Le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// GF(2^16) with the format's generator x^16 + x^12 + x^3 + x + 1.
std::uint16_t Multiply(std::uint16_t a, std::uint16_t b) {
    std::uint32_t product = 0;
    std::uint32_t shifted = a;
    for (int bit = 0; bit < 16; ++bit) {
        if (b & (1u << bit)) product ^= shifted;
        shifted <<= 1;
        if (shifted & 0x10000) shifted ^= 0x1100B;
    }
    return static_cast<std::uint16_t>(product);
}

std::uint16_t Power(std::uint16_t base, std::uint32_t exponent) {
    std::uint16_t result = 1;
    for (std::uint32_t i = 0; i < exponent; ++i) result = Multiply(result, base);
    return result;
}

void PadTo4(std::string& bytes) {
    bytes.append((4 - bytes.size() % 4) % 4, '\0');
}

}  // namespace

std::string Par2TestPacket(std::string_view setId, std::string_view type, std::string body) {
    PadTo4(body);
    std::string hashed(setId);
    hashed.append(type);
    hashed += body;
    std::string packet("PAR2\0PKT", 8);
    packet += Le(8 + 8 + 16 + hashed.size(), 8);
    packet += Md5(hashed);
    packet += hashed;
    return packet;
}

Par2TestSet::Par2TestSet(std::uint64_t sliceSize, std::vector<Par2SourceFile> files)
    : sliceSize_(sliceSize), files_(std::move(files)) {
    for (const Par2SourceFile& file : files_) {
        ids_.push_back(Md5(Md5(std::string_view(file.bytes).substr(0, kHeadBytes)) +
                           Le(file.bytes.size(), 8) + file.name));
    }
    // The Main packet lists the IDs in order, as 128-bit little-endian
    // numbers.
    std::vector<std::string> sorted = ids_;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    });
    main_ = Le(sliceSize_, 8) + Le(files_.size(), 4);
    for (const std::string& id : sorted) main_ += id;
    setId_ = Md5(main_);
    // The slices in that order take the constants 2^n, n running over the
    // numbers that 3, 5, 17 and 257 do not divide.
    std::vector<std::uint16_t> byRank;
    for (std::uint32_t n = 1; byRank.size() < files_.size(); ++n) {
        if (n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0) byRank.push_back(Power(2, n));
    }
    for (const std::string& id : ids_) {
        const auto rank = std::find(sorted.begin(), sorted.end(), id) - sorted.begin();
        constants_.push_back(byRank[static_cast<std::size_t>(rank)]);
    }
}

std::string Par2TestSet::Index() const {
    std::string out = Par2TestPacket(setId_, std::string("PAR 2.0\0Main\0\0\0\0", 16), main_);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const std::string& bytes = files_[i].bytes;
        out += Par2TestPacket(setId_, std::string("PAR 2.0\0FileDesc", 16),
                              ids_[i] + Md5(bytes) + Md5(bytes.substr(0, kHeadBytes)) +
                                  Le(bytes.size(), 8) + files_[i].name);
        std::string slice = bytes;
        slice.resize(sliceSize_, '\0');
        const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(slice.data()),
                               static_cast<uInt>(slice.size()));
        out += Par2TestPacket(setId_, std::string("PAR 2.0\0IFSC\0\0\0\0", 16),
                              ids_[i] + Md5(slice) + Le(crc, 4));
    }
    out += Par2TestPacket(setId_, std::string("PAR 2.0\0Creator\0", 16), "test writer");
    return out;
}

std::string Par2TestSet::Volume(int slices) const {
    std::string out = Index();
    for (int exponent = 0; exponent < slices; ++exponent) {
        // Little-endian 16-bit words, each file's slice padded with zeros.
        std::vector<std::uint16_t> parity(sliceSize_ / 2, 0);
        for (std::size_t f = 0; f < files_.size(); ++f) {
            std::string slice = files_[f].bytes;
            slice.resize(sliceSize_, '\0');
            const std::uint16_t factor = Power(constants_[f], static_cast<std::uint32_t>(exponent));
            for (std::size_t w = 0; w < parity.size(); ++w) {
                const auto word =
                    static_cast<std::uint16_t>(static_cast<std::uint8_t>(slice[2 * w]) |
                                               static_cast<std::uint8_t>(slice[2 * w + 1]) << 8);
                parity[w] ^= Multiply(factor, word);
            }
        }
        std::string data;
        for (const std::uint16_t word : parity) data += Le(word, 2);
        out += Par2TestPacket(setId_, std::string("PAR 2.0\0RecvSlic", 16),
                              Le(static_cast<std::uint64_t>(exponent), 4) + data);
    }
    return out;
}

}  // namespace cleavix

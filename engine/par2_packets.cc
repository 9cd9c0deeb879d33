#include "par2_packets.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "gf16.h"

namespace cleavix {
namespace {

constexpr std::string_view kMagic{"PAR2\0PKT", 8};
constexpr std::string_view kMainType{"PAR 2.0\0Main\0\0\0\0", 16};
constexpr std::string_view kFileDescType{"PAR 2.0\0FileDesc", 16};
constexpr std::string_view kSliceChecksumType{"PAR 2.0\0IFSC\0\0\0\0", 16};
constexpr std::string_view kRecoveryType{"PAR 2.0\0RecvSlic", 16};
constexpr std::string_view kCreatorType{"PAR 2.0\0Creator\0", 16};

// Offsets in the header.
constexpr std::size_t kHashAt = 16;
constexpr std::size_t kSetIdAt = 32;

void Put64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
void PutDigest(std::string& out, const Md5Digest& digest) {
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}
void PadTo4(std::string& out) {
    while (out.size() % 4 != 0) out += '\0';
}

// The header for a body of `bodySize` bytes, its hash left empty.
std::string Header(const Md5Digest& setId, std::string_view type, std::uint64_t bodySize) {
    std::string header;
    header.reserve(kPar2HeaderSize);
    header.append(kMagic);
    Put64(header, kPar2HeaderSize + bodySize);
    header.append(16, '\0');
    PutDigest(header, setId);
    header.append(type);
    return header;
}

void SetHash(std::string& header, const Md5Digest& hash) {
    std::memcpy(header.data() + kHashAt, hash.data(), hash.size());
}

// A whole packet with its body in memory.
void AppendPacket(std::string& out, const Md5Digest& setId, std::string_view type,
                  std::string_view body) {
    std::string packet = Header(setId, type, body.size());
    packet.append(body);
    SetHash(packet, Md5Of(packet.data() + kSetIdAt, packet.size() - kSetIdAt));
    out += packet;
}

}  // namespace

Md5Digest Par2FileId(const Md5Digest& headMd5, std::uint64_t length, std::string_view name) {
    std::string text;
    PutDigest(text, headMd5);
    Put64(text, length);
    text.append(name);
    return Md5Of(text.data(), text.size());
}

Par2File Par2FileFromHead(std::string name, std::uint64_t length, const char* head,
                          std::size_t headSize) {
    Par2File file;
    file.name = std::move(name);
    file.length = length;
    file.headMd5 = Md5Of(head, headSize);
    file.id = Par2FileId(file.headMd5, file.length, file.name);
    return file;
}

bool Par2IdLess(const Md5Digest& a, const Md5Digest& b) {
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

std::vector<std::uint32_t> Par2ConstantExponents(const std::vector<Par2File>& files) {
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return Par2IdLess(files[a].id, files[b].id); });
    const std::vector<std::uint32_t> byRank = InputConstantExponents(order.size());
    std::vector<std::uint32_t> exponents(files.size());
    for (std::size_t rank = 0; rank < order.size(); ++rank) exponents[order[rank]] = byRank[rank];
    return exponents;
}

Par2Set MakePar2Set(std::uint64_t sliceSize, std::vector<Par2File> files) {
    Par2Set set;
    set.sliceSize = sliceSize;
    for (Par2File& file : files) file.id = Par2FileId(file.headMd5, file.length, file.name);
    std::sort(files.begin(), files.end(),
              [](const Par2File& a, const Par2File& b) { return Par2IdLess(a.id, b.id); });
    set.files = std::move(files);
    std::string main;
    Put64(main, sliceSize);
    Put32(main, static_cast<std::uint32_t>(set.files.size()));
    for (const Par2File& file : set.files) PutDigest(main, file.id);
    // The set's ID is the MD5 of the Main packet's body.
    set.setId = Md5Of(main.data(), main.size());
    return set;
}

std::string Par2CriticalPackets(const Par2Set& set, std::string_view creator) {
    std::string out;
    std::string main;
    Put64(main, set.sliceSize);
    Put32(main, static_cast<std::uint32_t>(set.files.size()));
    for (const Par2File& file : set.files) PutDigest(main, file.id);
    AppendPacket(out, set.setId, kMainType, main);
    for (const Par2File& file : set.files) {
        std::string description;
        PutDigest(description, file.id);
        PutDigest(description, file.md5);
        PutDigest(description, file.headMd5);
        Put64(description, file.length);
        description.append(file.name);
        PadTo4(description);
        AppendPacket(out, set.setId, kFileDescType, description);

        std::string checksums;
        PutDigest(checksums, file.id);
        PutDigest(checksums, file.sliceMd5);
        Put32(checksums, file.sliceCrc);
        AppendPacket(out, set.setId, kSliceChecksumType, checksums);
    }
    std::string name(creator);
    PadTo4(name);
    AppendPacket(out, set.setId, kCreatorType, name);
    return out;
}

std::uint64_t Par2CriticalSize(const std::vector<std::string>& names, std::string_view creator) {
    const auto round4 = [](std::uint64_t n) { return (n + 3) / 4 * 4; };
    // Main: slice size, count and an ID per file; per file a File
    // Description (three digests, the length, the name) and an Input File
    // Slice Checksum (ID, MD5, CRC-32); the Creator's text.
    std::uint64_t size = kPar2HeaderSize + 12 + 16 * names.size();
    for (const std::string& name : names)
        size += kPar2HeaderSize + 56 + round4(name.size()) + kPar2HeaderSize + 36;
    return size + kPar2HeaderSize + round4(creator.size());
}

std::string Par2RecoveryHeader(const Par2Set& set, std::uint32_t exponent, const char* data) {
    const std::string start = Par2RecoveryHashStart(set.setId, exponent);
    Md5 hash;
    hash.Update(start.data(), start.size());
    hash.Update(data, set.sliceSize);
    return Par2RecoveryHeaderHashed(set, exponent, hash.Final());
}

std::string Par2RecoveryHashStart(const Md5Digest& setId, std::uint32_t exponent) {
    std::string header = Header(setId, kRecoveryType, 0);
    Put32(header, exponent);
    return header.substr(kSetIdAt);
}

std::string Par2RecoveryHeaderHashed(const Par2Set& set, std::uint32_t exponent,
                                     const Md5Digest& hash) {
    std::string header = Header(set.setId, kRecoveryType, 4 + set.sliceSize);
    Put32(header, exponent);
    SetHash(header, hash);
    return header;
}

}  // namespace cleavix

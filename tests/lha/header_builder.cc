#include "header_builder.h"

#include <algorithm>

#include "lha/lha.h"

namespace cleavix::lha::test {
namespace {

void Append(Bytes& to, const Bytes& b) {
    to.insert(to.end(), b.begin(), b.end());
}

void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The extended headers of the entry in order, ext 0x00 first.
std::vector<std::pair<uint8_t, Bytes>> ExtList(const RawEntry& e) {
    std::vector<std::pair<uint8_t, Bytes>> list;
    if (e.headerCrc) list.push_back({0x00, Bytes{0, 0}});
    if (e.level >= 2) list.push_back({0x01, TextOf(e.name)});
    if (!e.folder.empty()) list.push_back({0x02, TextOf(e.folder)});
    for (const auto& x : e.exts) list.push_back(x);
    return list;
}

// The chain as bytes, each header followed by the size of the next one;
// *firstSize receives the size of the first. Returns the offset of ext
// 0x00's CRC within the chain, or -1.
Bytes Chain(const std::vector<std::pair<uint8_t, Bytes>>& list, size_t sizeBytes, size_t* firstSize,
            long* crcAt) {
    Bytes out;
    *crcAt = -1;
    *firstSize = list.empty() ? 0 : 1 + list[0].second.size() + sizeBytes;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].first == 0x00) *crcAt = static_cast<long>(out.size() + 1);
        out.push_back(list[i].first);
        Append(out, list[i].second);
        size_t next = i + 1 < list.size() ? 1 + list[i + 1].second.size() + sizeBytes : 0;
        Append(out, sizeBytes == 2 ? Le16Bytes(static_cast<uint16_t>(next))
                                   : Le32Bytes(static_cast<uint32_t>(next)));
    }
    return out;
}

void SetHeaderCrc(Bytes& header, long at) {
    if (at < 0) return;
    Put16(header, static_cast<size_t>(at), 0);
    Put16(header, static_cast<size_t>(at), Crc16(0, header.data(), header.size()));
}

const Bytes& Decoded(const RawEntry& e) {
    return e.decoded.empty() ? e.data : e.decoded;
}

// Method, sizes, time, attribute byte and level: offsets 2 to 20.
Bytes Common(const RawEntry& e, uint64_t skip, uint8_t attribute) {
    Bytes b = TextOf(e.method.substr(0, 5));
    Append(b, Le32Bytes(static_cast<uint32_t>(skip)));
    Append(b, Le32Bytes(static_cast<uint32_t>(Decoded(e).size())));
    Append(b, Le32Bytes(e.time));
    b.push_back(attribute);
    b.push_back(static_cast<uint8_t>(e.level));
    return b;
}

Bytes ShortHeader(const Bytes& body) {
    unsigned sum = 0;
    for (uint8_t c : body) sum += c;
    // Sized first and filled in place: gcc 12 at -O3 warns of bounds on an
    // insert into a two-byte vector that it then grows.
    Bytes h(2 + body.size());
    h[0] = static_cast<uint8_t>(body.size());
    h[1] = static_cast<uint8_t>(sum);
    std::copy(body.begin(), body.end(), h.begin() + 2);
    return h;
}

}  // namespace

Bytes Le16Bytes(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
Bytes Le32Bytes(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
Bytes TextOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes BuildEntry(const RawEntry& e) {
    const uint16_t crc = Crc16(0, Decoded(e).data(), Decoded(e).size());
    Bytes header;
    if (e.level == 0) {
        Bytes body = Common(e, e.data.size(), 0x20);
        body.push_back(static_cast<uint8_t>(e.name.size()));
        Append(body, TextOf(e.name));
        Append(body, Le16Bytes(crc));
        if (e.unixArea) {
            body.push_back('U');
            body.push_back(0);
            Append(body, Le32Bytes(e.time));
            Append(body, Le16Bytes(e.mode));
            Append(body, Le16Bytes(e.uid));
            Append(body, Le16Bytes(e.gid));
        }
        header = ShortHeader(body);
    } else if (e.level == 1) {
        size_t first = 0;
        long crcAt = -1;
        Bytes chain = Chain(ExtList(e), 2, &first, &crcAt);
        Bytes body = Common(e, e.data.size() + chain.size(), 0x20);
        body.push_back(static_cast<uint8_t>(e.name.size()));
        Append(body, TextOf(e.name));
        Append(body, Le16Bytes(crc));
        body.push_back(e.os);
        Append(body, Le16Bytes(static_cast<uint16_t>(first)));
        header = ShortHeader(body);
        if (crcAt >= 0) crcAt += static_cast<long>(header.size());
        Append(header, chain);
        SetHeaderCrc(header, crcAt);
    } else {
        const size_t sizeBytes = e.level == 3 ? 4 : 2, base = e.level == 3 ? 32 : 26;
        size_t first = 0;
        long crcAt = -1;
        Bytes chain = Chain(ExtList(e), sizeBytes, &first, &crcAt);
        size_t total = base + chain.size();
        const bool pad = e.level == 2 && (total & 0xFF) == 0;
        total += pad;
        header =
            e.level == 3 ? Le16Bytes(4) : Le16Bytes(static_cast<uint16_t>(total - e.lengthShortBy));
        Append(header, Common(e, e.data.size(), 0x20));
        Append(header, Le16Bytes(crc));
        header.push_back(e.os);
        if (e.level == 3) {
            Append(header, Le32Bytes(static_cast<uint32_t>(total)));
            Append(header, Le32Bytes(static_cast<uint32_t>(first)));
        } else {
            Append(header, Le16Bytes(static_cast<uint16_t>(first)));
        }
        if (crcAt >= 0) crcAt += static_cast<long>(base);
        Append(header, chain);
        if (pad) header.push_back(0);
        SetHeaderCrc(header, crcAt);
    }
    Append(header, e.data);
    return header;
}

Bytes AmigaProgram(const Bytes& code, const Bytes& data) {
    Bytes out;
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    auto longs = [](const Bytes& b) { return static_cast<uint32_t>((b.size() + 3) / 4); };
    auto contents = [&](const Bytes& b) {
        be32(longs(b));
        Append(out, b);
        out.resize(out.size() + longs(b) * 4 - b.size(), 0);
    };
    // HUNK_HEADER: no resident libraries, hunks 0 to 2 and their sizes.
    for (uint32_t v : {0x3F3u, 0u, 3u, 0u, 2u, longs(code), 0u, longs(data)}) be32(v);
    be32(0x3E9);  // HUNK_CODE
    contents(code);
    for (uint32_t v : {0x3ECu, 1u, 2u, 0u, 0u, 0x3F2u}) be32(v);  // RELOC32, then HUNK_END
    for (uint32_t v : {0x3EBu, 0u, 0x3F2u}) be32(v);              // HUNK_BSS
    be32(0x3EA);                                                  // HUNK_DATA
    contents(data);
    be32(0x3F2);
    return out;
}

Bytes BuildArchive(const std::vector<RawEntry>& entries, bool endMarker) {
    Bytes out;
    for (const RawEntry& e : entries) Append(out, BuildEntry(e));
    if (endMarker) out.push_back(0);
    return out;
}

}  // namespace cleavix::lha::test

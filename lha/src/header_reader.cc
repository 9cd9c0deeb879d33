#include "header_reader.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "byte_order.h"
#include "entry_path.h"
#include "ext_headers.h"

namespace cleavix::lha {
namespace {

constexpr size_t kFixedPart = 22;   // enough to know the level and the name length
constexpr size_t kLevel2Base = 26;  // a level-2 header up to its first extended header
constexpr size_t kMaxHeader = 1 << 20;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixSymlink = 0120000;

// What a level's reader gathers; the rest of the entry is worked out from
// it the same way for every level.
struct RawHeader {
    std::vector<uint8_t> h;  // the header bytes read so far
    ExtFields f;
    std::string name, folder;
    uint64_t compressed = 0, original = 0;
    uint64_t dataSize = 0;  // bytes between this header and the next
    bool unixArea = false;  // a level-0 header with LHa for UNIX's extension
};

Status ReadMore(InputBuffer& in, std::vector<uint8_t>& h, size_t n) {
    size_t old = h.size();
    h.resize(old + n);
    int64_t got = in.Read(h.data() + old, n);
    if (got < 0) return Status::kIoError;
    return static_cast<size_t>(got) == n ? Status::kOk : Status::kTruncated;
}

bool ChecksumHolds(const std::vector<uint8_t>& h, size_t total) {
    unsigned sum = 0;
    for (size_t i = 2; i < total; ++i) sum += h[i];
    return (sum & 0xFF) == h[1];
}

// The header CRC (ext 0x00) over the first `extent` bytes, taken with its
// own two bytes as 0. A header without one passes: levels 0 and 1 have the
// checksum, and OS-9 and Atari archivers write level 2 without it.
bool HeaderCrcHolds(std::vector<uint8_t> h, size_t extent, const ExtFields& f) {
    if (!f.hasHeaderCrc) return true;
    h[f.headerCrcOffset] = h[f.headerCrcOffset + 1] = 0;
    return Crc16(0, h.data(), extent) == f.headerCrc;
}

std::string Bytes(const std::vector<uint8_t>& h, size_t at, size_t n) {
    return std::string(reinterpret_cast<const char*>(h.data() + at), n);
}

size_t SizeField(const uint8_t* p, size_t bytes) {
    return bytes == 2 ? Le16(p) : Le32(p);
}

// Levels 2 and 3: the chain lies inside the total header length read
// already, starting at `at` with its first size given at `first`.
Status ParseChainInside(const std::vector<uint8_t>& h, size_t at, size_t first, size_t sizeBytes,
                        ExtFields* f) {
    size_t next = SizeField(h.data() + first, sizeBytes);
    while (next != 0) {
        if (next < 1 + sizeBytes || next > h.size() || at > h.size() - next)
            return Status::kBadHeader;
        if (ParseExtHeader(h.data(), at, next, sizeBytes, f) != 0) return Status::kBadHeader;
        at += next;
        next = SizeField(h.data() + at - sizeBytes, sizeBytes);
    }
    return Status::kOk;
}

// Levels 0 and 1 share the short form: a one-byte length and a checksum.
Status ReadShortHeader(InputBuffer& in, RawHeader& r, size_t minimumAfterName) {
    size_t total = size_t{r.h[0]} + 2;
    size_t nameLen = r.h[21];
    if (total < kFixedPart + nameLen + minimumAfterName) return Status::kBadHeader;
    if (Status st = ReadMore(in, r.h, total - kFixedPart); st != Status::kOk) return st;
    if (!ChecksumHolds(r.h, total)) return Status::kBadHeader;
    r.name = Bytes(r.h, 22, nameLen);
    return Status::kOk;
}

Status ReadLevel0(InputBuffer& in, RawHeader& r, EntryInfo* e) {
    if (Status st = ReadShortHeader(in, r, 0); st != Status::kOk) return st;
    size_t total = r.h.size(), nameLen = r.h[21];
    // A header with no room after the name has no CRC field either.
    if (total >= 24 + nameLen) e->crc = Le16(r.h.data() + 22 + nameLen);
    e->hasMtime = true;
    e->mtime = DosTimeToUnix(Le32(r.h.data() + 15));
    // LHa for UNIX adds 'U', version, mtime, mode, uid, gid.
    size_t ext = 24 + nameLen;
    if (total >= ext + 12 && r.h[ext] == 'U') {
        r.unixArea = true;
        e->mtime = Le32(r.h.data() + ext + 2);
        r.f.hasUnixMode = true;
        r.f.unixMode = Le16(r.h.data() + ext + 6);
        r.f.hasOwnerIds = true;
        r.f.uid = Le16(r.h.data() + ext + 8);
        r.f.gid = Le16(r.h.data() + ext + 10);
    }
    r.dataSize = r.compressed;
    return Status::kOk;
}

// The chain follows the base header in the stream and counts towards the
// skip size at offset 7.
Status ReadLevel1(InputBuffer& in, RawHeader& r, EntryInfo* e) {
    if (Status st = ReadShortHeader(in, r, 5); st != Status::kOk) return st;
    size_t nameLen = r.h[21];
    e->crc = Le16(r.h.data() + 22 + nameLen);
    e->osId = r.h[24 + nameLen];
    e->hasMtime = true;
    e->mtime = DosTimeToUnix(Le32(r.h.data() + 15));
    uint64_t skip = r.compressed, extTotal = 0;
    size_t next = Le16(r.h.data() + r.h.size() - 2);
    while (next != 0) {
        extTotal += next;
        if (next < 3 || extTotal > skip || r.h.size() + next > kMaxHeader)
            return Status::kBadHeader;
        size_t at = r.h.size();
        if (Status st = ReadMore(in, r.h, next); st != Status::kOk) return st;
        if (ParseExtHeader(r.h.data(), at, next, 2, &r.f) != 0) return Status::kBadHeader;
        next = Le16(r.h.data() + r.h.size() - 2);
    }
    if (!HeaderCrcHolds(r.h, r.h.size(), r.f)) return Status::kBadHeader;
    if (r.f.hasFileTime) e->mtime = r.f.fileTime;
    if (r.f.hasUnixTime) e->mtime = r.f.unixTime;
    r.compressed -= extTotal;
    r.dataSize = r.compressed;
    if (r.f.hasName) r.name = r.f.name;
    return Status::kOk;
}

// Levels 2 and 3 keep the data CRC, OS byte and Unix time at the same
// places; they differ in the width of the length fields.
void ReadLongCommon(RawHeader& r, EntryInfo* e) {
    e->crc = Le16(r.h.data() + 21);
    e->osId = r.h[23];
    e->hasMtime = true;
    e->mtime = Le32(r.h.data() + 15);
    r.name = r.f.name;
    r.dataSize = r.compressed;
}

// The OS-9/68K port stores the header length two short (the two bytes of
// the length field itself left out); the header and its CRC run on to the
// true end, where the data starts.
constexpr uint8_t kOs9_68k = 'K';
constexpr size_t kOs9_68kLengthShortfall = 2;

Status ReadLevel2(InputBuffer& in, RawHeader& r, EntryInfo* e) {
    if (Status st = ReadMore(in, r.h, kLevel2Base - kFixedPart); st != Status::kOk) return st;
    size_t total = Le16(r.h.data());
    if (r.h[23] == kOs9_68k) total += kOs9_68kLengthShortfall;
    if (total < kLevel2Base) return Status::kBadHeader;
    if (Status st = ReadMore(in, r.h, total - kLevel2Base); st != Status::kOk) return st;
    if (Status st = ParseChainInside(r.h, kLevel2Base, 24, 2, &r.f); st != Status::kOk) return st;
    if (!HeaderCrcHolds(r.h, total, r.f)) return Status::kBadHeader;
    ReadLongCommon(r, e);
    return Status::kOk;
}

// Level 3: offset 0 holds the size-field width (4), offset 24 the total
// header length and offset 28 the first extended header's size.
Status ReadLevel3(InputBuffer& in, RawHeader& r, EntryInfo* e) {
    if (Le16(r.h.data()) != 4) return Status::kBadHeader;
    if (Status st = ReadMore(in, r.h, 32 - kFixedPart); st != Status::kOk) return st;
    size_t total = Le32(r.h.data() + 24);
    if (total < 32 || total > kMaxHeader) return Status::kBadHeader;
    if (Status st = ReadMore(in, r.h, total - 32); st != Status::kOk) return st;
    if (Status st = ParseChainInside(r.h, 32, 28, 4, &r.f); st != Status::kOk) return st;
    if (!HeaderCrcHolds(r.h, total, r.f)) return Status::kBadHeader;
    ReadLongCommon(r, e);
    return Status::kOk;
}

// Separators: '/' and 0xFF always; '\' at level 0 and from every system but
// Unix, where a '\' is part of the name (as lhasa and libarchive read it).
// A leading root is dropped at every level: archivers that kept it (Windows
// ones write "\dir\file", old DOS ones the same at level 0) meant the path
// below the folder the archive is unpacked in. A drive marks the entry
// absolute, and extraction refuses it.
void SetPath(const RawHeader& r, EntryInfo* e) {
    const bool backslash = e->level == 0 || e->osId != 'U';
    PathParts parts;
    SplitStoredPath(r.folder, true, backslash, &parts);
    SplitStoredPath(e->name, parts.components.empty(), backslash, &parts);
    e->absolute = parts.drive;
    // DOS, OS/2 and Atari names (level 0 is DOS unless LHa for UNIX wrote it).
    const bool dos =
        e->osId == 'M' || e->osId == '2' || e->osId == 'a' || (e->level == 0 && !r.unixArea);
    if (dos) LowerCaseCapitalNames(&parts.components);
    e->name.clear();
    size_t folderCount = parts.components.size();
    if (!e->isDirectory && folderCount > 0) {
        e->name = parts.components.back();
        --folderCount;
    }
    for (size_t i = 0; i < folderCount; ++i) e->folder += parts.components[i] + "/";
}

// Everything that is worked out alike for every level.
void FinishEntry(RawHeader& r, EntryInfo* e) {
    const ExtFields& f = r.f;
    if (f.hasSizes) {
        r.compressed = f.compressedSize;
        r.original = f.originalSize;
        r.dataSize = r.compressed;
    }
    e->compressedSize = r.compressed;
    e->originalSize = r.original;
    e->hasUnixMode = f.hasUnixMode;
    e->unixMode = f.unixMode;
    e->hasOwnerIds = f.hasOwnerIds;
    e->uid = f.uid;
    e->gid = f.gid;
    e->userName = f.userName;
    e->groupName = f.groupName;
    e->isSymlink = e->hasUnixMode && (e->unixMode & kUnixTypeMask) == kUnixSymlink;
    e->isDirectory = e->method == "-lhd-" && !e->isSymlink;
    // Amiga archivers store "name\0comment" in the name field.
    e->name = r.name.substr(0, r.name.find('\0'));
    e->comment = r.name.size() > e->name.size() ? r.name.substr(e->name.size() + 1) : f.comment;
    if (f.hasFolder) r.folder = f.folder;
    SetPath(r, e);
}

}  // namespace

int64_t DosTimeToUnix(uint32_t stamp) {
    std::tm tm{};
    tm.tm_sec = static_cast<int>(stamp & 0x1F) * 2;
    tm.tm_min = static_cast<int>(stamp >> 5 & 0x3F);
    tm.tm_hour = static_cast<int>(stamp >> 11 & 0x1F);
    tm.tm_mday = static_cast<int>(stamp >> 16 & 0x1F);
    tm.tm_mon = static_cast<int>(stamp >> 21 & 0x0F) - 1;
    tm.tm_year = static_cast<int>(stamp >> 25) + 80;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

Status ReadEntryHeader(InputBuffer& in, EntryInfo* e, uint64_t* dataSize, bool* sawEndMarker) {
    *sawEndMarker = false;
    int64_t got = in.Fill();
    if (got < 0) return Status::kIoError;
    if (got == 0) return Status::kEnd;
    if (in.data()[0] == 0) {
        in.Consume(1);
        *sawEndMarker = true;
        return Status::kEnd;
    }
    RawHeader r;
    if (Status st = ReadMore(in, r.h, kFixedPart); st != Status::kOk) return st;
    *e = EntryInfo{};
    e->level = r.h[20];
    e->method = Bytes(r.h, 2, 5);
    r.compressed = Le32(r.h.data() + 7);
    r.original = Le32(r.h.data() + 11);
    Status st;
    switch (e->level) {
        case 0:
            st = ReadLevel0(in, r, e);
            break;
        case 1:
            st = ReadLevel1(in, r, e);
            break;
        case 2:
            st = ReadLevel2(in, r, e);
            break;
        case 3:
            st = ReadLevel3(in, r, e);
            break;
        default:
            // Only what every level shares is known; the caller decides
            // whether to look for the next header past it. Without a method
            // ID it is no header at all.
            if (r.h[2] != '-' || r.h[6] != '-') return Status::kBadHeader;
            e->compressedSize = r.compressed;
            e->originalSize = r.original;
            *dataSize = r.compressed;
            return Status::kOk;
    }
    if (st != Status::kOk) return st;
    FinishEntry(r, e);
    *dataSize = r.dataSize;
    return Status::kOk;
}

}  // namespace cleavix::lha

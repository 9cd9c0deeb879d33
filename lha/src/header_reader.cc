#include "header_reader.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "byte_order.h"
#include "entry_path.h"
#include "ext_headers.h"

namespace cleavix::lha {
namespace {

constexpr size_t kFixedPart = 22;  // enough to know the level and the name length
constexpr size_t kMaxHeader = 1 << 20;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixSymlink = 0120000;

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

bool HeaderCrcHolds(std::vector<uint8_t> h, size_t extent, const ExtFields& f) {
    if (!f.hasHeaderCrc) return true;
    h[f.headerCrcOffset] = h[f.headerCrcOffset + 1] = 0;
    return Crc16(0, h.data(), extent) == f.headerCrc;
}

std::string Bytes(const std::vector<uint8_t>& h, size_t at, size_t n) {
    return std::string(reinterpret_cast<const char*>(h.data() + at), n);
}

// Level 1: the chain follows the base header in the stream and counts
// towards the skip size.
Status ReadLevel1Chain(InputBuffer& in, std::vector<uint8_t>& h, uint64_t skip, ExtFields* f,
                       uint64_t* extTotal) {
    size_t next = Le16(h.data() + h.size() - 2);
    *extTotal = 0;
    while (next != 0) {
        *extTotal += next;
        if (next < 3 || *extTotal > skip || h.size() + next > kMaxHeader) return Status::kBadHeader;
        size_t at = h.size();
        if (Status st = ReadMore(in, h, next); st != Status::kOk) return st;
        if (ParseExtHeader(h.data(), at, next, f) != 0) return Status::kBadHeader;
        next = Le16(h.data() + h.size() - 2);
    }
    return Status::kOk;
}

// Level 2: the chain lies inside the total header length read already.
Status ParseLevel2Chain(const std::vector<uint8_t>& h, ExtFields* f) {
    size_t at = 26;
    size_t next = Le16(h.data() + 24);
    while (next != 0) {
        if (next < 3 || at + next > h.size()) return Status::kBadHeader;
        if (ParseExtHeader(h.data(), at, next, f) != 0) return Status::kBadHeader;
        at += next;
        next = Le16(h.data() + at - 2);
    }
    return Status::kOk;
}

// Level 0 and archives from DOS and Windows separate folders with '\'; at
// levels 1 and 2 a Unix system writes 0xFF, and a '\' is part of the name
// (as lhasa and libarchive read it too).
void SetPath(const std::string& folder, const std::string& name, EntryInfo* e) {
    const bool backslash = e->level == 0 || e->osId != 'U';
    PathParts parts;
    SplitStoredPath(folder, true, backslash, &parts);
    SplitStoredPath(name, parts.components.empty() && !parts.absolute, backslash, &parts);
    e->absolute = parts.absolute;
    size_t folderCount = parts.components.size();
    if (!e->isDirectory && folderCount > 0) {
        e->name = parts.components.back();
        --folderCount;
    }
    for (size_t i = 0; i < folderCount; ++i) e->folder += parts.components[i] + "/";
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
    std::vector<uint8_t> h;
    if (Status st = ReadMore(in, h, kFixedPart); st != Status::kOk) return st;
    *e = EntryInfo{};
    e->level = h[20];
    e->method = Bytes(h, 2, 5);
    ExtFields f;
    std::string storedFolder, storedName;
    uint64_t compressed = Le32(h.data() + 7);
    uint64_t original = Le32(h.data() + 11);
    uint32_t stamp = Le32(h.data() + 15);

    if (e->level == 0 || e->level == 1) {
        size_t total = size_t{h[0]} + 2;
        size_t nameLen = h[21];
        size_t minimum = e->level == 0 ? kFixedPart + nameLen : 27 + nameLen;
        if (total < minimum) return Status::kBadHeader;
        if (Status st = ReadMore(in, h, total - kFixedPart); st != Status::kOk) return st;
        if (!ChecksumHolds(h, total)) return Status::kBadHeader;
        storedName = Bytes(h, 22, nameLen);
        if (total >= 24 + nameLen) e->crc = Le16(h.data() + 22 + nameLen);
        e->hasMtime = true;
        e->mtime = DosTimeToUnix(stamp);
        if (e->level == 0) {
            // LHa for UNIX adds 'U', version, mtime, mode, uid, gid.
            size_t ext = 24 + nameLen;
            if (total >= ext + 12 && h[ext] == 'U') {
                e->mtime = Le32(h.data() + ext + 2);
                e->unixMode = Le16(h.data() + ext + 6);
                e->hasUnixMode = true;
            }
            *dataSize = compressed;
        } else {
            e->osId = h[24 + nameLen];
            uint64_t extTotal = 0;
            if (Status st = ReadLevel1Chain(in, h, compressed, &f, &extTotal); st != Status::kOk)
                return st;
            if (!HeaderCrcHolds(h, h.size(), f)) return Status::kBadHeader;
            if (f.hasFileTime) e->mtime = f.fileTime;
            if (f.hasUnixTime) e->mtime = f.unixTime;
            compressed -= extTotal;
            *dataSize = compressed;
            if (f.hasName) storedName = f.name;
        }
    } else if (e->level == 2) {
        size_t total = Le16(h.data());
        if (total < 26) return Status::kBadHeader;
        if (Status st = ReadMore(in, h, total - kFixedPart); st != Status::kOk) return st;
        if (Status st = ParseLevel2Chain(h, &f); st != Status::kOk) return st;
        // Level 2 always carries its header CRC (libarchive insists on it too).
        if (!f.hasHeaderCrc || !HeaderCrcHolds(h, total, f)) return Status::kBadHeader;
        e->crc = Le16(h.data() + 21);
        e->osId = h[23];
        e->hasMtime = true;
        e->mtime = stamp;
        storedName = f.name;
        *dataSize = compressed;
    } else {
        return Status::kUnsupported;
    }

    if (f.hasSizes) {
        compressed = f.compressedSize;
        original = f.originalSize;
        *dataSize = compressed;
    }
    e->compressedSize = compressed;
    e->originalSize = original;
    if (f.hasUnixMode) {
        e->unixMode = f.unixMode;
        e->hasUnixMode = true;
    }
    e->isSymlink = e->hasUnixMode && (e->unixMode & kUnixTypeMask) == kUnixSymlink;
    e->isDirectory = e->method == "-lhd-" && !e->isSymlink;
    if (f.hasFolder) storedFolder = f.folder;
    SetPath(storedFolder, storedName, e);
    return Status::kOk;
}

}  // namespace cleavix::lha

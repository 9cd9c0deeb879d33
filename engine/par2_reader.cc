#include "par2_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "par2_packets.h"

namespace cleavix {
namespace {

constexpr std::string_view kMagic{"PAR2\0PKT", 8};
constexpr std::string_view kMainType{"PAR 2.0\0Main\0\0\0\0", 16};
constexpr std::string_view kFileDescType{"PAR 2.0\0FileDesc", 16};
constexpr std::string_view kRecoveryType{"PAR 2.0\0RecvSlic", 16};
constexpr std::string_view kKnownTypes[] = {
    kMainType,
    kFileDescType,
    {"PAR 2.0\0IFSC\0\0\0\0", 16},
    kRecoveryType,
    {"PAR 2.0\0Creator\0", 16},
};

constexpr std::size_t kLengthAt = 8;
constexpr std::size_t kHashAt = 16;
constexpr std::size_t kSetIdAt = 32;
constexpr std::size_t kTypeAt = 48;
// A File Description's file ID, MD5, head MD5 and length come before its
// name.
constexpr std::size_t kNameAt = 56;
// A Main packet's slice size and file count come before its file IDs.
constexpr std::size_t kMainIdsAt = 12;
constexpr std::uint64_t kLongestMain = kMainIdsAt + 16 * std::uint64_t{kPar2MostFiles};
// Longer names than a path can hold are no file's; the bound also keeps
// what is held of a packet small.
constexpr std::uint64_t kLongestName = 4096;
constexpr std::size_t kChunk = 64 * 1024;

std::uint64_t Le64(const char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

std::uint32_t Le32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

Md5Digest DigestAt(const char* bytes) {
    Md5Digest digest;
    std::memcpy(digest.data(), bytes, digest.size());
    return digest;
}

bool SameFile(const Par2Described& a, const Par2Described& b) {
    return a.id == b.id && a.md5 == b.md5 && a.headMd5 == b.headMd5 && a.length == b.length &&
           a.name == b.name;
}

// Reads exactly `size` bytes, or says it could not.
bool ReadExactly(ReadableFile& file, char* data, std::int64_t size) {
    const ReadResult read = file.Read(data, size);
    return read.ok() && read.count == size;
}

class Reader {
  public:
    explicit Reader(ReadableFile& file) : file_(file) {}

    Par2Description Run() {
        Par2Description description;
        bool first = true;
        for (;;) {
            std::array<char, kPar2HeaderSize> header{};
            const ReadResult read = file_.Read(header.data(), kPar2HeaderSize);
            if (!read.ok()) return {};
            if (read.count == 0) break;
            at_ += read.count;
            if (read.count != static_cast<std::int64_t>(kPar2HeaderSize)) return {};
            if (std::string_view(header.data(), kMagic.size()) != kMagic) return {};
            const std::uint64_t length = Le64(header.data() + kLengthAt);
            if (length < kPar2HeaderSize || length % 4 != 0) return {};
            const std::string_view type(header.data() + kTypeAt, 16);
            if (std::find(std::begin(kKnownTypes), std::end(kKnownTypes), type) ==
                std::end(kKnownTypes))
                return {};
            Md5Digest setId;
            std::memcpy(setId.data(), header.data() + kSetIdAt, setId.size());
            if (!first && setId != description.setId) return {};
            description.setId = setId;
            first = false;

            const std::uint64_t body = length - kPar2HeaderSize;
            const bool named = type == kFileDescType;
            const bool main = type == kMainType;
            const bool recovery = type == kRecoveryType;
            if (named && (body <= kNameAt || body > kNameAt + kLongestName)) return {};
            if (main && (body < kMainIdsAt || body > kLongestMain || body % 16 != kMainIdsAt))
                return {};
            if (recovery && body <= 4) return {};
            Md5 hash;
            hash.Update(header.data() + kSetIdAt, kPar2HeaderSize - kSetIdAt);
            std::string kept;
            const std::int64_t bodyAt = at_;
            // Of a recovery slice only the exponent is kept.
            if (!HashBody(body, hash, named || main ? &kept : nullptr, recovery ? &kept : nullptr))
                return {};
            // A hash that could not be computed proves nothing either.
            if (hash.Final() != DigestAt(header.data() + kHashAt) || !hash.ok()) return {};
            if (named && !TakeDescription(kept, &description)) return {};
            if (main && !TakeMain(kept, &description)) return {};
            if (recovery) {
                description.slices.push_back({Le32(kept.data()), bodyAt + 4});
                sliceBodies_.push_back(body - 4);
            }
        }
        if (first) return {};
        for (const std::uint64_t size : sliceBodies_) {
            if (description.sliceSize == 0 || size != description.sliceSize) return {};
        }
        description.valid = true;
        return description;
    }

  private:
    // The next `size` bytes into `hash`, and into `kept` when given (only
    // for bodies already bounded), or their first 4 bytes into `head`.
    bool HashBody(std::uint64_t size, Md5& hash, std::string* kept, std::string* head) {
        bool first = true;
        while (size > 0) {
            const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
            if (!ReadExactly(file_, chunk_.data(), static_cast<std::int64_t>(step))) return false;
            at_ += static_cast<std::int64_t>(step);
            hash.Update(chunk_.data(), step);
            if (kept != nullptr) kept->append(chunk_.data(), step);
            if (head != nullptr && first) head->assign(chunk_.data(), 4);
            first = false;
            size -= step;
        }
        return true;
    }

    // A File Description's file, new or the same as one described before.
    static bool TakeDescription(const std::string& body, Par2Description* description) {
        Par2Described file;
        if (!NameOf(body, &file.name)) return false;
        file.id = DigestAt(body.data());
        file.md5 = DigestAt(body.data() + 16);
        file.headMd5 = DigestAt(body.data() + 32);
        file.length = Le64(body.data() + 48);
        const auto known =
            std::find(description->names.begin(), description->names.end(), file.name);
        if (known != description->names.end())
            return SameFile(
                description->files[static_cast<std::size_t>(known - description->names.begin())],
                file);
        description->names.push_back(file.name);
        description->files.push_back(std::move(file));
        return true;
    }

    // The Main packet: the set's ID is the MD5 of its body, so every copy
    // of one set's is the same.
    static bool TakeMain(const std::string& body, Par2Description* description) {
        if (Md5Of(body.data(), body.size()) != description->setId) return false;
        const std::uint64_t sliceSize = Le64(body.data());
        const std::uint32_t count = Le32(body.data() + 8);
        if (sliceSize == 0 || sliceSize % 4 != 0) return false;
        if (count > kPar2MostFiles || body.size() != kMainIdsAt + 16 * std::size_t{count})
            return false;
        description->sliceSize = sliceSize;
        description->fileIds.clear();
        for (std::size_t i = 0; i < count; ++i)
            description->fileIds.push_back(DigestAt(body.data() + kMainIdsAt + 16 * i));
        return true;
    }

    // The name of a File Description body: its bytes up to the padding,
    // which must be zeros to the end.
    static bool NameOf(const std::string& body, std::string* name) {
        const std::string_view field = std::string_view(body).substr(kNameAt);
        const std::size_t end = field.find('\0');
        *name = std::string(field.substr(0, end));
        if (name->empty()) return false;
        if (end == std::string_view::npos) return true;
        return field.find_first_not_of('\0', end) == std::string_view::npos;
    }

    ReadableFile& file_;
    std::int64_t at_ = 0;  // bytes read so far
    std::vector<std::uint64_t> sliceBodies_;
    std::vector<char> chunk_ = std::vector<char>(kChunk);
};

}  // namespace

Par2Description ReadPar2Description(FileSystem& files, const std::string& path) {
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.ok()) return {};
    Par2Description description = Reader(*opened.file).Run();
    (void)opened.file->Close();  // read only; what was read was judged
    return description;
}

}  // namespace cleavix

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
constexpr std::string_view kFileDescType{"PAR 2.0\0FileDesc", 16};
constexpr std::string_view kKnownTypes[] = {
    {"PAR 2.0\0Main\0\0\0\0", 16}, kFileDescType,
    {"PAR 2.0\0IFSC\0\0\0\0", 16}, {"PAR 2.0\0RecvSlic", 16},
    {"PAR 2.0\0Creator\0", 16},
};

constexpr std::size_t kLengthAt = 8;
constexpr std::size_t kHashAt = 16;
constexpr std::size_t kSetIdAt = 32;
constexpr std::size_t kTypeAt = 48;
// A File Description's file ID, MD5, head MD5 and length come before its
// name.
constexpr std::size_t kNameAt = 56;
// Longer names than a path can hold are no file's; the bound also keeps
// what is held of a packet small.
constexpr std::uint64_t kLongestName = 4096;
constexpr std::size_t kChunk = 64 * 1024;

std::uint64_t Le64(const char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
    return value;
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
            if (named && (body <= kNameAt || body > kNameAt + kLongestName)) return {};
            Md5 hash;
            hash.Update(header.data() + kSetIdAt, kPar2HeaderSize - kSetIdAt);
            std::string kept;
            if (!HashBody(body, hash, named ? &kept : nullptr)) return {};
            const Md5Digest claimed = [&] {
                Md5Digest d;
                std::memcpy(d.data(), header.data() + kHashAt, d.size());
                return d;
            }();
            // A hash that could not be computed proves nothing either.
            if (hash.Final() != claimed || !hash.ok()) return {};
            if (named) {
                std::string name;
                if (!NameOf(kept, &name)) return {};
                if (std::find(description.names.begin(), description.names.end(), name) ==
                    description.names.end())
                    description.names.push_back(std::move(name));
            }
        }
        description.valid = !first;
        return description;
    }

  private:
    // The next `size` bytes into `hash`, and into `kept` when given (only
    // for bodies already bounded).
    bool HashBody(std::uint64_t size, Md5& hash, std::string* kept) {
        while (size > 0) {
            const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
            if (!ReadExactly(file_, chunk_.data(), static_cast<std::int64_t>(step))) return false;
            hash.Update(chunk_.data(), step);
            if (kept != nullptr) kept->append(chunk_.data(), step);
            size -= step;
        }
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

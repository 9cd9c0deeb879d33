#include "platform/temporary_names.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/file_system.h"

namespace cleavix {
namespace {

constexpr char kRandomChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsRandomChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string TemporaryName(const std::string& forName, const std::string& random) {
    // Cut where no UTF-8 character is split, so that a file system that
    // takes only valid names (vfat with utf8) takes this one.
    std::size_t keep = std::min(forName.size(), kTemporaryNamePart);
    while (keep > 0 && keep < forName.size() &&
           (static_cast<unsigned char>(forName[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    std::string name(1, '.');
    name.append(forName, 0, keep);
    name.append(kTemporaryMark);
    name.append(random);
    return name;
}

bool IsTemporaryName(const std::string& name) {
    const std::size_t mark = std::strlen(kTemporaryMark);
    if (name.size() < 2 + mark + kTemporaryRandomLength || name.front() != '.') return false;
    const std::size_t random = name.size() - kTemporaryRandomLength;
    if (name.compare(random - mark, mark, kTemporaryMark) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(random), name.end(),
                       IsRandomChar);
}

std::string TemporaryRandomPart() {
    std::random_device source;
    std::string random;
    for (std::size_t i = 0; i < kTemporaryRandomLength; ++i)
        random += kRandomChars[source() % (sizeof kRandomChars - 1)];
    return random;
}

OpenResult<WritableFile> FileSystem::CreateTemporary(const std::string& folder,
                                                     const std::string& forName, unsigned mode,
                                                     std::string* made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + TemporaryName(forName, TemporaryRandomPart());
        OpenResult<WritableFile> created = CreateNew(path, mode);
        if (created.ok()) *made = path;
        if (created.ok() || created.error != EEXIST) return created;
    }
    return {nullptr, EEXIST};
}

}  // namespace cleavix

// Every preset's piece must fit the medium it is named for, measured against
// the media's own capacities rather than the labels on their boxes.

#include "common/media_presets.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cleavix {
namespace {

std::int64_t PresetBytes(std::string_view name) {
    const MediaPreset* preset = FindMediaByName(name);
    EXPECT_NE(preset, nullptr) << name;
    return preset ? preset->PieceBytes() : 0;
}

constexpr std::int64_t kMiB = 1024 * 1024;

// The user data a medium holds, and what its file system takes of it at
// the least before a file's first byte.
struct Medium {
    const char* preset;
    const char* what;
    std::int64_t capacity;
    std::int64_t fileSystem;
};

TEST(MediaPresetsTest, EveryPieceFitsOnItsEmptyFormattedMedium) {
    const Medium media[] = {
        // FAT12's data area: 2847 clusters of 512 bytes.
        {"fd", "1.44 MB floppy", 2847 * 512, 0},
        // SmartMedia's logical sectors, then a FAT of its own.
        {"sm16", "SmartMedia 16 MB", 32000 * 512, 64 * 1024},
        {"sm32", "SmartMedia 32 MB", 64000 * 512, 64 * 1024},
        {"sm64", "SmartMedia 64 MB", 128000 * 512, 128 * 1024},
        {"mo230", "230 MB MO", 446325LL * 512, 1 * kMiB},
        {"mo540", "540 MB MO", 1041500LL * 512, 1 * kMiB},
        {"cd640", "640 MB MO", 310352LL * 2048, 1 * kMiB},
        {"cd640", "74-minute CD", 333000LL * 2048, 1 * kMiB},
        {"cdr700", "80-minute CD-R", 359847LL * 2048, 1 * kMiB},
        {"dvd", "DVD+R", 2295104LL * 2048, 8 * kMiB},
        {"dvd", "DVD-R", 2298496LL * 2048, 8 * kMiB},
        {"dvd-dl", "DVD-R DL", 4171712LL * 2048, 8 * kMiB},
        {"dvd-dl", "DVD+R DL", 4173824LL * 2048, 8 * kMiB},
        // With the default spare areas that defect management keeps.
        {"bd", "BD-R", 11826176LL * 2048, 16 * kMiB},
        {"bd-dl", "BD-R DL", 23652352LL * 2048, 16 * kMiB},
    };
    for (const Medium& m : media) {
        EXPECT_LE(PresetBytes(m.preset) + m.fileSystem, m.capacity) << m.preset << " on " << m.what;
    }
}

// The bytes a mail carries for an attachment of `n` bytes: base64, in lines
// of 76 characters, each line ended by CR LF.
std::int64_t MailBytes(std::int64_t n) {
    const std::int64_t characters = (n + 2) / 3 * 4;
    const std::int64_t lines = (characters + 75) / 76;
    return characters + 2 * lines;
}

TEST(MediaPresetsTest, MailPiecesLeaveRoomForBase64AndTheHeaders) {
    const struct {
        const char* preset;
        std::int64_t limit;
    } mails[] = {{"mail10", 10000000}, {"mail25", 25000000}};
    for (const auto& mail : mails) {
        const std::int64_t piece = PresetBytes(mail.preset);
        EXPECT_LE(piece, mail.limit / 4 * 3 - 64 * 1024) << mail.preset;
        EXPECT_LE(MailBytes(piece) + 64 * 1024, mail.limit) << mail.preset;
        // Not needlessly small: within a few KB of what fits.
        EXPECT_GT(MailBytes(piece + 8000) + 64 * 1024, mail.limit) << mail.preset;
    }
}

}  // namespace
}  // namespace cleavix

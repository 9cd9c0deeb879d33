#pragma once
// The piece sizes of the removable media that a split can be sized for. The
// split dialog's media menu and the command-line tool's --media both read this
// one table, so the two can never disagree on a capacity.

#include <array>
#include <cstdint>
#include <string_view>

namespace cleavix {

struct MediaPreset {
    int command;  // menu command of the split dialog's media popup
    std::string_view menuText;
    std::string_view cliName;  // the name that --media takes
    std::int64_t pieceSizeKB;  // KB of 1000 bytes, what the dialog's size field shows
    // The exact piece size where a medium's limit is no whole number of KB;
    // 0 means pieceSizeKB × 1000.
    std::int64_t exactBytes = 0;

    // The piece size that --media cuts.
    constexpr std::int64_t PieceBytes() const {
        return exactBytes != 0 ? exactBytes : pieceSizeKB * 1000;
    }
};

// The largest file FAT32 holds: 4 GiB less one byte.
inline constexpr std::int64_t kFat32LargestFile = 4294967295;

// Room a mail keeps beside its attachment for the headers and the message's
// own text.
inline constexpr std::int64_t kMailRoom = 64 * 1024;

// The largest piece, in whole KB, that a mail of `limitBytes` carries as an
// attachment. Mail sends it as base64 in lines of 76 characters, each ended by
// CR LF: every 57 bytes become 78, a little more than the bare 4/3.
inline constexpr std::int64_t MailPieceKB(std::int64_t limitBytes) {
    return (limitBytes - kMailRoom) / 78 * 57 / 1000;
}

// In the order of the media menu. Every piece fits its medium with room to
// spare (the capacities and the room left are in docs/cli.md): the first
// twelve are the original menu's, lowered only where a medium holds less than
// its name says; the optical discs leave room for a file system such as UDF
// on the smaller of their + and - formats; a mail's pieces leave room for
// base64 and the headers (kMailRoom).
inline constexpr std::array<MediaPreset, 19> kMediaPresets{{
    {40016, "FD ( 1.4MB )", "fd", 1440},
    {40021, "Zip ( 100MB )", "zip", 100000},
    {40027, "SuperDisk ( 120MB )", "superdisk", 120000},
    // 446,325 sectors of 512 bytes, 228,518,400 bytes before formatting.
    {40017, "MO ( 230MB )", "mo230", 227000},
    // 1,041,500 sectors of 512 bytes, 533,248,000 bytes.
    {40018, "MO ( 540MB )", "mo540", 532000},
    // A 640 MB MO, the "etc.", holds 310,352 sectors of 2048 bytes,
    // 635,600,896 bytes; a 74-minute CD more.
    {40019, "CD etc..( 640M )", "cd640", 634000},
    {40028, "CD-R ( 700MB )", "cdr700", 700000},
    {40024, "SmartMedia ( 16MB )", "sm16", 16000},
    {40025, "SmartMedia ( 32MB )", "sm32", 32000},
    {40022, "Clik! ( 40MB )", "clik40", 40000},
    {40026, "SmartMedia ( 64MB )", "sm64", 64000},
    {40023, "HiFD ( 200MB )", "hifd200", 200000},
    {40029, "FAT32の最大ファイル ( 4GB )", "fat32", kFat32LargestFile / 1000, kFat32LargestFile},
    // DVD+R: 2,295,104 sectors of 2048 bytes (DVD-R has 2,298,496).
    {40030, "DVD±R ( 4.7GB )", "dvd", 4690000},
    // DVD-R DL: 4,171,712 sectors (DVD+R DL has 4,173,824).
    {40031, "DVD±R 2層 ( 8.5GB )", "dvd-dl", 8500000},
    // A BD-R formatted with the drive's default spare areas, as burners
    // that keep defect management do: 11,826,176 sectors of 12,219,392.
    {40032, "BD-R ( 25GB )", "bd", 24200000},
    // The same for two layers: 23,652,352 sectors of 24,438,784.
    {40033, "BD-R 2層 ( 50GB )", "bd-dl", 48400000},
    {40034, "メール添付 ( 10MB )", "mail10", MailPieceKB(10000000)},
    {40035, "メール添付 ( 25MB )", "mail25", MailPieceKB(25000000)},
}};

// The preset of a --media name, letter case ignored, or nullptr when there
// is none.
inline constexpr const MediaPreset* FindMediaByName(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (const MediaPreset& p : kMediaPresets) {
        if (p.cliName.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(name[i]) == p.cliName[i];
        if (same) return &p;
    }
    return nullptr;
}

// The preset of a menu command, or nullptr when there is none.
inline constexpr const MediaPreset* FindMediaByCommand(int command) {
    for (const MediaPreset& p : kMediaPresets)
        if (p.command == command) return &p;
    return nullptr;
}

// A split to the floppy root holds at most a floppy's size per piece. Both
// front ends ask this before such a split and, on Yes, use the floppy size.
inline constexpr std::int64_t kFloppyPieceKB = 1440;
inline constexpr std::string_view kFloppySizeQuestion =
    "保存先がフロッピーディスクの場合、分割サイズは 1.4MB 以下でなければなりません。\n"
    "このまま作業を続けますか？\n続ける場合、自動的に分割サイズは 1.4MB に変更されます。";

}  // namespace cleavix

#pragma once
// The program's own texts that the command-line tool shows or recognises
// itself, byte for byte as the desktop program shows them.

#include <string_view>

namespace cleavix::cli {

// Asked before a split to the floppy root with pieces above a floppy's size.
inline constexpr std::string_view kFloppySizeQuestion =
    "保存先がフロッピーディスクの場合、分割サイズは 1.4MB 以下でなければなりません。\n"
    "このまま作業を続けますか？\n"
    "続ける場合、自動的に分割サイズは 1.4MB に変更されます。";
inline constexpr long long kFloppyMaxKB = 1440;

}  // namespace cleavix::cli

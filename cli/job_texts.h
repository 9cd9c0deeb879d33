#pragma once
// The program's own texts that the command-line tool shows or recognises
// itself, byte for byte as the desktop program shows them.

#include <string_view>

namespace cleavix::cli {

// Shown by the split between disks when the pieces go to the floppy root.
inline constexpr std::string_view kFloppyPrompt =
    "次のフロッピーディスクを入れてください。\n"
    "入れたのなら、OKボタンを押して作業を再開して下さい。";

// Asked before a split to the floppy root with pieces above a floppy's size.
inline constexpr std::string_view kFloppySizeQuestion =
    "保存先がフロッピーディスクの場合、分割サイズは 1.4MB 以下でなければなりません。\n"
    "このまま作業を続けますか？\n"
    "続ける場合、自動的に分割サイズは 1.4MB に変更されます。";
inline constexpr long long kFloppyMaxKB = 1440;

// The source of a split that is not a file the split can read.
inline constexpr std::string_view kCannotOpenSource = "ファイルが開けません。";

}  // namespace cleavix::cli

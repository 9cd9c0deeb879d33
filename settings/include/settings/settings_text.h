#pragma once
// The settings file's content: the seven fields of SettingsRecord in a fixed
// order, joined by single spaces, with no header, quoting or line break. A
// switch is the token "0desu" (on) or "1desu" (off), of which only the first
// byte is read; the recovery volumes a decimal count, left out for none.
//
// The floppy root may name any folder, spaces included. Inside it a space is
// stored as the two bytes 0xFF 's' and a byte 0xFF as 0xFF 0xFF. No text
// that older files were written from can hold 0xFF (it never occurs in UTF-8
// nor in code page 932), so every older file reads as it did; a 0xFF that is
// followed by neither stays as it stands.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings_record.h"

namespace cleavix {

// Widths the settings dialog and the command-line tool keep each field to.
// A switch as wide as older programs let it be, for the reader's bound.
inline constexpr std::size_t kSwitchFieldWidth = 19;
inline constexpr std::size_t kSettingsKeyWidth = 255;
// Any path the system can open, without its terminating zero.
inline constexpr std::size_t kFloppyRootWidth = PATH_MAX - 1;
// The most recovery volumes a split writes, and the digits they take.
inline constexpr std::int64_t kMaxRecoveryVolumes = 32768;
inline constexpr std::size_t kRecoveryVolumesWidth = 5;

// The settings dialog's OK and the tool's --set alike refuse an empty key.
inline constexpr const char* kEmptySettingsKey =
    "鍵の設定に何も記入されていません。\nOFFの場合は『 nothing 』と記入して下さい。";

inline constexpr char kRootEscape = '\xff';
inline constexpr char kRootEscapedSpace = 's';

// The longest text SaveSettings writes: every field at its width, the floppy
// root with each byte escaped, the recovery volumes, plus the six
// separators. The reader takes at
// least this much, so a saved key and floppy root always come back whole.
inline constexpr std::size_t kSettingsTextMax =
    4 * kSwitchFieldWidth + kSettingsKeyWidth + 2 * kFloppyRootWidth + kRecoveryVolumesWidth + 6;

// Spreads a settings text over the record's fields in file order. A space
// ends a token; every other byte (line breaks included) belongs to it. A
// field for which the text holds no token keeps its value, an empty token
// empties its field (a switch becomes Unstated, the count 0), and tokens
// after the seventh are ignored. The floppy root's escapes are undone. A
// count that ParseRecoveryVolumes refuses means none.
void ParseSettingsText(std::string_view text, SettingsRecord& record);

// The text that represents the record in the file.
std::string SettingsText(const SettingsRecord& record);

// The token a switch is written as: "0desu", "1desu", or an empty one for
// Unstated, which reads back the same.
std::string_view SwitchToken(Switch value);

// The switch a token names, by its first byte: '0' on, '1' off, anything
// else (an empty token too) Unstated.
Switch SwitchOfToken(std::string_view token);

// The one rule for a count of recovery volumes, as the file, the settings
// dialog's field and `cleavix-cli settings --set` give it: decimal digits
// naming 1 to kMaxRecoveryVolumes, at most six of them, or "0" itself for
// none. Nothing for any other text ("", "00", "x", "-1", "32769").
std::optional<std::int64_t> ParseRecoveryVolumes(std::string_view text);

// The floppy root as the file holds it, and back.
std::string EscapeFloppyRoot(std::string_view root);
std::string UnescapeFloppyRoot(std::string_view stored);

}  // namespace cleavix

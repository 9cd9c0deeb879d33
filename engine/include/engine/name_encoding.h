#pragma once
// Texts that cross between this system (UTF-8) and Japanese Windows (code
// page 932): the set file's names, the piece names and the password, which
// copies of the program there read and write as CP932 bytes, and the batch
// that runs there.

#include <optional>
#include <string>
#include <string_view>

namespace cleavix {

bool IsValidUtf8(std::string_view text);

// The UTF-8 text's code page 932 bytes; nothing when it is no UTF-8 or holds
// a character CP932 lacks. Several characters share one CP932 form (U+301C
// and U+FF5E are both 0x81 0x60), so the way back may give another text.
std::optional<std::string> Cp932Form(std::string_view text);
// Code page 932 bytes as UTF-8; nothing when they are no CP932 text.
std::optional<std::string> Utf8FromCp932(std::string_view bytes);

// Whether a double-byte character of the CP932 text has `trail` as its
// second byte: a byte rule that reads the text as single bytes takes it
// for that character ("ダ" is 0x83 0x5F, its trail a '_').
bool HasCp932Trail(std::string_view bytes, char trail);

// A name from a set file: kept when it is valid UTF-8, converted when it is
// valid CP932 instead, kept as it is when it is neither.
std::string NameFromSetFile(std::string_view name);

// Code page 932 bytes converted to UTF-8; as they stand when they do not
// convert.
std::string NameFromCp932(std::string_view name);

// The name in code page 932, for the command interpreter of a Japanese
// Windows; unchanged when it holds a character that has no CP932 form.
std::string NameForWindows(std::string_view name);

}  // namespace cleavix

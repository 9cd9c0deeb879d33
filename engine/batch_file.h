#pragma once
// The self-join batch "auto.bat": "copy /b" lines for the command
// interpreter of the Windows machine that receives the pieces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cleavix {

// The longest line the Windows 2000 command interpreter takes (later ones
// take 8191); every batch line stays within it.
inline constexpr std::size_t kBatchLineLimit = 2047;
// Every batch line starts so; no set file can ("/b" names no seed).
inline constexpr std::string_view kBatchCommand = "copy /b ";
// A reader takes at most this much: the lines of a million pieces fit.
inline constexpr std::int64_t kBatchTextLimit = 1 << 25;

// Whether the joined file's name can be written into a batch so that the
// interpreter reads it back as that name: it must hold no '"' and no
// control character.
bool CanNameInBatch(std::string_view targetName);

// The batch for pieces data1 .. dataN joined into `targetName` (already
// space-encoded): the single line "copy /b data1+...+dataN NAME" while it
// fits the line limit, else a first line that copies as many pieces as
// fit into NAME and further lines "copy /b NAME+dataK+..." that append the
// rest to it. Lines end with CR LF, the last with nothing. The name is
// written in code page 932 when it has that form, and quoted (with '%'
// doubled) unless it is only letters, digits, '.', '_' and '-'.
std::string BuildBatchText(std::int64_t pieceCount, std::string_view targetName,
                           std::size_t lineLimit = kBatchLineLimit);

struct BatchSet {
    // The joined file's name as its bytes stand in the batch (code page 932
    // or UTF-8, spaces written as '_'), quotes taken off and "%%" read as '%'.
    std::string targetName;
    std::int64_t pieces = 0;
};

// The batch read back. Takes only what BuildBatchText writes, and the one
// line with the name unquoted that the program wrote on Windows: data1 to
// dataN in order, the same name on every line. Anything else: nothing.
std::optional<BatchSet> ParseBatchText(std::string_view text);

}  // namespace cleavix

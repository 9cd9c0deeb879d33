// Stored names and comments as they may go to a terminal. They come from
// the archive, which anyone may have made: an escape sequence in a name
// could move the cursor, retitle the window or answer back on the input.
#pragma once

#include <string>

namespace cleavix::lha {

// `text` with every control character written as "\xHH", one for each of
// its bytes: C0 controls, DEL, and the C1 controls (U+0080 to U+009F) of
// UTF-8 text. Valid UTF-8 stays readable as it is; text that is not UTF-8
// keeps its Shift-JIS pairs, half-width katakana and printable ASCII, and
// every other byte is escaped.
std::string ShownName(const std::string& text);

}  // namespace cleavix::lha

#pragma once
// Piece names: "data1", "data2", ... or a scrambled sequence that starts at
// the name the user typed; and the space codec that lets names sit in the
// space-separated set file.

#include <cstdint>
#include <string>
#include <string_view>

namespace cleavix {

// The scrambler's constants. Every byte below 128 is raised by the addend;
// a result that lands between '9' and 'A', between 'Z' and 'a', or above
// 'z' is folded back by the amount of its range. With these values digits
// turn among digits, capitals (with '@') among capitals and small letters
// (with '^', '_' and '`') among small letters, and the usual punctuation
// drifts into those rings, so a name made of them stays a valid file name
// on Linux and Windows alike. The rings hold 5 (twice), 27 and 29 bytes,
// all coprime with the addend, so each is walked whole.
inline constexpr int kNameAddend = 4;
inline constexpr int kFoldDigitsToCapitals = 10;  // ':' .. '@'
inline constexpr int kFoldCapitalsToSmall = 27;   // '[' .. '`'
inline constexpr int kFoldAboveSmall = 29;        // above 'z'

// The name "data%d" of piece n (n from 1).
std::string NumberedName(std::int64_t n);

// Replaces the name by its successor. Every byte follows the same map; the
// name ends at the first byte that became zero.
void NextScrambledName(std::string& name);

// Turns every space into '_'. 0 when the text held a space, 1 when it held
// none (the text is then untouched).
int EncodeSpaces(std::string& text);
// Turns every '_' into a space; 0.
int DecodeSpaces(std::string& text);

// Whether a name may be used as a piece or joined file name in a folder:
// not empty, not "." or "..", and holding no '/' (nor a zero byte), so that
// it can only ever name a file in that very folder.
bool IsAcceptableName(std::string_view name);

// Whether Windows and the FAT and exFAT file systems that sets travel on
// take the (UTF-8) name: none of < > : " / \ | ? *, no control character,
// and no dot or space at its end.
bool IsWindowsFileName(std::string_view name);

}  // namespace cleavix

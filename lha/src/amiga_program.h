// The extent of an AmigaDOS load file (the hunk format) at the start of a
// stream. A self-extracting archive for the Amiga is such a program with the
// archive behind its last hunk, which is where the program reads it from;
// whatever lies inside the hunks, a small archive of the stub's own among
// it, belongs to the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cleavix::lha {

// The length of the hunk program that begins at p, when its whole structure
// lies within the n bytes; 0 when p holds no complete program.
size_t AmigaProgramLength(const uint8_t* p, size_t n);

}  // namespace cleavix::lha

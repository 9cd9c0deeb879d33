#pragma once
// Descriptors 0, 1 and 2 that a program is started without.

namespace cleavix {

// Opens /dev/null on each of standard input, output and error that is
// closed. Run first thing in main: otherwise the first file the program
// opens takes a closed standard descriptor, and every notice written to
// standard error lands in that file (a joined file, a piece). False when
// /dev/null could not be opened; the program must then stop, as it has
// no safe descriptors and no way to say why.
[[nodiscard]] bool OpenClosedStandardDescriptors();

}  // namespace cleavix

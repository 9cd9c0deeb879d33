#pragma once
// The names of the hidden files that stand for a file until it is whole
// (the joined file): ".NAME.cleavix-XXXXXX". A name of this shape in a
// folder the program writes is being written now, was left by a process
// that died, or is a file of the user's that happens to have it: the sweep
// looks at more than the name (FileSystem::RemoveAbandonedTemporaries).

#include <string>

namespace cleavix {

inline constexpr const char* kTemporaryMark = ".cleavix-";
inline constexpr std::size_t kTemporaryRandomLength = 6;
// A temporary's permission bits until it is whole, whatever the umask: a
// partial file is the user's alone, and a sweep takes only a file of
// exactly these bits for one of ours.
inline constexpr unsigned kTemporaryMode = 0600;
// Enough of the real name to tell whose temporary file it is, short enough
// that the whole stays within NAME_MAX.
inline constexpr std::size_t kTemporaryNamePart = 200;

// The temporary name for `forName` with the random part `random`
// (kTemporaryRandomLength letters or digits).
std::string TemporaryName(const std::string& forName, const std::string& random);

// Whether `name` has the shape TemporaryName gives.
bool IsTemporaryName(const std::string& name);

// kTemporaryRandomLength letters and digits from the system's random source.
std::string TemporaryRandomPart();

}  // namespace cleavix

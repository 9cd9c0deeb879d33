// The command texts that libunlha32 accepts, taken apart.
#pragma once

#include <string>
#include <vector>

namespace cleavix::lha {

// Splits a command line into words; a word in double quotes may hold
// spaces. Returns 1 for an unterminated quote or a quote inside a word.
int SplitCommand(const char* text, std::vector<std::string>* words);

// The archive file that an archive argument names. An argument whose last
// component has no extension means that name with ".lzh" (or ".LZH" when
// only that exists); for extraction an existing file of exactly that name is
// also taken.
std::string ResolveArchive(const std::string& arg, bool forExtract);

}  // namespace cleavix::lha

#pragma once
// The two questions the desktop program answers on standard output, before
// any window or display is needed: `cleavix --help` and `cleavix --version`.
// Any other command line names files to open.

#include <string>
#include <vector>

namespace cleavix {

enum class ProgramQuestion { kNone, kHelp, kVersion };

// --help (or -h) and --version as the only argument; a file of that name
// is still opened as ./--help.
ProgramQuestion QuestionOf(const std::vector<std::string>& arguments);

// The text that answers it, ending with a line break.
std::string AnswerOf(ProgramQuestion question);

}  // namespace cleavix

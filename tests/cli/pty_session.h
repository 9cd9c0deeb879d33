#pragma once
// Runs the built cleavix-cli on a pseudo-terminal, so that a test can answer
// its prompts as a user at a terminal would: wait for a text, then type.

#include <string>
#include <vector>

#include "tests/support/terminal_program.h"

namespace cleavix::cli {

class PtySession : public TerminalProgram {
  public:
    // `scratch` as for RunCli: the folder of the program's settings;
    // `language` the variables that choose its language (Japanese by default).
    PtySession(const std::vector<std::string>& args, const std::string& scratch,
               const std::vector<std::string>& language = {"LC_ALL=C.UTF-8"});
};

}  // namespace cleavix::cli

#pragma once
// What may be handed to the desktop's opener.

#include <string>
#include <string_view>
#include <vector>

#include "platform/process_runner.h"

namespace cleavix {

// True for an address such as "https://..." or "mailto:..." rather than a path.
bool IsAddress(std::string_view target);

// 0 when target is an address or an existing file; 1 otherwise. A missing
// document is refused here, as the opener would only report it later.
int CheckDocumentTarget(std::string_view target);

// The absolute path of the opener (xdg-open) for target, from the PATH of
// `environment`: only absolute entries count, and never a program in the
// folder of the document to open. Empty when there is none.
std::string FindOpener(std::string_view target, const std::vector<std::string>& environment);

// Starts the opener found by FindOpener on target without waiting for it
// and without a shell, so nothing in target is ever read as a command, in
// the environment that the user gave the program. The opener's process
// id, or -1 when it did not start; the caller reaps it through `runner`.
int SpawnXdgOpen(std::string_view target, ProcessRunner& runner = SystemProcessRunner());

}  // namespace cleavix

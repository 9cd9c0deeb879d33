// The files and folders an add command names, as the entries they become.
#pragma once

#include <string>
#include <vector>

#include "lha/lha.h"
#include "lha/outcome.h"

namespace cleavix::lha {

struct AddInput {
    std::string path;   // where to read it
    NewEntry entry;     // how it is stored (method and all)
    uint64_t size = 0;  // the size it had when found
};

// Each file under its base name; with `recursive`, each folder as a folder
// entry followed by everything in it (in name order, stored under the
// folder's own name), into *inputs. Symbolic links inside a folder are not
// followed and, like FIFOs, sockets and devices there, are told in the
// outcome as left out and counted in *skipped: a link's target may lie
// anywhere, and the extraction makes no links. What cannot be added is told
// in the outcome and counted in *failed.
Outcome ExpandAddInputs(const std::vector<std::string>& args, bool recursive, const char* method,
                        std::vector<AddInput>* inputs, uint64_t* failed, uint64_t* skipped);

}  // namespace cleavix::lha

#pragma once
// What went wrong with one piece on a thread that may not speak to the user
// itself, kept until the job's own thread tells it.

#include <string>

#include "engine/engine_context.h"

namespace cleavix {

struct PieceFailure {
    std::string message;  // empty: nothing went wrong
    // The file and errno the notice names; no detail when `error` is 0.
    std::string name;
    int error = 0;
    // The piece's own file was closed after the failure and that failed
    // too: told after it, as a close error of `name`.
    int closeError = 0;
    // A write to the job's output failed: that file is closed when it is
    // told, and a failed close is told after it.
    bool write = false;
    bool failed() const { return !message.empty(); }
};

}  // namespace cleavix

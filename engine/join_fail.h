#pragma once
// A join step that fails raises its notice where it fails and answers 1,
// which the steps before it hand on unchanged.

#include <string>
#include <string_view>

#include "common/notices.h"
#include "engine/engine_context.h"
#include "engine_files.h"

namespace cleavix {

inline int JoinFailure(EngineContext& ctx, std::string_view message) {
    ShowError(ctx.notices, ctx.settings, message);
    return 1;
}

// The notice about the file `name` (as the user knows it), with the errno.
inline int JoinFailure(EngineContext& ctx, const char* message, const std::string& name,
                       int error) {
    ReportFileError(ctx, message, name, error);
    return 1;
}

}  // namespace cleavix

#pragma once
// VerifySet for another splitter's set, from any of its pieces.

#include <string>

#include "engine/verify_report.h"
#include "platform/file_system.h"

namespace cleavix {

VerifyReport VerifyPartSet(FileSystem& files, const std::string& piece);

}  // namespace cleavix

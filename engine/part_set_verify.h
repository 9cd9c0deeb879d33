#pragma once
// VerifySet for another splitter's set, NAME.001, NAME.002, ...

#include <string>

#include "engine/verify_report.h"
#include "platform/file_system.h"

namespace cleavix {

VerifyReport VerifyPartSet(FileSystem& files, const std::string& firstPiece);

}  // namespace cleavix

#pragma once
// What the command line or a drop on the main window asks to open. Plain
// functions over the launch request and the file system, apart from any
// window.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "ui/launch_request.h"

namespace cleavix {

enum class LaunchDialog { kNone, kSplit, kJoin };

// Room for a path with its terminating byte, as the file system allows.
inline constexpr std::size_t kPathCapacity = 4096;

// Sets the launch request from the program's arguments (each one path,
// spaces included). One argument whose base name is "info.set" or
// "INFO.SET" asks for the join, with its long form in path; any other
// non-empty command line asks for the split, with arguments holding every
// argument and path the arguments joined by spaces.
void ClassifyCommandLine(FileSystem& files, const std::vector<std::string>& arguments,
                         LaunchRequest& launch);

// A path dropped on the main window: "info.set" opens the join, anything else
// the split. Sets the request's state and path.
LaunchDialog ClassifyDroppedPath(std::string_view path, LaunchRequest& launch);

// Writes into longPath the path with each component as its folder lists it.
// Returns true and writes when every component exists and the result is
// shorter than capacity; else false with longPath untouched.
[[nodiscard]] bool ExpandLongPath(FileSystem& files, std::string_view shortPath,
                                  std::string& longPath, std::size_t capacity);

}  // namespace cleavix

#pragma once
// What the command line or a drop on the main window asks the program to
// open. It belongs to the program's start, not to any job: the dialog that
// takes it over sets it back to kLaunchNone.

#include <string>
#include <vector>

namespace cleavix {

enum LaunchState : int { kLaunchNone = 0, kLaunchSplit = 1, kLaunchJoin = 2, kLaunchDropped = 3 };

struct LaunchRequest {
    LaunchState state = kLaunchNone;
    // The set file to join, the path dropped, or the command line's
    // arguments joined by spaces.
    std::string path;
    // The paths of the command line, one per argument, for the split dialog.
    std::vector<std::string> arguments;
    // Every path of a drop on the main window that opens the split (path
    // holds the first).
    std::vector<std::string> dropped;
};

}  // namespace cleavix

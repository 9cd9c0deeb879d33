#pragma once
// Reading a set file, for everyone who needs what it says: the join, the
// join dialog and the command-line tool. Each turns a failure into the
// message of its own situation.

#include <string>

#include "engine/set_file.h"
#include "platform/file_system.h"

namespace cleavix {

enum class SetReadStatus {
    kRead,
    kCannotOpen,  // missing, refused, or a folder
    kReadError,
    kCloseError,
    // kRead whole, but a name in it could not name a file in the set file's
    // folder (empty, ".", "..", holding '/'): it may come from anyone. Or
    // a batch of a form no split writes.
    kMalformed,
};

struct SetFileRead {
    SetReadStatus status = SetReadStatus::kCannotOpen;
    int error = 0;  // errno of a failed open, read or close
    // Filled when the text was read (Read, Malformed, CloseError). Names
    // written on Japanese Windows come converted from code page 932; the
    // seed always, and the file name when its flag says it held spaces,
    // have their '_' turned back into spaces.
    SetFileRecord record;
};

// Reads the first kSetTextReadLimit bytes of the set file at `path` with
// one read, and parses them. A self-join batch ("copy /b" lines, as
// "auto.bat" holds them) is read on to its end, up to kBatchTextLimit, and
// taken as the numbered, plain set it copies into the name on its line;
// its name's '_' stay, there being no flag to say which were spaces.
SetFileRead ReadSetFile(FileSystem& files, const std::string& path);

}  // namespace cleavix

#pragma once
// What a front end learns of a set before its join: whether its set file
// reads, whether it has a password, and the bytes the join will read, which
// the progress bar runs to.

#include <cstdint>
#include <string>

#include "engine/set_reader.h"
#include "platform/file_system.h"

namespace cleavix {

struct SetPreview {
    // Read or Malformed: the set file was read (the join itself refuses a
    // malformed one); otherwise it could not be, `error` saying why.
    SetReadStatus status = SetReadStatus::kRead;
    int error = 0;
    bool noPassword = true;
    // A set without the program's own password whose stored stream is an
    // age file (its first piece says so): the join deciphers it with a
    // password, or keeps it encrypted when asked.
    bool ageStream = false;
    // The name of the file the join makes, as the set gives it; empty
    // when the set file cannot be read.
    std::string joinedName;
    // For an age stream: the name of the file its join deciphers into.
    std::string decipheredName;
    // The sizes of the set's pieces found in a row; for a set on several
    // media, of which only one is in, what its checksum file counts. 0
    // when the set file cannot be read or a set on media has no checksum
    // file: the total is unknown, and the bar counts bytes alone.
    std::int64_t totalBytes = 0;
    // The pieces found in a row and the first one's size (every piece but
    // the last has it), for the bar's "piece n of N"; 0 where unknown.
    std::int64_t pieces = 0;
    std::int64_t pieceBytes = 0;
};

// A set of numbered parts (NAME.001) has no set file: its parts in a row.
SetPreview PreviewSet(FileSystem& files, const std::string& setFilePath, bool onMedia = false);

// Whether the path names the first of a set of numbered parts, which have
// no password.
bool IsNumberedPartSet(const std::string& path);

}  // namespace cleavix

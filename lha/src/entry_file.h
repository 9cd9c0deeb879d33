// Writing one entry's data to a file of the destination: under a temporary
// name first, given the real name only when whole and on its disk, so that
// neither an existing file nor a stored name is ever left holding partial
// bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lha/lha.h"
#include "lha/outcome.h"

namespace cleavix::lha {

// Decodes an entry's data into the stream given, checking it whole.
using EntryDecode = std::function<Status(OutputStream&)>;

// A file written whole under its temporary name, waiting to take its own.
struct WrittenFile {
    int dir = -1;      // the folder it is in, the caller's descriptor
    std::string temp;  // its name meanwhile
    std::string name;  // the name it is to take
    // Holds the lock that keeps a sweep off the temporary (stale_temporaries.h);
    // also the descriptor a sync goes through.
    int fd = -1;
    // The permission bits it takes with its name; until then it keeps
    // kTemporaryMode (stale_temporaries.h). Empty: it has them already.
    std::optional<unsigned> modeWhenWhole;
};

// Writes entry e, as `decode` gives it, into a new temporary file in the
// folder open as `dir`, with its time, permissions and (as root) owner,
// and starts its write-back; it is not synced and keeps no name of its
// own until TakeName. A failure is told under `label`, and leaves nothing
// of the entry behind.
Outcome WriteEntryTemporary(const EntryDecode& decode, const EntryInfo& e, int dir,
                            const std::string& label, WrittenFile* written);

// Renames a written file, once synced, to its name unless something
// already has that name; either way its temporary and lock are gone after.
Outcome TakeName(WrittenFile& file, const std::string& label);

// Removes a written file that is not to take its name (its sync failed).
void Discard(WrittenFile& file);

// The permission bits a stored Unix mode gives a file or folder: never
// set-user-ID, set-group-ID or sticky; the umask applies on creation.
unsigned PermissionBits(const EntryInfo& e, bool folder);

// Sets the stored owner on `fd` when running as root and the stored user
// and group exist here: by name when a name is stored, else by number.
// Returns 0 when nothing was to be done or it was done, else the errno.
[[nodiscard]] int RestoreOwner(int fd, const EntryInfo& e);

}  // namespace cleavix::lha

// Writing one entry's data to a file of the destination: under a temporary
// name first, given the real name only when whole, so that neither an
// existing file nor a stored name is ever left holding partial bytes.
#pragma once

#include <functional>
#include <string>

#include "lha/lha.h"
#include "lha/outcome.h"

namespace cleavix::lha {

// Decodes an entry's data into the stream given, checking it whole.
using EntryDecode = std::function<Status(OutputStream&)>;

// Extracts entry e, as `decode` gives it, into the folder open as `dir`
// under e.name, with its time, permissions and (as root) owner. A failure is
// told under `label`, and leaves nothing of the entry behind.
Outcome WriteEntryFile(const EntryDecode& decode, const EntryInfo& e, int dir,
                       const std::string& label);

// The permission bits a stored Unix mode gives a file or folder: never
// set-user-ID, set-group-ID or sticky; the umask applies on creation.
unsigned PermissionBits(const EntryInfo& e, bool folder);

// Sets the stored owner on `fd` when running as root and the stored user
// and group exist here: by name when a name is stored, else by number.
// Returns 0 when nothing was to be done or it was done, else the errno.
[[nodiscard]] int RestoreOwner(int fd, const EntryInfo& e);

}  // namespace cleavix::lha

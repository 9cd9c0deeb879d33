// Deleting entries: the entries that stay are copied byte for byte into a
// new archive beside the old one, which then replaces it in one rename. Until
// that rename the old archive is untouched, so a failure loses nothing.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "archive_copy.h"
#include "counted_outcome.h"
#include "entry_names.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
#include "os.h"

namespace cleavix::lha {
namespace {

// The end byte, and the new archive on the disk before it takes the name.
int Complete(Os& os, BesideFile* temp) {
    size_t wrote = 0;
    int error = os.Write(temp->fd, "", 1, &wrote);
    if (error == 0 && wrote != 1) error = ENOSPC;
    if (error == 0) error = os.Sync(temp->fd);
    const int closing = error == 0 ? os.Close(temp->fd) : 0;
    if (error != 0) return error;
    temp->fd = -1;
    return closing;
}

}  // namespace

Outcome DeleteEntries(const std::string& archive, const std::vector<std::string>& names,
                      Counts* counts) {
    Os& os = CurrentOs();
    Outcome outcome;
    // The rename replaces the file a link points at, not the link.
    std::string target;
    if (const int error = os.RealPath(archive, &target)) return outcome.FailSystem(archive, error);
    int in = -1;
    FileInfo st;
    if (const int error = os.Open(kCurrentFolder, target, OpenHow{}, &in))
        return outcome.FailSystem(archive, error);
    FileInput input(in);  // owns `in`; the copies below read at offsets, leaving its position
    if (const int error = os.Stat(in, &st)) return outcome.FailSystem(archive, error);

    NameSelection selection(names, true);
    BesideFile temp;
    if (const int error = CreateBeside(target, 0600, &temp))
        return outcome.FailSystem(target.substr(0, target.find_last_of('/') + 1), error);
    int ioError = os.SetMode(temp.fd, st.mode & 07777);

    // An entry this library cannot read ends the walk, so nothing is
    // appended behind, or copied around, what it does not understand.
    ReadOptions options;
    options.passUnknownHeaders = false;
    ArchiveReader reader(input, options);
    EntryInfo e;
    Status s = Status::kOk;
    bool any = false;
    while (ioError == 0 && (s = reader.NextEntry(&e)) == Status::kOk) {
        if (!any) {
            // Whatever precedes the first entry (a self-extracting program) stays.
            ioError = CopyRange(in, 0, e.headerOffset, temp.fd);
            any = true;
        }
        if (selection.Selects(e)) {
            ++counts->done;
            continue;
        }
        if (ioError == 0) ioError = CopyRange(in, e.headerOffset, reader.EntryEnd(), temp.fd);
    }
    if (ioError != 0) return outcome.FailSystem(archive, ioError);
    const uint64_t expected = reader.EndOffset() + (reader.SawEndMarker() ? 1 : 0);
    if (s != Status::kEnd || expected != static_cast<uint64_t>(st.size))
        return outcome.Fail(archive, "not a whole LHA archive, left unchanged");
    outcome.Merge(selection.ReportUnused(&counts->failed));
    if (counts->done == 0) return outcome.MarkFailed();  // nothing to change

    if (const int error = Complete(os, &temp)) return outcome.FailSystem(archive, error);
    if (const int error = os.Rename(kCurrentFolder, temp.path, kCurrentFolder, target))
        return outcome.FailSystem(archive, error);
    temp.Keep();
    return Counted(outcome, *counts);
}

}  // namespace cleavix::lha

// Deleting entries: the entries that stay are copied byte for byte into a
// new archive beside the old one, which then replaces it in one rename. Until
// that rename the old archive is untouched, so a failure loses nothing.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "archive_copy.h"
#include "archive_report.h"
#include "entry_names.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"

namespace cleavix::lha {
int DeleteEntries(const std::string& archive, const std::vector<std::string>& names, Counts* counts,
                  std::string* report) {
    // The rename replaces the file a link points at, not the link.
    char real[PATH_MAX];
    if (realpath(archive.c_str(), real) == nullptr) return AddLine(report, archive, ErrnoText()), 1;
    const std::string target = real;
    int in = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0) {
        AddLine(report, archive, ErrnoText());
        if (in >= 0) close(in);
        return 1;
    }
    FileInput input(in);  // owns `in`; pread below leaves its position alone

    NameSelection selection(names, true);
    BesideFile temp;
    if (CreateBeside(target, 0600, &temp) != 0)
        return AddLine(report, target.substr(0, target.find_last_of('/') + 1), ErrnoText()), 1;
    bool ioFailed = fchmod(temp.fd, st.st_mode & 07777) != 0;

    // An entry this library cannot read ends the walk, so nothing is
    // appended behind, or copied around, what it does not understand.
    ReadOptions options;
    options.passUnknownHeaders = false;
    ArchiveReader reader(input, options);
    EntryInfo e;
    Status s;
    bool any = false;
    while (!ioFailed && (s = reader.NextEntry(&e)) == Status::kOk) {
        if (!any) {
            // Whatever precedes the first entry (a self-extracting program) stays.
            ioFailed = CopyRange(in, 0, e.headerOffset, temp.fd) != 0;
            any = true;
        }
        if (selection.Selects(e)) {
            ++counts->done;
            continue;
        }
        ioFailed = ioFailed || CopyRange(in, e.headerOffset, reader.EntryEnd(), temp.fd) != 0;
    }
    if (ioFailed) return AddLine(report, archive, ErrnoText()), 1;
    const uint64_t expected = reader.EndOffset() + (reader.SawEndMarker() ? 1 : 0);
    if (s != Status::kEnd || expected != static_cast<uint64_t>(st.st_size))
        return AddLine(report, archive, "not a whole LHA archive, left unchanged"), 1;
    counts->failed += selection.ReportUnused(report);
    if (counts->done == 0) return 1;  // nothing to change

    if (write(temp.fd, "", 1) != 1 || fsync(temp.fd) != 0 || close(temp.fd) != 0) {
        temp.fd = -1;
        return AddLine(report, archive, ErrnoText()), 1;
    }
    temp.fd = -1;
    if (rename(temp.path.c_str(), target.c_str()) != 0)
        return AddLine(report, archive, ErrnoText()), 1;
    temp.Keep();
    return counts->failed == 0 ? 0 : 1;
}

}  // namespace cleavix::lha

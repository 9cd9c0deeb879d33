// Safe extraction into one folder. Stored folders are dropped; an entry
// whose stored path is absolute or climbs with ".." is refused outright
// rather than flattened, as such an archive was made to escape. Files are
// created relative to the folder's descriptor, new and without following a
// symbolic link, so nothing that already exists is touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive_report.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"

namespace cleavix::lha {
namespace {

// Why the entry may not be written, or nullptr when it may.
const char* Refusal(const EntryInfo& e) {
    if (e.isSymlink) return "symbolic link entry refused";
    if (e.absolute) return "absolute path refused";
    std::string path = e.folder + e.name + "/";
    for (size_t at = 0; at < path.size();) {
        size_t end = path.find('/', at);
        if (path.compare(at, end - at, "..") == 0) return "path with \"..\" refused";
        at = end + 1;
    }
    // The name goes to openat whole: a '/' in it would reach into a folder
    // (or a link) beneath the destination.
    if (e.name.empty() || e.name == "." ||
        e.name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return "unusable name refused";
    return nullptr;
}

class NullOutput : public OutputStream {
  public:
    int Write(const void*, size_t) override { return 0; }
};

// Extracts the current entry into dir/name; 0 when it came out whole.
int ExtractEntry(ArchiveReader& reader, const EntryInfo& e, int dir, std::string* report) {
    int fd =
        openat(dir, e.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        AddLine(report, e.name, errno == EEXIST ? "exists, not overwritten" : ErrnoText());
        return 1;
    }
    Status st;
    {
        FileOutput out(fd, 0);
        st = reader.Extract(out);
        if (out.Flush(false) != 0 && st == Status::kOk) st = Status::kWriteError;
        if (st == Status::kOk && e.hasMtime) {
            struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(e.mtime), 0}};
            futimens(fd, times);
        }
        if (out.Close() != 0 && st == Status::kOk) st = Status::kWriteError;
    }
    if (st == Status::kOk) return 0;
    unlinkat(dir, e.name.c_str(), 0);
    AddLine(report, e.name, StatusText(st));
    return 1;
}

}  // namespace

int ExtractAll(const std::string& archive, const std::string& folder, Counts* counts,
               std::string* report) {
    int in = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return AddLine(report, archive, ErrnoText()), 1;
    FileInput input(in);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return AddLine(report, folder, ErrnoText()), 1;
    ArchiveReader reader(input);
    EntryInfo e;
    Status st;
    while ((st = reader.NextEntry(&e)) == Status::kOk) {
        if (e.isDirectory) {
            ++counts->skipped;
            continue;
        }
        if (const char* why = Refusal(e)) {
            AddLine(report, e.folder + e.name, why);
            ++counts->failed;
            continue;
        }
        if (ExtractEntry(reader, e, dir, report) == 0) {
            ++counts->done;
        } else {
            ++counts->failed;
        }
    }
    close(dir);
    if (st != Status::kEnd) {
        AddLine(report, archive, StatusText(st));
        ++counts->failed;
    }
    return counts->failed == 0 ? 0 : 1;
}

int TestAll(const std::string& archive, Counts* counts, std::string* report) {
    int in = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return AddLine(report, archive, ErrnoText()), 1;
    FileInput input(in);
    ArchiveReader reader(input);
    EntryInfo e;
    Status st;
    while ((st = reader.NextEntry(&e)) == Status::kOk) {
        NullOutput sink;
        Status result = reader.Extract(sink);
        if (result == Status::kOk) {
            ++counts->done;
        } else {
            ++counts->failed;
            AddLine(report, e.folder + e.name, StatusText(result));
        }
    }
    if (st != Status::kEnd) {
        AddLine(report, archive, StatusText(st));
        ++counts->failed;
    }
    return counts->failed == 0 ? 0 : 1;
}

}  // namespace cleavix::lha

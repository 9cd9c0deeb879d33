// Adding files and folders to a new or existing archive. An existing
// archive is appended to only when it is whole (see archive_end.h), so a
// file that merely carries the name is never damaged. The new archive is
// written beside the old one and takes its name only when whole, so that
// neither a failure nor a kill leaves a damaged archive behind.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "add_inputs.h"
#include "archive_copy.h"
#include "archive_end.h"
#include "archive_report.h"
#include "entry_pool.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"

namespace cleavix::lha {
namespace {

// On a machine with many processors, more threads would mostly hold more
// entries in memory: the writing in order sets the pace beyond this.
constexpr int kMaxThreads = 16;

int ThreadsFor(const AddOptions& options, const std::vector<AddInput>& inputs) {
    size_t files = 0;
    for (const AddInput& in : inputs) files += in.entry.isDirectory ? 0 : 1;
    if (files < 2) return 0;
    int n = options.threads > 0 ? options.threads : UsableProcessors();
    // One thread gains nothing by compressing ahead into memory.
    if (n < 2) return 0;
    return std::min({n, kMaxThreads, static_cast<int>(files)});
}

bool Stop(const std::atomic<bool>* cancelled) {
    return cancelled != nullptr && cancelled->load(std::memory_order_relaxed);
}

// A file written straight into the archive may take minutes: its reads
// fail once a stop is asked for, which ends the entry where it stands.
class WatchedInput : public InputStream {
  public:
    WatchedInput(InputStream& in, const std::atomic<bool>* cancelled)
        : in_(in), cancelled_(cancelled) {}
    int64_t Read(void* buffer, size_t size) override {
        if (Stop(cancelled_)) {
            stopped_ = true;
            return -1;
        }
        return in_.Read(buffer, size);
    }
    int Rewind() override { return in_.Rewind(); }
    int64_t SizeHint() const override { return in_.SizeHint(); }
    bool stopped() const { return stopped_; }

  private:
    InputStream& in_;
    const std::atomic<bool>* cancelled_;
    bool stopped_ = false;
};

// Writes the entries in order; returns the first status that stops the
// whole add (a file that could not be opened is reported and passed over).
// Entries compressed ahead are small, so a stop is looked at between them.
Status WriteEntries(ArchiveWriter& writer, const std::vector<AddInput>& inputs,
                    const struct stat& self, int threads, const std::atomic<bool>* cancelled,
                    Counts* counts, std::string* report) {
    EntryPool pool(inputs, self, threads);
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (Stop(cancelled)) return Status::kCancelled;
        const AddInput& in = inputs[i];
        PooledEntry e = pool.Take(i);
        Status s = Status::kOk;
        if (in.entry.isDirectory) {
            s = writer.AddEntry(in.entry, nullptr);
        } else if (e.direct) {
            int fd = OpenAddInput(in, self, &e.why);
            if (fd < 0) {
                e.unreadable = true;
                e.error = errno;
            } else {
                FileInput input(fd);
                WatchedInput watched(input, cancelled);
                s = writer.AddEntry(in.entry, &watched);
                if (watched.stopped()) return Status::kCancelled;
            }
        } else if (!e.unreadable) {
            s = e.status;
            if (s == Status::kOk) s = writer.AddEncoded(e.bytes.data(), e.bytes.size());
        }
        if (e.unreadable) {
            AddLine(report, in.path, e.why != nullptr ? e.why : std::strerror(e.error));
            ++counts->failed;
            continue;
        }
        if (s != Status::kOk) {
            AddLine(report, in.path, StatusText(s));
            return s;
        }
        ++counts->done;
    }
    return writer.Finish();
}

// The entries of `inputs` after the archive's first end.offset bytes into
// `fd` at that offset; the status that stops the add, or kOk.
Status WriteFrom(int fd, const ArchiveEnd& end, const std::vector<AddInput>& inputs,
                 const struct stat& self, const AddOptions& options, Counts* counts,
                 std::string* report, uint64_t* finalEnd) {
    FileOutput out(dup(fd), end.offset);
    ArchiveWriter writer(out);
    Status s = WriteEntries(writer, inputs, self, ThreadsFor(options, inputs), options.cancelled,
                            counts, report);
    *finalEnd = out.Position();
    if (out.Close() != 0 && s == Status::kOk) s = Status::kWriteError;
    return s;
}

// Counts a status that stopped the add.
void CountStop(Status s, Counts* counts) {
    if (s != Status::kEnd) ++counts->failed;
    if (s == Status::kWriteError) counts->archiveWriteFailed = true;
    if (s == Status::kCancelled) counts->cancelled = true;
}

// Appends in the archive itself, which a failure cuts back to what it was.
int AddInPlace(const std::string& archive, const std::vector<AddInput>& inputs,
               const AddOptions& options, Counts* counts, std::string* report) {
    bool created = false;
    int fd = open(archive.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (inputs.empty()) return 1;  // nothing to put in a new archive
        fd = open(archive.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        created = fd >= 0;
    }
    if (fd < 0) return AddLine(report, archive, ErrnoText()), 1;
    ArchiveEnd end;
    if (!created && FindArchiveEnd(fd, &end, report, archive) != 0) {
        close(fd);
        return 1;
    }
    struct stat self;
    if (fstat(fd, &self) != 0) {
        close(fd);
        return AddLine(report, archive, ErrnoText()), 1;
    }
    uint64_t finalEnd = 0;
    Status s = WriteFrom(fd, end, inputs, self, options, counts, report, &finalEnd);
    // A new archive that received nothing is not left behind.
    if (s == Status::kOk && created && counts->done == 0) s = Status::kEnd;
    if (s == Status::kOk) {
        RememberArchiveEnd(fd, finalEnd - 1);
    } else {
        CountStop(s, counts);
        if (created) {
            unlink(archive.c_str());
        } else if (ftruncate(fd, static_cast<off_t>(end.offset)) != 0 ||
                   (end.size > end.offset &&
                    pwrite(fd, "", 1, static_cast<off_t>(end.offset)) != 1)) {
            AddLine(report, archive, "could not be put back as it was");
        }
    }
    close(fd);
    return counts->failed == 0 ? 0 : 1;
}

// Writes the old archive's entries and the new ones into a file beside it,
// syncs it and renames it over the old one (or, for a new archive, to the
// name, unless something has taken it meanwhile).
int AddBeside(const std::string& archive, const std::vector<AddInput>& inputs,
              const AddOptions& options, Counts* counts, std::string* report) {
    int in = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    const bool created = in < 0 && errno == ENOENT;
    if (in < 0 && !created) return AddLine(report, archive, ErrnoText()), 1;
    if (created && inputs.empty()) return 1;  // nothing to put in a new archive
    FileInput closesIn(in);
    ArchiveEnd end;
    struct stat self {};
    // The rename replaces the file a link points at, not the link.
    std::string target = archive;
    if (!created) {
        char real[PATH_MAX];
        if (fstat(in, &self) != 0 || realpath(archive.c_str(), real) == nullptr)
            return AddLine(report, archive, ErrnoText()), 1;
        target = real;
        if (FindArchiveEnd(in, &end, report, archive) != 0) return 1;
    }
    BesideFile temp;
    if (CreateBeside(target, created ? 0666 : 0600, &temp) != 0)
        return AddLine(report, target.substr(0, target.find_last_of('/') + 1), ErrnoText()), 1;
    if (created) {
        if (fstat(temp.fd, &self) != 0) return AddLine(report, temp.path, ErrnoText()), 1;
    } else if (fchmod(temp.fd, self.st_mode & 07777) != 0 ||
               CopyRange(in, 0, end.offset, temp.fd) != 0) {
        counts->archiveWriteFailed = true;
        return ++counts->failed, AddLine(report, archive, ErrnoText()), 1;
    }
    uint64_t finalEnd = 0;
    Status s = WriteFrom(temp.fd, end, inputs, self, options, counts, report, &finalEnd);
    if (s == Status::kOk && created && counts->done == 0) s = Status::kEnd;
    if (s == Status::kOk && fsync(temp.fd) != 0) {
        AddLine(report, archive, ErrnoText());
        s = Status::kWriteError;
    }
    if (s != Status::kOk) return CountStop(s, counts), counts->failed == 0 ? 0 : 1;
    const int renamed =
        created ? RenameNoReplace(temp.path, target) : rename(temp.path.c_str(), target.c_str());
    if (renamed != 0) {
        AddLine(report, archive, ErrnoText());
        ++counts->failed;
        return 1;
    }
    temp.Keep();
    RememberArchiveEnd(temp.fd, finalEnd - 1);
    return counts->failed == 0 ? 0 : 1;
}

}  // namespace

int AddFiles(const std::string& archive, const std::vector<std::string>& files, Counts* counts,
             std::string* report) {
    return AddFiles(archive, files, AddOptions{}, counts, report);
}

int AddFiles(const std::string& archive, const std::vector<std::string>& files,
             const AddOptions& options, Counts* counts, std::string* report) {
    const std::vector<AddInput> inputs =
        ExpandAddInputs(files, options.recursive, options.method, &counts->failed, report);
    return options.inPlace ? AddInPlace(archive, inputs, options, counts, report)
                           : AddBeside(archive, inputs, options, counts, report);
}

}  // namespace cleavix::lha

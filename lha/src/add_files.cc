// Adding files and folders to a new or existing archive. An existing
// archive is appended to only when it is whole (see archive_end.h), so a
// file that merely carries the name is never damaged. The new archive is
// written beside the old one and takes its name only when whole, so that
// neither a failure nor a kill leaves a damaged archive behind.
#include <algorithm>
#include <cerrno>

#include "add_inputs.h"
#include "archive_copy.h"
#include "archive_end.h"
#include "counted_outcome.h"
#include "entry_pool.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
#include "os.h"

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
// fail once a stop is asked for, which ends the entry where it stands, and
// each read raises the progress counter (taken back when the file is read
// again from its start, to be stored as it is).
class WatchedInput : public InputStream {
  public:
    WatchedInput(InputStream& in, const std::atomic<bool>* cancelled,
                 std::atomic<std::int64_t>* progress)
        : in_(in), cancelled_(cancelled), progress_(progress) {}
    int64_t Read(void* buffer, size_t size) override {
        if (Stop(cancelled_)) {
            stopped_ = true;
            return -1;
        }
        const int64_t n = in_.Read(buffer, size);
        if (n > 0) Count(n);
        return n;
    }
    int Rewind() override {
        Count(-counted_);
        return in_.Rewind();
    }
    int64_t SizeHint() const override { return in_.SizeHint(); }
    bool stopped() const { return stopped_; }

  private:
    void Count(int64_t n) {
        counted_ += n;
        if (progress_ != nullptr) progress_->fetch_add(n, std::memory_order_relaxed);
    }

    InputStream& in_;
    const std::atomic<bool>* cancelled_;
    std::atomic<std::int64_t>* progress_;
    int64_t counted_ = 0;
    bool stopped_ = false;
};

// Writes the entries in order, telling in *outcome what went wrong; returns
// the first status that stops the whole add (a file that could not be
// opened is told and passed over). Entries compressed ahead are small, so a
// stop is looked at between them.
Status WriteEntries(ArchiveWriter& writer, const std::vector<AddInput>& inputs,
                    const FileInfo& self, const AddOptions& options, Counts* counts,
                    Outcome* outcome) {
    const std::atomic<bool>* cancelled = options.cancelled;
    EntryPool pool(inputs, self, ThreadsFor(options, inputs));
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (Stop(cancelled)) return Status::kCancelled;
        const AddInput& in = inputs[i];
        PooledEntry e = pool.Take(i);
        Status s = Status::kOk;
        if (in.entry.isDirectory) {
            s = writer.AddEntry(in.entry, nullptr);
        } else if (e.direct) {
            int fd = -1;
            e.opened = OpenAddInput(in, self, &fd);
            if (e.opened.ok()) {
                FileInput input(fd);
                WatchedInput watched(input, cancelled, options.progress);
                s = writer.AddEntry(in.entry, &watched);
                if (watched.stopped()) return Status::kCancelled;
            }
        } else if (e.opened.ok()) {
            s = e.status;
            if (s == Status::kOk) s = writer.AddEncoded(e.bytes.data(), e.bytes.size());
            // Compressed ahead in one go: its bytes count once it is in.
            if (s == Status::kOk && options.progress != nullptr)
                options.progress->fetch_add(static_cast<std::int64_t>(in.size),
                                            std::memory_order_relaxed);
        }
        if (!e.opened.ok()) {
            outcome->Merge(e.opened);
            ++counts->failed;
            continue;
        }
        if (s != Status::kOk) {
            outcome->Fail(in.path, s);
            return s;
        }
        ++counts->done;
    }
    return writer.Finish();
}

// The entries of `inputs` after the archive's first end.offset bytes into
// `fd` at that offset; the status that stops the add, or kOk.
Status WriteFrom(int fd, const ArchiveEnd& end, const std::vector<AddInput>& inputs,
                 const FileInfo& self, const AddOptions& options, Counts* counts, Outcome* outcome,
                 uint64_t* finalEnd) {
    int copy = -1;
    // Without a copy the first write fails, and is told, as a full disk's would.
    (void)CurrentOs().Duplicate(fd, &copy);
    FileOutput out(copy, end.offset);
    ArchiveWriter writer(out);
    Status s = WriteEntries(writer, inputs, self, options, counts, outcome);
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
Outcome AddInPlace(const std::string& archive, const std::vector<AddInput>& inputs,
                   const AddOptions& options, Counts* counts, Outcome outcome) {
    Os& os = CurrentOs();
    bool created = false;
    int fd = -1;
    OpenHow how;
    how.access = Access::kReadWrite;
    int error = os.Open(kCurrentFolder, archive, how, &fd);
    if (error == ENOENT) {
        if (inputs.empty()) return outcome.MarkFailed();  // nothing to put in a new archive
        how.createNew = true;
        how.mode = 0666;
        error = os.Open(kCurrentFolder, archive, how, &fd);
        created = error == 0;
    }
    if (error != 0) return outcome.FailSystem(archive, error);
    ArchiveEnd end;
    if (!created) {
        const Outcome found = FindArchiveEnd(fd, &end, archive);
        if (!found.ok()) {
            (void)os.Close(fd);  // left as it was
            return outcome.Merge(found);
        }
    }
    FileInfo self;
    if (const int failed = os.Stat(fd, &self)) {
        (void)os.Close(fd);  // left as it was
        return outcome.FailSystem(archive, failed);
    }
    uint64_t finalEnd = 0;
    Status s = WriteFrom(fd, end, inputs, self, options, counts, &outcome, &finalEnd);
    // A new archive that received nothing is not left behind.
    if (s == Status::kOk && created && counts->done == 0) s = Status::kEnd;
    if (s == Status::kOk) {
        RememberArchiveEnd(fd, finalEnd - 1);
    } else {
        CountStop(s, counts);
        if (created) {
            (void)os.Remove(kCurrentFolder, archive);  // ours, and of no use
        } else {
            size_t wrote = 0;
            int putBack = os.Truncate(fd, end.offset);
            if (putBack == 0 && end.size > end.offset) {
                putBack = os.WriteAt(fd, "", 1, end.offset, &wrote);
                if (putBack == 0 && wrote != 1) putBack = ENOSPC;
            }
            if (putBack != 0) outcome.Fail(archive, "could not be put back as it was", putBack);
        }
    }
    (void)os.Close(fd);  // what counts was written, or put back, above
    return Counted(outcome, *counts);
}

// Writes the old archive's entries and the new ones into a file beside it,
// syncs it and renames it over the old one (or, for a new archive, to the
// name, unless something has taken it meanwhile).
Outcome AddBeside(const std::string& archive, const std::vector<AddInput>& inputs,
                  const AddOptions& options, Counts* counts, Outcome outcome) {
    Os& os = CurrentOs();
    int in = -1;
    const int opening = os.Open(kCurrentFolder, archive, OpenHow{}, &in);
    const bool created = opening == ENOENT;
    if (opening != 0 && !created) return outcome.FailSystem(archive, opening);
    if (created && inputs.empty()) return outcome.MarkFailed();  // nothing to put in a new archive
    FileInput closesIn(in);
    ArchiveEnd end;
    FileInfo self;
    // The rename replaces the file a link points at, not the link.
    std::string target = archive;
    if (!created) {
        int error = os.Stat(in, &self);
        if (error == 0) error = os.RealPath(archive, &target);
        if (error != 0) return outcome.FailSystem(archive, error);
        const Outcome found = FindArchiveEnd(in, &end, archive);
        if (!found.ok()) return outcome.Merge(found);
    }
    BesideFile temp;
    if (const int error = CreateBeside(target, created ? 0666 : 0600, &temp))
        return outcome.FailSystem(target.substr(0, target.find_last_of('/') + 1), error);
    if (created) {
        if (const int error = os.Stat(temp.fd, &self)) return outcome.FailSystem(temp.path, error);
    } else {
        int error = os.SetMode(temp.fd, self.mode & 07777);
        if (error == 0) error = CopyRange(in, 0, end.offset, temp.fd);
        if (error != 0) {
            counts->archiveWriteFailed = true;
            ++counts->failed;
            return outcome.FailSystem(archive, error, Status::kWriteError);
        }
    }
    uint64_t finalEnd = 0;
    Status s = WriteFrom(temp.fd, end, inputs, self, options, counts, &outcome, &finalEnd);
    if (s == Status::kOk && created && counts->done == 0) s = Status::kEnd;
    if (s == Status::kOk) {
        if (const int error = os.Sync(temp.fd)) {
            outcome.FailSystem(archive, error, Status::kWriteError);
            s = Status::kWriteError;
        }
    }
    if (s != Status::kOk) {
        CountStop(s, counts);
        return Counted(outcome, *counts);
    }
    const int renamed = created
                            ? os.RenameNoReplace(kCurrentFolder, temp.path, kCurrentFolder, target)
                            : os.Rename(kCurrentFolder, temp.path, kCurrentFolder, target);
    if (renamed != 0) {
        ++counts->failed;
        return outcome.FailSystem(archive, renamed);
    }
    temp.Keep();
    RememberArchiveEnd(temp.fd, finalEnd - 1);
    return Counted(outcome, *counts);
}

}  // namespace

Outcome AddFiles(const std::string& archive, const std::vector<std::string>& files,
                 Counts* counts) {
    return AddFiles(archive, files, AddOptions{}, counts);
}

Outcome AddFiles(const std::string& archive, const std::vector<std::string>& files,
                 const AddOptions& options, Counts* counts) {
    std::vector<AddInput> inputs;
    Outcome outcome = ExpandAddInputs(files, options.recursive, options.method, &inputs,
                                      &counts->failed, &counts->skipped);
    return options.inPlace ? AddInPlace(archive, inputs, options, counts, std::move(outcome))
                           : AddBeside(archive, inputs, options, counts, std::move(outcome));
}

}  // namespace cleavix::lha

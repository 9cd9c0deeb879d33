// Safe extraction into one folder. An entry whose stored path climbs with
// ".." or starts at a drive (or, at level 0, a root) is refused outright
// rather than flattened, as such an archive was made to escape. Folders and
// files are made relative to the destination's descriptor, new and without
// following a symbolic link, so nothing that already exists is touched.
#include <algorithm>
#include <memory>
#include <set>

#include "archive_at.h"
#include "counted_outcome.h"
#include "entry_decode.h"
#include "entry_file.h"
#include "input_buffer.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
#include "ordered_crew.h"
#include "os.h"
#include "pending_names.h"
#include "safe_folder.h"
#include "shown_name.h"
#include "stale_temporaries.h"

namespace cleavix::lha {
namespace {

// Why the entry may not be written, or nullptr when it may.
const char* Refusal(const EntryInfo& e) {
    if (e.isSymlink) return "symbolic link entry refused";
    if (e.absolute) return "absolute path refused";
    // Paths go to the system as C strings: a NUL would cut a component short,
    // and "..\0x" would pass the check below yet open "..".
    if (e.folder.find('\0') != std::string::npos) return "unusable name refused";
    std::string path = e.folder + e.name + "/";
    for (size_t at = 0; at < path.size();) {
        size_t end = path.find('/', at);
        if (path.compare(at, end - at, "..") == 0) return "path with \"..\" refused";
        at = end + 1;
    }
    if (e.isDirectory) return nullptr;
    // The name goes to openat whole: a '/' in it would reach into a folder
    // (or a link) beneath the destination.
    if (e.name.empty() || e.name == "." ||
        e.name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return "unusable name refused";
    return nullptr;
}

std::string EntryLabel(const EntryInfo& e) {
    if (e.level > kMaxHeaderLevel || (e.name.empty() && e.folder.empty()))
        return "entry at offset " + std::to_string(e.headerOffset);
    return ShownName(e.folder + e.name);
}

std::string UnsupportedText(const EntryInfo& e) {
    if (e.level > kMaxHeaderLevel)
        return "header level " + std::to_string(e.level) + " not supported";
    return "method " + e.method + " not supported";
}

// Folder components as a relative path, "a/b/"; empty for none.
std::string Joined(const std::vector<std::string>& folders) {
    std::string path;
    for (const std::string& c : folders) path += c + "/";
    return path;
}

class NullOutput : public OutputStream {
  public:
    int Write(const void*, size_t) override { return 0; }
};

// An entry's data read from the archive, counted into the progress as it
// goes: at most the entry's own bytes, however far the buffer reads ahead.
class CountedInput : public InputStream {
  public:
    CountedInput(InputStream& in, uint64_t size, std::atomic<std::int64_t>* progress)
        : in_(in), left_(size), progress_(progress) {}
    int64_t Read(void* buffer, size_t size) override {
        const int64_t n = in_.Read(buffer, size);
        if (n > 0 && left_ > 0) {
            const uint64_t counted = std::min<uint64_t>(static_cast<uint64_t>(n), left_);
            left_ -= counted;
            progress_->fetch_add(static_cast<std::int64_t>(counted), std::memory_order_relaxed);
        }
        return n;
    }

  private:
    InputStream& in_;
    uint64_t left_;
    std::atomic<std::int64_t>* progress_;
};

// A folder made by this extraction, whose stored mode and time are set once
// everything inside it is written.
struct MadeFolder {
    std::string path;
    EntryInfo entry;
};

// Files in flight for each thread: one being decoded, one waiting.
constexpr size_t kInFlightPerThread = 2;
constexpr int kMaxThreads = 8;
// Files written and waiting for the sync that lets them take their names:
// each holds a descriptor (two in a folder beneath the destination). At
// most an eighth of the process's limit (128 of the usual 1024), so that
// the crew's files and the caller's own keep room.
constexpr size_t kPendingFiles = 128;

size_t PendingFiles() {
    return std::clamp<size_t>(CurrentOs().OpenFileLimit() / 8, 1, kPendingFiles);
}

int ExtractionThreads(const ExtractOptions& options) {
    const int n = options.threads > 0 ? options.threads : CurrentOs().UsableProcessors();
    return std::clamp(n, 1, kMaxThreads);
}

// Whether the archive can be read at an entry's offset while the walk goes
// on: a pipe or a terminal cannot.
bool ReadableAtOffsets(int archive) {
    FileInfo info;
    return CurrentOs().Stat(archive, &info) == 0 && info.regular;
}

// The archive as the walk of headers reads it while the crew reads the
// entries' data at their offsets: a few KiB at a time, so that filling the
// reader's buffer past a header does not read most of the archive twice.
class HeadersOnly : public InputStream {
  public:
    explicit HeadersOnly(InputStream& in) : in_(in) {}
    int64_t Read(void* buffer, size_t size) override {
        return in_.Read(buffer, std::min(size, kPiece));
    }
    int Skip(uint64_t count) override { return in_.Skip(count); }
    int64_t SizeHint() const override { return in_.SizeHint(); }

  private:
    static constexpr size_t kPiece = 4096;  // most headers, and their neighbours
    InputStream& in_;
};

class Extraction {
  public:
    // What an extraction killed here left goes first: from the destination
    // now, from a folder beneath it before the first file goes into it.
    // With `archive` (-1 when it cannot be read at offsets) and more than one
    // thread, files are decoded side by side, each from its own reads of the
    // archive; everything else stays on this thread, in the archive's order.
    Extraction(const ExtractOptions& options, int dest, int archive, Counts* counts)
        : os_(CurrentOs()),
          options_(options),
          dest_(dest),
          archive_(archive),
          counts_(counts),
          swept_{""},
          names_(PendingFiles()),
          crew_(archive >= 0 && ExtractionThreads(options) > 1 ? ExtractionThreads(options) : 0,
                kInFlightPerThread * static_cast<size_t>(ExtractionThreads(options))) {
        RemoveStaleTemporaries(dest_);
    }

    // What the entries came to.
    Outcome& outcome() { return outcome_; }

    void Entry(ArchiveReader& reader, const EntryInfo& e) {
        const std::string label = EntryLabel(e);
        if (e.isDirectory && !options_.withFolders) {
            ++counts_->skipped;
            return;
        }
        if (e.level > kMaxHeaderLevel) return Unsupported(e, label);
        if (const char* why = Refusal(e)) return Fail(label, why);
        std::vector<std::string> folders;
        if (options_.withFolders) folders = FolderComponents(e.folder);
        if (e.isDirectory) {
            for (const std::string& c : FolderComponents(e.name)) folders.push_back(c);
            AwaitFilesAlong(folders);
            return Folder(folders, e, label);
        }
        AwaitFilesAlong(folders);
        if (!reader.CanExtract()) return Unsupported(e, label);
        // A file straight in the destination needs no descriptor of its own.
        int dir = dest_;
        if (!folders.empty()) {
            if (const int error = OpenFolderBeneath(dest_, folders, true, &made_, &dir))
                return FailSystem(label, error);
        }
        if (swept_.insert(options_.withFolders ? e.folder : "").second) RemoveStaleTemporaries(dir);
        // The same name twice: the first takes it, as one after the other.
        const std::string target = Joined(folders) + e.name;
        if (inFlight_.count(target) > 0) Settle();
        inFlight_.insert(target);
        // Told once the file has its name, or failed: only then may another
        // entry of its path go on, and the folder's descriptor close.
        const auto release = [this, target, dir](const Outcome& named) {
            inFlight_.erase(target);
            if (dir != dest_) (void)os_.Close(dir);  // only read
            Tally(named);
        };
        auto written = std::make_shared<WrittenFile>();
        const auto report = [this, written, label, release](const Outcome& o) {
            if (!o.ok()) return names_.Add(o, release);
            names_.AddFile(std::move(*written), label, release);
        };
        if (archive_ < 0) {
            const EntryDecode decode = [&reader](OutputStream& out) { return reader.Extract(out); };
            return crew_.Run(
                [=] { return WriteEntryTemporary(decode, e, dir, label, written.get()); }, report);
        }
        const uint64_t offset = reader.DataOffset(), size = reader.EntryEnd() - offset;
        const int archive = archive_;
        std::atomic<std::int64_t>* progress = options_.progress;
        crew_.Run(
            [=] {
                ArchiveAt at(archive, offset, offset + size);
                CountedInput counted(at, size, progress);
                InputStream& source = progress != nullptr ? static_cast<InputStream&>(counted) : at;
                InputBuffer in(source, std::min<uint64_t>(InputBuffer::kDefaultSize, size + 1));
                const EntryDecode decode = [&](OutputStream& out) {
                    uint64_t left = 0;
                    return DecodeEntry(e, in, size, out, &left);
                };
                return WriteEntryTemporary(decode, e, dir, label, written.get());
            },
            report);
    }

    // Folder modes and times last, deepest first, so that a folder stored
    // read-only still received its files and its time is not bumped by them.
    void Finish() {
        Settle();
        std::sort(made_.begin(), made_.end());
        std::sort(stored_.begin(), stored_.end(),
                  [](const MadeFolder& a, const MadeFolder& b) { return a.path > b.path; });
        // A folder's owner, mode and time are worth no entry: they are set
        // where they can be and passed over where not.
        for (const MadeFolder& f : stored_) {
            if (!std::binary_search(made_.begin(), made_.end(), f.path)) continue;
            int dir = -1;
            if (OpenFolderBeneath(dest_, FolderComponents(f.path), false, nullptr, &dir) != 0)
                continue;
            (void)RestoreOwner(dir, f.entry);
            if (f.entry.hasUnixMode)
                (void)os_.SetMode(dir, PermissionBits(f.entry, true) & ~os_.Umask());
            if (f.entry.hasMtime) (void)os_.SetModifiedTime(dir, f.entry.mtime);
            (void)os_.Close(dir);  // only read
        }
    }

  private:
    void Folder(const std::vector<std::string>& folders, const EntryInfo& e,
                const std::string& label) {
        int dir = -1;
        if (const int error = OpenFolderBeneath(dest_, folders, true, &made_, &dir))
            return FailSystem(label, error);
        (void)os_.Close(dir);  // only read
        stored_.push_back({Joined(folders), e});
        Told(Outcome{});
    }

    // Every file given so far written, synced and named, and every outcome
    // told.
    void Settle() {
        crew_.Drain();
        names_.Settle();
    }

    // An outcome told in its turn: after the files given before it have
    // their names (or failed).
    void Told(Outcome o) {
        crew_.Done(std::move(o), [this](const Outcome& done) {
            names_.Add(done, [this](const Outcome& named) { Tally(named); });
        });
    }

    // Every entry's result is told in the archive's order, also one known
    // at once while files before it are still being written.
    void Fail(const std::string& label, const std::string& why) {
        Outcome failed;
        failed.Fail(label, why);
        Told(std::move(failed));
    }

    void FailSystem(const std::string& label, int error) {
        Outcome failed;
        failed.FailSystem(label, error);
        Told(std::move(failed));
    }

    void Tally(const Outcome& o) {
        if (o.ok()) {
            ++counts_->done;
        } else {
            outcome_.Merge(o);
            ++counts_->failed;
        }
    }

    // A folder made or opened here must not meet a file of its path still on
    // its way ("a" while "a/b/" is made): which of the two came first decides
    // which fails, so the file is waited for.
    void AwaitFilesAlong(const std::vector<std::string>& folders) {
        std::string path;
        for (const std::string& c : folders) {
            path += c;
            if (inFlight_.count(path) > 0) return Settle();
            path += '/';
        }
    }

    void Unsupported(const EntryInfo& e, const std::string& label) {
        ++counts_->unsupported;
        Fail(label, UnsupportedText(e));
    }

    Os& os_;
    const ExtractOptions& options_;
    int dest_;
    int archive_;  // -1: decoded through the reader, one after the other
    Counts* counts_;
    Outcome outcome_;
    std::vector<std::string> made_;
    std::vector<MadeFolder> stored_;
    std::set<std::string> swept_;     // the folders written in, by stored path
    std::set<std::string> inFlight_;  // paths of the files not yet told, as stored
    PendingNames names_;              // before the crew: what its reports hand over
    OrderedCrew crew_;                // last: its threads end before the rest goes
};

ReadOptions ReaderOptions(bool strict) {
    ReadOptions r;
    if (strict) r.findStart = r.passUnknownHeaders = false;
    return r;
}

// What ends a strict extraction that otherwise looked whole.
const char* StrictFault(const ArchiveReader& reader, const Counts& counts) {
    if (!reader.SawEndMarker()) return "archive ends without its end marker";
    if (counts.done == 0 && counts.failed == 0) return "archive holds no entry";
    if (counts.done == 0) return "no entry extracted";
    return nullptr;
}

}  // namespace

Outcome ExtractArchive(const std::string& archive, const std::string& folder,
                       const ExtractOptions& options, Counts* counts) {
    Os& os = CurrentOs();
    Outcome outcome;
    int in = -1;
    if (const int error = os.Open(kCurrentFolder, archive, OpenHow{}, &in))
        return outcome.FailSystem(archive, error);
    FileInput input(in);
    int dest = -1;
    OpenHow asFolder;
    asFolder.folder = true;
    if (const int error = os.Open(kCurrentFolder, folder, asFolder, &dest))
        return outcome.FailSystem(folder, error);
    const bool atOffsets = ReadableAtOffsets(in);
    HeadersOnly headers(input);
    ArchiveReader reader(atOffsets ? static_cast<InputStream&>(headers) : input,
                         ReaderOptions(options.strict));
    Extraction extraction(options, dest, atOffsets ? in : -1, counts);
    EntryInfo e;
    Status st;
    while ((st = reader.NextEntry(&e)) == Status::kOk) extraction.Entry(reader, e);
    extraction.Finish();
    (void)os.Close(dest);  // only read
    outcome.Merge(extraction.outcome());
    if (st != Status::kEnd) {
        outcome.Fail(archive, st, input.error());
        ++counts->failed;
    } else if (const char* fault = options.strict ? StrictFault(reader, *counts) : nullptr) {
        outcome.Fail(archive, fault);
        ++counts->failed;
    }
    return Counted(outcome, *counts);
}

Outcome ExtractAll(const std::string& archive, const std::string& folder, Counts* counts) {
    return ExtractArchive(archive, folder, ExtractOptions{}, counts);
}

Outcome ExtractArchiveWithFolders(const std::string& archive, const std::string& folder,
                                  Counts* counts) {
    ExtractOptions options;
    options.withFolders = true;
    return ExtractArchive(archive, folder, options, counts);
}

Outcome TestAll(const std::string& archive, Counts* counts) {
    Outcome outcome;
    int in = -1;
    if (const int error = CurrentOs().Open(kCurrentFolder, archive, OpenHow{}, &in))
        return outcome.FailSystem(archive, error);
    FileInput input(in);
    ArchiveReader reader(input);
    EntryInfo e;
    Status st;
    while ((st = reader.NextEntry(&e)) == Status::kOk) {
        NullOutput sink;
        Status result = reader.Extract(sink);
        if (result == Status::kOk) {
            ++counts->done;
            continue;
        }
        ++counts->failed;
        if (result == Status::kUnsupported) {
            ++counts->unsupported;
            outcome.Fail(EntryLabel(e), UnsupportedText(e));
        } else {
            outcome.Fail(EntryLabel(e), result, input.error());
        }
    }
    if (st != Status::kEnd) {
        outcome.Fail(archive, st, input.error());
        ++counts->failed;
    }
    return Counted(outcome, *counts);
}

}  // namespace cleavix::lha

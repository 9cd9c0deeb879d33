// Safe extraction into one folder. An entry whose stored path climbs with
// ".." or starts at a drive (or, at level 0, a root) is refused outright
// rather than flattened, as such an archive was made to escape. Folders and
// files are made relative to the destination's descriptor, new and without
// following a symbolic link, so nothing that already exists is touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "archive_report.h"
#include "entry_file.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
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

class NullOutput : public OutputStream {
  public:
    int Write(const void*, size_t) override { return 0; }
};

// A folder made by this extraction, whose stored mode and time are set once
// everything inside it is written.
struct MadeFolder {
    std::string path;
    EntryInfo entry;
};

class Extraction {
  public:
    // What an extraction killed here left goes first: from the destination
    // now, from a folder beneath it before the first file goes into it.
    Extraction(const ExtractOptions& options, int dest, Counts* counts, std::string* report)
        : options_(options), dest_(dest), counts_(counts), report_(report), swept_{""} {
        RemoveStaleTemporaries(dest_);
    }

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
        if (e.isDirectory) return Folder(folders, e, label);
        if (!reader.CanExtract()) return Unsupported(e, label);
        // A file straight in the destination needs no descriptor of its own.
        int dir = folders.empty() ? dest_ : OpenFolderBeneath(dest_, folders, true, &made_);
        if (dir < 0) return Fail(label, ErrnoText());
        if (swept_.insert(options_.withFolders ? e.folder : "").second) RemoveStaleTemporaries(dir);
        Status st;
        std::string why;
        int rc = WriteEntryFile(reader, e, dir, &st, &why);
        if (dir != dest_) close(dir);
        if (rc == 0) {
            ++counts_->done;
        } else {
            Fail(label, why.c_str());
        }
    }

    // Folder modes and times last, deepest first, so that a folder stored
    // read-only still received its files and its time is not bumped by them.
    void Finish() {
        std::sort(made_.begin(), made_.end());
        std::sort(stored_.begin(), stored_.end(),
                  [](const MadeFolder& a, const MadeFolder& b) { return a.path > b.path; });
        for (const MadeFolder& f : stored_) {
            if (!std::binary_search(made_.begin(), made_.end(), f.path)) continue;
            int dir = OpenFolderBeneath(dest_, FolderComponents(f.path), false, nullptr);
            if (dir < 0) continue;
            RestoreOwner(dir, f.entry);
            if (f.entry.hasUnixMode) fchmod(dir, PermissionBits(f.entry, true) & ~Umask());
            if (f.entry.hasMtime) {
                struct timespec times[2] = {{0, UTIME_OMIT},
                                            {static_cast<time_t>(f.entry.mtime), 0}};
                futimens(dir, times);
            }
            close(dir);
        }
    }

  private:
    void Folder(std::vector<std::string> folders, const EntryInfo& e, const std::string& label) {
        for (const std::string& c : FolderComponents(e.name)) folders.push_back(c);
        int dir = OpenFolderBeneath(dest_, folders, true, &made_);
        if (dir < 0) return Fail(label, ErrnoText());
        close(dir);
        std::string path;
        for (const std::string& c : folders) path += c + "/";
        stored_.push_back({path, e});
        ++counts_->done;
    }

    void Fail(const std::string& label, const char* why) {
        AddLine(report_, label, why);
        ++counts_->failed;
    }

    void Unsupported(const EntryInfo& e, const std::string& label) {
        ++counts_->unsupported;
        Fail(label, UnsupportedText(e).c_str());
    }

    // Read without changing it: setting the umask even for a moment would
    // race with files other threads create meanwhile.
    static mode_t Umask() {
        FILE* f = std::fopen("/proc/self/status", "re");
        unsigned mask = 077;  // the strictest guess when the system does not say
        if (f != nullptr) {
            char line[128];
            while (std::fgets(line, sizeof line, f) != nullptr) {
                if (std::strncmp(line, "Umask:", 6) != 0) continue;
                char* end = nullptr;
                const unsigned long value = std::strtoul(line + 6, &end, 8);
                if (end != line + 6) mask = static_cast<unsigned>(value & 0777);
                break;
            }
            std::fclose(f);
        }
        return static_cast<mode_t>(mask);
    }

    const ExtractOptions& options_;
    int dest_;
    Counts* counts_;
    std::string* report_;
    std::vector<std::string> made_;
    std::vector<MadeFolder> stored_;
    std::set<std::string> swept_;  // the folders written in, by stored path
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

int ExtractArchive(const std::string& archive, const std::string& folder,
                   const ExtractOptions& options, Counts* counts, std::string* report) {
    int in = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return AddLine(report, archive, ErrnoText()), 1;
    FileInput input(in);
    int dest = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dest < 0) return AddLine(report, folder, ErrnoText()), 1;
    ArchiveReader reader(input, ReaderOptions(options.strict));
    Extraction extraction(options, dest, counts, report);
    EntryInfo e;
    Status st;
    while ((st = reader.NextEntry(&e)) == Status::kOk) extraction.Entry(reader, e);
    extraction.Finish();
    close(dest);
    if (st != Status::kEnd) {
        AddLine(report, archive, StatusText(st));
        ++counts->failed;
    } else if (const char* fault = options.strict ? StrictFault(reader, *counts) : nullptr) {
        AddLine(report, archive, fault);
        ++counts->failed;
    }
    return counts->failed == 0 ? 0 : 1;
}

int ExtractAll(const std::string& archive, const std::string& folder, Counts* counts,
               std::string* report) {
    return ExtractArchive(archive, folder, ExtractOptions{}, counts, report);
}

int ExtractArchiveWithFolders(const std::string& archive, const std::string& folder, Counts* counts,
                              std::string* report) {
    ExtractOptions options;
    options.withFolders = true;
    return ExtractArchive(archive, folder, options, counts, report);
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
            continue;
        }
        ++counts->failed;
        if (result == Status::kUnsupported) {
            ++counts->unsupported;
            AddLine(report, EntryLabel(e), UnsupportedText(e).c_str());
        } else {
            AddLine(report, EntryLabel(e), StatusText(result));
        }
    }
    if (st != Status::kEnd) {
        AddLine(report, archive, StatusText(st));
        ++counts->failed;
    }
    return counts->failed == 0 ? 0 : 1;
}

}  // namespace cleavix::lha

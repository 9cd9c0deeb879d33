// Archive operations on files and folders, shared by libunlha32 and the
// cleavix-lha tool. Each returns an Outcome: ok when all of it succeeded,
// with one short line in its report for each event worth telling.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "lha/outcome.h"

namespace cleavix::lha {

struct Counts {
    uint64_t done = 0;    // entries added, extracted or tested whole (folders made)
    uint64_t failed = 0;  // entries refused or broken
    // Directory entries of a flat extraction (not recreated); what an add
    // leaves out of a folder on purpose (symbolic links, FIFOs, devices).
    uint64_t skipped = 0;
    uint64_t unsupported = 0;  // of the failed, those of a method or header we cannot read
    // An add stopped because the archive itself refused bytes (a full disk,
    // for one), not because of a file given to it.
    bool archiveWriteFailed = false;
    // An add stopped because the caller asked it to.
    bool cancelled = false;
};

struct ExtractOptions {
    // Recreate the stored folders beneath the destination; otherwise every
    // file lands in the destination under its base name.
    bool withFolders = false;
    // For archives of our own making, where anything short of a whole
    // archive means damage: the first header at offset 0 (no search past a
    // program in front), the end-of-archive byte present, and at least one
    // file extracted.
    bool strict = false;
    // Files decoded side by side; 0: one per usable processor (at most 8).
    // The files, the report and the counts are the same for every number.
    int threads = 0;
    // When given, raised (from any thread) by the archive's bytes of each
    // entry as they are decoded: a whole extraction adds the entries'
    // compressed sizes. Entries read through a pipe are not counted.
    std::atomic<std::int64_t>* progress = nullptr;
};

struct AddOptions {
    const char* method = "-lh5-";  // or -lh6- / -lh7- for their larger windows
    bool recursive = false;        // folders with all they hold
    int threads = 0;               // compressing ahead; 0: one per usable processor
    // When given and set (from any thread), the add stops within one read of
    // the file it is compressing and leaves the archive as it was.
    const std::atomic<bool>* cancelled = nullptr;
    // Append in the archive itself instead of writing a new one beside it
    // that takes its place. Cheaper for a long run of small appends to one
    // growing archive (each append beside copies what is there), but a
    // process killed meanwhile leaves an archive that cannot be appended to.
    bool inPlace = false;
    // When given, raised (from any thread) by each byte of a file as it goes
    // into the archive: a whole add adds the files' sizes.
    std::atomic<std::int64_t>* progress = nullptr;
};

// Adds each file under its base name (and, with `recursive`, each folder
// under its own name with everything in it; symbolic links, FIFOs, sockets
// and devices inside a folder are told and counted as skipped, not added,
// which is no failure). An existing archive is
// appended to (it must be a whole LHA archive, or nothing is changed); a
// missing one is created. A file that cannot be opened is reported and
// passed over; any other failure leaves the archive exactly as it was. The
// new archive is written beside the old one (a hidden ".NAME.XXXXXX" with
// the old one's permission bits), synced and renamed over it, so a process
// killed meanwhile leaves the old archive whole too; a link named ARCHIVE
// keeps pointing at the archive.
Outcome AddFiles(const std::string& archive, const std::vector<std::string>& files,
                 const AddOptions& options, Counts* counts);
Outcome AddFiles(const std::string& archive, const std::vector<std::string>& files, Counts* counts);

// Extracts every file entry into `folder` (which must exist), never outside
// it, never through a symbolic link, never over an existing file. Each file
// is written under a temporary name beside its real one and takes the real
// name only once whole, so an interrupted extraction leaves no partial file
// under a stored name. Ok only when every entry came out whole; an entry of
// an unknown method or header is reported and passed over.
Outcome ExtractArchive(const std::string& archive, const std::string& folder,
                       const ExtractOptions& options, Counts* counts);

// Flat extraction: stored folders are dropped.
Outcome ExtractAll(const std::string& archive, const std::string& folder, Counts* counts);

// Extraction with the stored folders recreated beneath `folder`; times,
// permissions (never set-id or sticky, always under the umask) and, when
// running as root, stored owners that exist here are restored.
Outcome ExtractArchiveWithFolders(const std::string& archive, const std::string& folder,
                                  Counts* counts);

// Decodes every entry and checks its CRC, writing nothing.
Outcome TestAll(const std::string& archive, Counts* counts);

// One line per entry: sizes, ratio, method, time, CRC and stored path, then
// the totals; `verbose` adds the operating system and the header level. A
// failure to read on is told in the report, after what could be listed.
Outcome ListAll(const std::string& archive, bool verbose, std::string* listing);
// The same, with the report's lines after the listing.
Outcome ListAll(const std::string& archive, std::string* listing);

// Deletes the entries whose stored path is one of `names`, and everything
// under a named folder, by writing a new archive beside the old one and
// renaming it over it: on any failure the old archive stays as it was. A
// name that matches nothing is reported and fails the outcome.
Outcome DeleteEntries(const std::string& archive, const std::vector<std::string>& names,
                      Counts* counts);

// Writes the data of the file entries named (every file entry when `names`
// is empty) to outFd, one after another, each checked against its CRC.
Outcome PrintEntries(const std::string& archive, const std::vector<std::string>& names, int outFd,
                     Counts* counts);

}  // namespace cleavix::lha

#pragma once
// The archiver library as the workers use it: loaded by name when a step
// needs it, its one entry point called with a command text, and released
// before the step ends.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/notices.h"
#include "platform/library_loader.h"

namespace cleavix {

inline constexpr const char* kArchiverLibrary = "unlha32";
inline constexpr const char* kArchiverEntry = "Unlha";
// The archiver's answer to an add that failed writing the archive itself
// (the disk is full, for one), not reading the file given to it.
inline constexpr int kArchiveNotWritten = 3;
// The archiver's answer to an add that stopped because the flag named
// through WatchCancel was set.
inline constexpr int kArchiveStopped = 4;
// The optional entry point that names that flag; an archiver without it
// runs each command to its end.
inline constexpr const char* kArchiverCancelEntry = "UnlhaSetCancelFlag";
// The optional entry point that names the counter an add or an extraction
// raises by the bytes it has done; without it the step counts nothing.
inline constexpr const char* kArchiverProgressEntry = "UnlhaSetProgressCounter";

// The archive's one name: the add command is given the path without ".lzh"
// and creates exactly this file, and everything after names it so.
inline constexpr const char* kArchiveStem = "data_lha";
inline constexpr const char* kArchiveName = "data_lha.lzh";

enum class [[nodiscard]] ArchiverLoad{kLoaded, kLibraryMissing, kEntryMissing};

class Archiver {
  public:
    // Loads the library and looks up its entry point. On EntryMissing the
    // library has already been released again.
    ArchiverLoad Load(const LibrarySearch& where);
    // Runs one command; 0 when the archiver reports success, kArchiveNotWritten
    // when an add could not write the archive. `report`, when given, receives
    // the archiver's own short account.
    [[nodiscard]] int Run(const std::string& command, std::string* report = nullptr);
    // The flag whose setting stops a running add of this thread (kArchiveStopped),
    // where the archiver can watch one; it must outlive the Release.
    void WatchCancel(const std::atomic<bool>* flag);
    // The counter that this thread's adds raise by each byte of a file put
    // in, and its extractions by each byte of the archive decoded; it must
    // outlive the Release.
    void CountProgress(std::atomic<std::int64_t>* counter);
    void Release();

  private:
    using Entry = int (*)(void* window, const char* command, char* output,
                          unsigned long outputSize);
    using CancelEntry = void (*)(const std::atomic<bool>* flag);
    using ProgressEntry = void (*)(std::atomic<std::int64_t>* counter);
    LoadedLibrary library_;
    Entry entry_ = nullptr;
    CancelEntry watchCancel_ = nullptr;
    ProgressEntry countProgress_ = nullptr;
};

// "a "ARCHIVE" "FILE"": add one file, or one folder with its tree, creating
// ARCHIVE + ".lzh" if needed.
std::string AddCommand(std::string_view archiveStemPath, std::string_view file);
// "x "ARCHIVE" "FOLDER/" *.*": extract every entry into FOLDER, with the
// stored folders.
std::string ExtractCommand(std::string_view archiveStemPath, std::string_view folder);

// Loads the archiver for a step and, when it cannot be had, shows the
// message for a missing library or entry point (the latter owned by
// `entryMissingOwner`). True when the archiver is ready to run.
[[nodiscard]] bool LoadForStep(Archiver& archiver, const LibrarySearch& where, NoticeSink& notices,
                               NoticeOwner entryMissingOwner);

// The archiver's commands quote their arguments with no way to escape a
// double quote, so a path holding one cannot be given to it safely.
bool FitsCommand(std::string_view path);

}  // namespace cleavix

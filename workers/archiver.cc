#include "archiver.h"

#include "workers/worker_texts.h"

namespace cleavix {

namespace {

// The buffer size the archiver has always been given for its report.
constexpr unsigned long kReportSize = 260;

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

}  // namespace

ArchiverLoad Archiver::Load(const LibrarySearch& where) {
    library_ = LoadLibraryByName(kArchiverLibrary, where);
    if (!library_.IsLoaded()) return ArchiverLoad::kLibraryMissing;
    entry_ = reinterpret_cast<Entry>(library_.Symbol(kArchiverEntry));
    if (entry_ == nullptr) {
        Release();
        return ArchiverLoad::kEntryMissing;
    }
    watchCancel_ = reinterpret_cast<CancelEntry>(library_.Symbol(kArchiverCancelEntry));
    countProgress_ = reinterpret_cast<ProgressEntry>(library_.Symbol(kArchiverProgressEntry));
    return ArchiverLoad::kLoaded;
}

int Archiver::Run(const std::string& command, std::string* report) {
    if (entry_ == nullptr) return 1;
    char output[kReportSize] = {};
    const int result = entry_(nullptr, command.c_str(), output, kReportSize);
    output[kReportSize - 1] = '\0';  // whatever the library did with it
    if (report) *report = output;
    return result;
}

void Archiver::WatchCancel(const std::atomic<bool>* flag) {
    if (watchCancel_ != nullptr) watchCancel_(flag);
}

void Archiver::CountProgress(std::atomic<std::int64_t>* counter) {
    if (countProgress_ != nullptr) countProgress_(counter);
}

void Archiver::Release() {
    // The library may stay loaded for another user: it forgets the flag
    // and the counter.
    WatchCancel(nullptr);
    CountProgress(nullptr);
    watchCancel_ = nullptr;
    countProgress_ = nullptr;
    entry_ = nullptr;
    library_.Release();
}

std::string AddCommand(std::string_view archiveStemPath, std::string_view file) {
    return "a " + Quoted(archiveStemPath) + " " + Quoted(file);
}

std::string ExtractCommand(std::string_view archiveStemPath, std::string_view folder) {
    return "x " + Quoted(archiveStemPath) + " " + Quoted(folder) + " *.*";
}

bool FitsCommand(std::string_view path) {
    return path.find('"') == std::string_view::npos;
}

bool LoadForStep(Archiver& archiver, const LibrarySearch& where, NoticeSink& notices,
                 NoticeOwner entryMissingOwner) {
    switch (archiver.Load(where)) {
        case ArchiverLoad::kLibraryMissing:
            ShowAlways(notices, kArchiverMissing);
            return false;
        case ArchiverLoad::kEntryMissing:
            ShowAlways(notices, kArchiverEntryMissing, entryMissingOwner);
            return false;
        case ArchiverLoad::kLoaded:
            break;
    }
    return true;
}

}  // namespace cleavix

// libunlha32: the archiver entry point that the workers load at run time.
// It understands the commands they send:
//   a "ARCHIVE" "FILE"          add FILE under its base name, a folder with
//                               everything in it (3 when the archive itself
//                               could not be written)
//   e "ARCHIVE" "FOLDER/" *.*   extract every file into FOLDER
//   x "ARCHIVE" "FOLDER/" *.*   the same with the stored folders
// and refuses anything else. UnlhaSetCancelFlag names a flag that stops an
// add of the calling thread (4) once it is set; UnlhaSetProgressCounter a
// counter that its adds and extractions raise by the bytes they have done.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lha/archive_files.h"
#include "unlha_command.h"

namespace {

constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr int kArchiveWriteFailed = 3;  // an add that could not write the archive
constexpr int kAddCancelled = 4;        // an add stopped through the cancel flag

// Each thread runs its own commands, so each names its own flag.
thread_local const std::atomic<bool>* tCancelFlag = nullptr;
thread_local std::atomic<std::int64_t>* tProgress = nullptr;

// The workers show the report inside the program's own message, so it
// speaks the program's language: each failure as the entry's name on one
// line and the reason on the next (the reason alone on its line, so that a
// front end's catalog finds it whole). A reason of the system stays as the
// system gave it.
struct ReasonText {
    const char* library;
    const char* shown;
};

constexpr ReasonText kReasons[] = {
    {"exists, not overwritten", "同じ名前のファイルがあるため、上書きしませんでした。"},
    {"read error", "読み込みエラーが発生しました。"},
    {"write error", "書き込みエラーが発生しました。"},
    {"archive is truncated", "書庫が途中で切れています。"},
    {"damaged header", "ヘッダが壊れています。"},
    {"damaged data", "データが壊れています。"},
    {"CRC error", "CRCが一致しません。ファイルが壊れています。"},
    {"name or size too large", "名前かサイズが大きすぎます。"},
    {"file changed while it was read", "読み込み中にファイルが変更されました。"},
    {"symbolic link entry refused", "シンボリックリンクは展開しません。"},
    {"symbolic link, not added", "シンボリックリンクは書庫に入れませんでした。"},
    {"not a regular file, not added", "通常のファイルではないため、書庫に入れませんでした。"},
    {"absolute path refused", "絶対パスのファイルは展開しません。"},
    {"unusable name refused", "使えない名前のファイルは展開しません。"},
    {"path with \"..\" refused", "『..』を含むパスのファイルは展開しません。"},
    {"archive ends without its end marker", "書庫の終わりが見つかりません。"},
    {"archive holds no entry", "書庫にファイルがありません。"},
    {"no entry extracted", "展開できたファイルがありません。"},
    {"not a whole LHA archive, left unchanged",
     "LHA書庫として壊れているため、変更しませんでした。"},
};

constexpr const char* kCommandRefused = "コマンドが受け付けられませんでした。";
constexpr const char* kOutOfMemory = "メモリが足りません。";
constexpr const char* kUnsupportedEntry = "対応していない圧縮方式か形式のファイルです。";

const char* ShownReason(const std::string& why) {
    for (const ReasonText& r : kReasons)
        if (why == r.library) return r.shown;
    if (why.find(" not supported") != std::string::npos) return kUnsupportedEntry;
    return nullptr;
}

// "NAME: REASON" lines of the library as the program shows them.
std::string InProgramsWords(const std::string& report) {
    std::string shown;
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = line.rfind(": ");
        const char* reason =
            colon == std::string::npos ? nullptr : ShownReason(line.substr(colon + 2));
        if (colon == std::string::npos) {
            shown += line;
        } else {
            // A reason of the system (strerror) keeps the colon's right side.
            shown += line.substr(0, colon) + "\n" + (reason ? reason : line.substr(colon + 2));
        }
        shown += '\n';
    }
    return shown;
}

void Report(const std::string& text, char* output, unsigned long outputSize) {
    if (output == nullptr || outputSize == 0) return;
    size_t n = text.size() < outputSize - 1 ? text.size() : outputSize - 1;
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
}

int Run(const char* command, std::string* report) {
    using namespace cleavix::lha;
    std::vector<std::string> w;
    if (command == nullptr || SplitCommand(command, &w) != 0) {
        *report = std::string(kCommandRefused) + "\n";
        return kRefused;
    }
    Counts counts;
    if (w.size() == 3 && w[0] == "a" && !w[1].empty() && !w[2].empty()) {
        std::string archive = ResolveArchive(w[1], false);
        AddOptions options;
        options.cancelled = tCancelFlag;
        // The archive step appends each file in turn to one archive in its
        // own private folder, which goes whole when the step fails: a copy
        // of the growing archive for each file would only cost time.
        options.inPlace = true;
        // A folder goes in with its tree, as it was chosen.
        options.recursive = true;
        options.progress = tProgress;
        const Outcome added = AddFiles(archive, {w[2]}, options, &counts);
        *report = InProgramsWords(added.report());
        if (added.ok()) return 0;
        if (counts.cancelled) return kAddCancelled;
        return counts.archiveWriteFailed ? kArchiveWriteFailed : kFailed;
    }
    if (w.size() == 4 && (w[0] == "e" || w[0] == "x") && !w[1].empty() && !w[2].empty() &&
        w[3] == "*.*") {
        std::string archive = ResolveArchive(w[1], true);
        ExtractOptions options;
        options.strict = true;
        options.withFolders = w[0] == "x";
        options.progress = tProgress;
        const Outcome extracted = ExtractArchive(archive, w[2], options, &counts);
        *report = InProgramsWords(extracted.report());
        return extracted.ok() ? 0 : kFailed;
    }
    *report = std::string(kCommandRefused) + "\n";
    return kRefused;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Unlha(void* window, const char* command,
                                                            char* output,
                                                            unsigned long outputSize) {
    (void)window;  // no windows to own message boxes here
    std::string report;
    int rc;
    try {
        rc = Run(command, &report);
    } catch (...) {
        report = std::string(kOutOfMemory) + "\n";
        rc = kFailed;
    }
    Report(report, output, outputSize);
    return rc;
}

// The flag that the adds of the calling thread watch from now on; null for
// none. The caller keeps it alive until it names another.
extern "C" __attribute__((visibility("default"))) void UnlhaSetCancelFlag(
    const std::atomic<bool>* flag) {
    tCancelFlag = flag;
}

// The counter that the adds and extractions of the calling thread raise from
// now on; null for none. The caller keeps it alive until it names another.
extern "C" __attribute__((visibility("default"))) void UnlhaSetProgressCounter(
    std::atomic<std::int64_t>* counter) {
    tProgress = counter;
}

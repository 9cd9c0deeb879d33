#include "engine/set_reader.h"

#include <cerrno>

#include "batch_file.h"
#include "common/path_helpers.h"
#include "engine/name_encoding.h"
#include "engine/piece_names.h"

namespace cleavix {
namespace {

// Names that are not UTF-8 are code page 932, as Japanese Windows and this
// program write them, or the bytes of another encoding that a split here
// kept as they stood. A scrambled seed is tried as its bytes stand first,
// then read as CP932: whichever finds the first piece. The sequence is
// walked on the seed's own bytes either way, as the split made it; read as
// CP932, each name is converted for the lookup. A file name alone cannot
// tell: one that reads as CP932 is taken so.
void RestoreNames(SetFileRecord& record, FileSystem& files, const std::string& folder) {
    std::string seed = record.seedName;
    DecodeSpaces(seed);
    bool asStored = false;
    if (!record.numberedNames && !IsValidUtf8(seed)) {
        const std::string converted = NameFromCp932(seed);
        asStored = converted == seed || files.Lstat(folder + seed).exists();
        record.namesFromCp932 = !asStored;
    }
    record.seedName = std::move(seed);
    if (!asStored) record.fileName = NameFromSetFile(record.fileName);
    if (!record.nameHadNoSpaces) DecodeSpaces(record.fileName);
}

bool NamesFileInFolder(const SetFileRecord& record) {
    return IsAcceptableName(record.fileName) &&
           (record.numberedNames || IsAcceptableName(record.seedName));
}

// The rest of a batch after the set file's bound, up to the batch's own.
ReadResult ReadRest(ReadableFile& file, std::string& text) {
    ReadResult read;
    while (static_cast<std::int64_t>(text.size()) <= kBatchTextLimit) {
        const std::size_t had = text.size();
        text.resize(had + static_cast<std::size_t>(kSetTextReadLimit));
        read = file.Read(text.data() + had, kSetTextReadLimit);
        text.resize(had + static_cast<std::size_t>(read.ok() ? read.count : 0));
        if (!read.ok() || read.count == 0) break;
    }
    return read;
}

// The batch as the record of the numbered, plain set it copies. Its name
// is taken as the set file's name is; its '_' stay, for nothing tells
// which were spaces ("data_lha.lzh" is one that never was). False for
// text no split wrote, or a name that could leave the folder.
bool ReadBatch(std::string_view text, SetFileRecord& record) {
    const std::optional<BatchSet> batch = static_cast<std::int64_t>(text.size()) > kBatchTextLimit
                                              ? std::nullopt
                                              : ParseBatchText(text);
    if (!batch) return false;
    record.fileName = NameFromSetFile(batch->targetName);
    record.seedName = kNumberedSeed;
    record.numberedNames = true;
    record.noPassword = true;
    record.nameHadNoSpaces = true;
    return IsAcceptableName(record.fileName);
}

}  // namespace

SetFileRead ReadSetFile(FileSystem& files, const std::string& path) {
    SetFileRead result;
    // A folder opens for reading on this system, but it is no file.
    const FileInfo info = files.Stat(path);
    if (info.isDirectory) {
        result.error = EISDIR;
        return result;
    }
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.ok()) {
        result.error = opened.error;
        return result;
    }
    std::string text(static_cast<std::size_t>(kSetTextReadLimit), '\0');
    const ReadResult read = opened.file->Read(text.data(), kSetTextReadLimit);
    if (!read.ok()) {
        result.status = SetReadStatus::kReadError;
        result.error = read.error;
        return result;
    }
    text.resize(static_cast<std::size_t>(read.count));
    const bool batch = text.compare(0, kBatchCommand.size(), kBatchCommand) == 0;
    bool wellFormed = true;
    if (batch) {
        const ReadResult rest = ReadRest(*opened.file, text);
        if (!rest.ok()) {
            result.status = SetReadStatus::kReadError;
            result.error = rest.error;
            return result;
        }
        wellFormed = ReadBatch(text, result.record);
    } else {
        ParseSetText(text, result.record);
        RestoreNames(result.record, files, DirectoryPart(path));
        wellFormed = NamesFileInFolder(result.record);
    }
    const IoStatus closed = opened.file->Close();
    if (!closed.ok()) {
        result.status = SetReadStatus::kCloseError;
        result.error = closed.error;
        return result;
    }
    result.status = wellFormed ? SetReadStatus::kRead : SetReadStatus::kMalformed;
    return result;
}

}  // namespace cleavix

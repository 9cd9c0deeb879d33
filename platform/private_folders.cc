#include "platform/private_folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace cleavix {
namespace {

// mkdtemp's six characters.
constexpr std::size_t kUniqueLength = 6;
// A new folder held by another job's sweep in the moment between its making
// and its lock is given up for another; that takes two jobs starting in the
// same instant, so a few tries are plenty.
constexpr int kMakeAttempts = 8;

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

IoStatus FileSystem::MarkPrivateFolder(const std::string& folder) {
    const std::string path = folder + kPrivateFolderMarkName;
    OpenResult<WritableFile> mark = CreateNew(path, 0600);
    if (!mark.ok()) return {mark.error};
    IoStatus written = mark.file->Write(
        kPrivateFolderMarkText, static_cast<std::int64_t>(std::strlen(kPrivateFolderMarkText)));
    const IoStatus closed = mark.file->Close();
    if (written.ok()) written = closed;
    if (!written.ok()) (void)Delete(path);  // a part of a mark is none
    return written;
}

bool HasPrivateFolderName(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kUniqueLength &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       IsLetterOrDigit);
}

IoStatus MakeMarkedPrivateFolder(FileSystem& fs, const std::string& prefix, PrivateFolder* made) {
    *made = PrivateFolder{};
    IoStatus status;
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        std::string path;
        status = fs.MakePrivateFolder(prefix, &path);
        if (!status.ok()) return status;
        OpenResult<FolderLock> lock = fs.LockFolder(path);
        // A sweep looking at it, or a folder gone already: it is still
        // empty, and no sweep takes it without our mark.
        if (!lock.ok() && (lock.error == ENOENT || lock.error == EWOULDBLOCK)) {
            status = {lock.error};
            (void)fs.RemoveFolder(path);
            continue;
        }
        // Where no lock can be had, no sweep can have one either, so the
        // folder is safe without.
        status = fs.MarkPrivateFolder(path);
        if (!status.ok()) {
            (void)fs.RemoveFolder(path);  // empty: the mark went with its failure
            return status;
        }
        made->path = path;
        made->lock = std::move(lock.file);
        return {};
    }
    return status;
}

void RemoveAbandonedPrivateFolders(FileSystem& fs, const std::string& parent,
                                   const std::string& prefix) {
    std::vector<std::string> names;
    if (!fs.ListFolder(parent, &names).ok()) return;
    for (const std::string& name : names) {
        if (!HasPrivateFolderName(name, prefix)) continue;
        const std::string path = parent + name;
        OpenResult<FolderLock> claimed = fs.ClaimAbandonedPrivateFolder(path);
        if (!claimed.ok()) continue;
        (void)fs.RemoveTree(path);  // what stays is tried again next time
    }
}

}  // namespace cleavix

#include "entry_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "lha/streams.h"
#include "os.h"
#include "stale_temporaries.h"

namespace cleavix::lha {
namespace {

// Enough of the real name to tell whose temporary file it is, short enough
// that the whole stays within NAME_MAX.
constexpr size_t kNameInTemp = 200;

// A new temporary file in `dir` for `name`, locked and at kTemporaryMode:
// 0 or the errno. `whole` receives the bits `mode` came to under the umask,
// which the file takes once whole, and stays empty where the file system
// keeps no such bits (FAT): the file then has them already, and a sweep
// does not know it.
int CreateTemp(int dir, const std::string& name, unsigned mode, std::string* temp, int* fd,
               std::optional<unsigned>* whole) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    Os& os = CurrentOs();
    OpenHow how;
    how.access = Access::kWrite;
    how.createNew = true;
    how.mode = mode;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (const int error = os.RandomBytes(random, sizeof random)) return error;
        // Appended piece by piece: gcc 12 sees overlaps that are not there
        // in a chain of + on a literal (-Wrestrict).
        temp->assign(1, '.');
        temp->append(name.data(), std::min(name.size(), kNameInTemp));
        temp->append(".cleavix-");
        for (unsigned char r : random) *temp += kChars[r % (sizeof kChars - 1)];
        const int error = os.Open(dir, *temp, how, fd);
        if (error == EEXIST) continue;
        if (error != 0) return error;
        // Locked for the writer's life, so that another extraction's sweep
        // (stale_temporaries.h) passes it by. A sweep may have taken the new
        // file in the moment before the lock: it then holds the lock, or has
        // removed the file, and another name is tried. A file system without
        // such locks still gets its temporary; no sweep can lock it either.
        const bool taken = os.TryLock(*fd) == EWOULDBLOCK;
        FileInfo info;
        if (!taken && os.Stat(*fd, &info) == 0 && info.links > 0) {
            whole->reset();
            if (os.SetMode(*fd, kTemporaryMode) == 0) *whole = info.mode & 07777;
            return 0;
        }
        (void)os.Close(*fd);  // another's, or gone: never written
    }
    return EEXIST;
}

bool LookUpUser(const EntryInfo& e, uint32_t* uid) {
    // A stored name decides alone: its number may belong to someone else here.
    if (!e.userName.empty()) return CurrentOs().FindUser(e.userName, 0, uid);
    return e.hasOwnerIds && CurrentOs().FindUser("", e.uid, uid);
}

bool LookUpGroup(const EntryInfo& e, uint32_t* gid) {
    if (!e.groupName.empty()) return CurrentOs().FindGroup(e.groupName, 0, gid);
    return e.hasOwnerIds && CurrentOs().FindGroup("", e.gid, gid);
}

}  // namespace

unsigned PermissionBits(const EntryInfo& e, bool folder) {
    if (!e.hasUnixMode) return folder ? 0777 : 0666;
    return e.unixMode & 0777;
}

int RestoreOwner(int fd, const EntryInfo& e) {
    if (!e.hasOwnerIds && e.userName.empty() && e.groupName.empty()) return 0;
    if (!CurrentOs().IsRoot()) return 0;
    uint32_t uid = kKeepOwner, gid = kKeepOwner;
    const bool haveUser = LookUpUser(e, &uid), haveGroup = LookUpGroup(e, &gid);
    if (!haveUser && !haveGroup) return 0;
    return CurrentOs().SetOwner(fd, uid, gid);
}

Outcome WriteEntryTemporary(const EntryDecode& decode, const EntryInfo& e, int dir,
                            const std::string& label, WrittenFile* written) {
    Os& os = CurrentOs();
    Outcome outcome;
    FileInfo existing;
    if (os.StatAt(dir, e.name, false, &existing) == 0)
        return outcome.Fail(label, "exists, not overwritten", EEXIST);
    std::string temp;
    int fd = -1;
    std::optional<unsigned> whole;
    // Created with the stored permissions (the umask applies), which wait
    // for TakeName: a file that is to be read-only is still writable
    // through this descriptor.
    if (const int error = CreateTemp(dir, e.name, PermissionBits(e, false), &temp, &fd, &whole))
        return outcome.FailSystem(label, error);
    // The lock lives as long as any descriptor of the file: this one keeps
    // it until the file has its name (or is removed).
    int lock = -1;
    if (const int error = os.Duplicate(fd, &lock)) {
        (void)os.Close(fd);
        (void)os.Remove(dir, temp);  // empty, and never to be named
        return outcome.FailSystem(label, error);
    }
    Status st;
    int error = 0;
    {
        FileOutput out(fd, 0);
        st = decode(out);
        if (out.Flush(false) != 0 && st == Status::kOk) st = Status::kWriteError;
        // The owner first: a change of owner may clear permission bits.
        // Neither the owner nor the time is worth the entry.
        if (st == Status::kOk) (void)RestoreOwner(fd, e);
        if (st == Status::kOk && e.hasMtime) (void)os.SetModifiedTime(fd, e.mtime);
        // The disk starts on the bytes now, while other entries are decoded,
        // so that the sync before the rename has little left to wait for. A
        // file system that cannot start early is synced all the same.
        if (st == Status::kOk) (void)os.StartWriteback(fd);
        if (out.Close() != 0 && st == Status::kOk) st = Status::kWriteError;
        error = out.error();
    }
    if (st != Status::kOk) {
        (void)os.Close(lock);
        (void)os.Remove(dir, temp);  // partial: it never takes the name
        return outcome.Fail(label, st, error);
    }
    *written = WrittenFile{dir, std::move(temp), e.name, lock, whole};
    return outcome;
}

Outcome TakeName(WrittenFile& file, const std::string& label) {
    Os& os = CurrentOs();
    Outcome outcome;
    // Its own bits only now, right before its name: a kill up to here
    // leaves a temporary that the next sweep knows for ours.
    int failed = file.modeWhenWhole ? os.SetMode(file.fd, *file.modeWhenWhole) : 0;
    if (failed == 0) failed = os.RenameNoReplace(file.dir, file.temp, file.dir, file.name);
    if (failed != 0) (void)os.Remove(file.dir, file.temp);
    (void)os.Close(file.fd);  // synced already; only the lock goes
    file.fd = -1;
    if (failed == EEXIST) return outcome.Fail(label, "exists, not overwritten", EEXIST);
    if (failed != 0) return outcome.FailSystem(label, failed);
    return outcome;
}

void Discard(WrittenFile& file) {
    Os& os = CurrentOs();
    (void)os.Remove(file.dir, file.temp);
    (void)os.Close(file.fd);  // the file is gone: nothing to lose
    file.fd = -1;
}

}  // namespace cleavix::lha

// The system, with chosen calls made to fail: for the archiver's failures
// that a real disk gives only now and then (a full disk mid-write, a sync or
// a rename that fails).
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "os.h"

namespace cleavix::lha::test {

enum class FaultCall { kWrite, kSync, kRename };

class FaultyOs : public Os {
  public:
    // Makes calls of `call` about a file whose name holds `name` fail with
    // `error`, after `pass` such calls went through; every one after that
    // fails too. A descriptor's name is the one it was opened under.
    void Arm(FaultCall call, const std::string& name, int error, int pass = 0);
    // How many calls were made to fail.
    int failed() const { return failed_.load(); }
    // Answers for every file system whether its syncfs is as sure as an
    // fsync (false: as for a FUSE server's), whatever the real one is.
    void SayWholeSyncCovers(bool covers) { covers_ = covers ? 1 : 0; }
    // The writes, syncs and renames that went through, in order, one line
    // each: "write NAME", "sync NAME", "syncfs NAME", "rename FROM TO"
    // (NAME as the descriptor was opened).
    std::vector<std::string> journal();
    // Answers `limit` when asked how many descriptors the process may hold.
    void SayOpenFileLimit(size_t limit) { openLimit_ = limit; }
    // The most descriptors opened through this and open at once.
    size_t mostOpen();

    int Open(int dir, const std::string& path, const OpenHow& how, int* fd) override;
    int Duplicate(int fd, int* copy) override;
    int Close(int fd) override;
    int SetBlocking(int fd) override { return real_.SetBlocking(fd); }
    int TryLock(int fd) override { return real_.TryLock(fd); }
    int Read(int fd, void* buffer, size_t size, size_t* got) override {
        return real_.Read(fd, buffer, size, got);
    }
    int ReadAt(int fd, void* buffer, size_t size, uint64_t offset, size_t* got) override {
        return real_.ReadAt(fd, buffer, size, offset, got);
    }
    int Write(int fd, const void* data, size_t size, size_t* wrote) override;
    int WriteAt(int fd, const void* data, size_t size, uint64_t offset, size_t* wrote) override;
    int CopyInKernel(int in, uint64_t* from, int out, size_t size, size_t* copied) override;
    int Seek(int fd, int64_t offset, SeekFrom from, int64_t* at) override {
        return real_.Seek(fd, offset, from, at);
    }
    int Truncate(int fd, uint64_t size) override { return real_.Truncate(fd, size); }
    int Sync(int fd) override;
    int SyncFileSystem(int fd) override;
    bool SyncFileSystemCovers(int fd) override {
        return covers_ < 0 ? real_.SyncFileSystemCovers(fd) : covers_ == 1;
    }
    int StartWriteback(int fd) override { return real_.StartWriteback(fd); }
    int Stat(int fd, FileInfo* info) override { return real_.Stat(fd, info); }
    int StatAt(int dir, const std::string& path, bool follow, FileInfo* info) override {
        return real_.StatAt(dir, path, follow, info);
    }
    int RealPath(const std::string& path, std::string* real) override {
        return real_.RealPath(path, real);
    }
    int ListFolder(int dir, const std::string& path, std::vector<std::string>* names) override {
        return real_.ListFolder(dir, path, names);
    }
    int SetMode(int fd, unsigned mode) override { return real_.SetMode(fd, mode); }
    int SetModifiedTime(int fd, int64_t seconds) override {
        return real_.SetModifiedTime(fd, seconds);
    }
    int SetOwner(int fd, uint32_t uid, uint32_t gid) override {
        return real_.SetOwner(fd, uid, gid);
    }
    int MakeFolder(int dir, const std::string& name, unsigned mode) override {
        return real_.MakeFolder(dir, name, mode);
    }
    int Remove(int dir, const std::string& name) override { return real_.Remove(dir, name); }
    int Rename(int fromDir, const std::string& from, int toDir, const std::string& to) override;
    int RenameNoReplace(int fromDir, const std::string& from, int toDir,
                        const std::string& to) override;
    int RandomBytes(void* buffer, size_t size) override { return real_.RandomBytes(buffer, size); }
    bool IsRoot() override { return real_.IsRoot(); }
    uint32_t EffectiveUser() override { return real_.EffectiveUser(); }
    bool FindUser(const std::string& name, uint32_t id, uint32_t* uid) override {
        return real_.FindUser(name, id, uid);
    }
    bool FindGroup(const std::string& name, uint32_t id, uint32_t* gid) override {
        return real_.FindGroup(name, id, gid);
    }
    unsigned Umask() override { return real_.Umask(); }
    int UsableProcessors() override { return real_.UsableProcessors(); }
    size_t OpenFileLimit() override {
        return openLimit_ > 0 ? openLimit_.load() : real_.OpenFileLimit();
    }

  private:
    struct Fault {
        FaultCall call;
        std::string name;
        int error;
        int pass;
    };

    // The errno the call fails with, or 0 when it goes through.
    int Injected(FaultCall call, const std::string& name);
    std::string NameOf(int fd);
    void Note(const std::string& line);

    Os& real_ = SystemOs();
    std::mutex mutex_;
    std::vector<Fault> faults_;
    std::map<int, std::string> names_;  // open descriptors
    std::atomic<int> failed_{0};
    std::atomic<int> covers_{-1};       // -1: as the real file system says
    std::atomic<size_t> openLimit_{0};  // 0: as the system says
    size_t mostOpen_ = 0;
    std::vector<std::string> journal_;
};

}  // namespace cleavix::lha::test

#include "faulty_os.h"

#include <algorithm>

namespace cleavix::lha::test {

void FaultyOs::Arm(FaultCall call, const std::string& name, int error, int pass) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back({call, name, error, pass});
}

int FaultyOs::Injected(FaultCall call, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Fault& f : faults_) {
        if (f.call != call || name.find(f.name) == std::string::npos) continue;
        if (f.pass > 0) {
            --f.pass;
            continue;
        }
        ++failed_;
        return f.error;
    }
    return 0;
}

std::vector<std::string> FaultyOs::journal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_;
}

size_t FaultyOs::mostOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mostOpen_;
}

void FaultyOs::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.push_back(line);
}

std::string FaultyOs::NameOf(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(fd);
    return found == names_.end() ? std::string() : found->second;
}

int FaultyOs::Open(int dir, const std::string& path, const OpenHow& how, int* fd) {
    const int error = real_.Open(dir, path, how, fd);
    if (error == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        names_[*fd] = path;
        mostOpen_ = std::max(mostOpen_, names_.size());
    }
    return error;
}

int FaultyOs::Duplicate(int fd, int* copy) {
    const int error = real_.Duplicate(fd, copy);
    if (error == 0) {
        const std::string name = NameOf(fd);
        std::lock_guard<std::mutex> lock(mutex_);
        names_[*copy] = name;
        mostOpen_ = std::max(mostOpen_, names_.size());
    }
    return error;
}

int FaultyOs::Close(int fd) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.erase(fd);
    }
    return real_.Close(fd);
}

int FaultyOs::Write(int fd, const void* data, size_t size, size_t* wrote) {
    const std::string name = NameOf(fd);
    if (const int error = Injected(FaultCall::kWrite, name)) return error;
    Note("write " + name);
    return real_.Write(fd, data, size, wrote);
}

int FaultyOs::WriteAt(int fd, const void* data, size_t size, uint64_t offset, size_t* wrote) {
    const std::string name = NameOf(fd);
    if (const int error = Injected(FaultCall::kWrite, name)) return error;
    Note("write " + name);
    return real_.WriteAt(fd, data, size, offset, wrote);
}

int FaultyOs::CopyInKernel(int in, uint64_t* from, int out, size_t size, size_t* copied) {
    const std::string name = NameOf(out);
    if (const int error = Injected(FaultCall::kWrite, name)) return error;
    Note("write " + name);
    return real_.CopyInKernel(in, from, out, size, copied);
}

int FaultyOs::Sync(int fd) {
    const std::string name = NameOf(fd);
    if (const int error = Injected(FaultCall::kSync, name)) return error;
    Note("sync " + name);
    return real_.Sync(fd);
}

int FaultyOs::SyncFileSystem(int fd) {
    const std::string name = NameOf(fd);
    if (const int error = Injected(FaultCall::kSync, name)) return error;
    Note("syncfs " + name);
    return real_.SyncFileSystem(fd);
}

int FaultyOs::Rename(int fromDir, const std::string& from, int toDir, const std::string& to) {
    if (const int error = Injected(FaultCall::kRename, from + "\n" + to)) return error;
    Note("rename " + from + " " + to);
    return real_.Rename(fromDir, from, toDir, to);
}

int FaultyOs::RenameNoReplace(int fromDir, const std::string& from, int toDir,
                              const std::string& to) {
    if (const int error = Injected(FaultCall::kRename, from + "\n" + to)) return error;
    Note("rename " + from + " " + to);
    return real_.RenameNoReplace(fromDir, from, toDir, to);
}

}  // namespace cleavix::lha::test

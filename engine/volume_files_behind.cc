#include "volume_files_behind.h"

#include <cerrno>
#include <utility>

#include "engine/messages.h"
#include "engine_files.h"

namespace cleavix {

VolumeFilesBehind::VolumeFilesBehind(FileSystem& files, std::string folder)
    : files_(files), folder_(std::move(folder)) {}

VolumeFilesBehind::~VolumeFilesBehind() {
    Stop(true);
    (void)Remove();  // a failure whose split says nothing of its volumes: the parts still go
}

Status VolumeFilesBehind::Create(const std::vector<std::string>& names, unsigned mode,
                                 bool* placed) {
    *placed = true;
    for (const std::string& name : names) {
        OpenResult<WritableFile> out = files_.CreateNew(folder_ + name, mode);
        if (!out.ok()) {
            Status failed = FileFailure(kMsgCannotCreate, name, out.error);
            (void)Remove();  // the failure to tell is the create's
            return failed;
        }
        const bool atOffsets = out.file->CanWriteAt();
        names_.push_back(name);
        open_.push_back(std::move(out.file));
        errors_.push_back(0);
        if (!atOffsets) {
            *placed = false;
            return Remove();
        }
    }
    return {};
}

void VolumeFilesBehind::WriteSlice(std::size_t e, std::int64_t offset, const char* data,
                                   std::size_t size) {
    {
        const std::lock_guard lock(mutex_);
        // Once ending, the files may be going on another thread.
        if (ending_ || e >= open_.size()) return;
        waiting_.push_back({e, offset, data, size});
        if (!writer_.joinable()) writer_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void VolumeFilesBehind::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
        if (dropping_ || waiting_.empty()) return;
        const Write write = waiting_.front();
        waiting_.pop_front();
        // Only this thread writes into the files and their errors until
        // it has ended.
        lock.unlock();
        if (errors_[write.e] == 0) {
            const IoStatus written = open_[write.e]->WriteAt(
                kVolumeSliceAt + write.offset, write.data, static_cast<std::int64_t>(write.size));
            if (!written.ok()) errors_[write.e] = written.error;
        }
        lock.lock();
    }
}

void VolumeFilesBehind::Stop(bool drop) {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        dropping_ = drop;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
}

void VolumeFilesBehind::Drain() {
    Stop(false);
}

Status VolumeFilesBehind::Finish(std::size_t e, std::string_view header, std::int64_t sliceSize,
                                 std::string_view tail) {
    WritableFile& file = *open_[e];
    const std::string& name = names_[e];
    IoStatus status{errors_[e]};
    if (status.ok())
        status = file.WriteAt(kVolumeSliceAt + sliceSize, tail.data(),
                              static_cast<std::int64_t>(tail.size()));
    if (status.ok())
        status = file.WriteAt(0, header.data(), static_cast<std::int64_t>(header.size()));
    Status finished =
        status.ok() ? FinishFile(file, name, false) : WriteFailure(file, name, status.error);
    open_[e].reset();
    return finished;
}

Status VolumeFilesBehind::Remove() {
    Stop(true);
    Status removal;
    if (kept_) return removal;
    for (std::size_t e = 0; e < names_.size(); ++e) {
        if (open_[e]) (void)open_[e]->Close();  // it goes; what it held no longer matters
        open_[e].reset();
        const IoStatus removed = files_.Delete(folder_ + names_[e]);
        if (removed.ok() || removed.error == ENOENT) continue;
        Status failed = FileFailure(kMsgCannotDelete, names_[e], removed.error);
        if (removal.notices().empty()) {
            removal = std::move(failed);
        } else {
            for (const StatusNotice& notice : failed.notices()) removal.Then(notice);
        }
    }
    names_.clear();
    open_.clear();
    errors_.clear();
    return removal;
}

}  // namespace cleavix

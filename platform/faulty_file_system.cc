#include "platform/faulty_file_system.h"

#include <algorithm>

#include "common/path_helpers.h"

namespace cleavix {

struct FaultyFileSystem::State {
    Fault fault;
    std::int64_t matches = 0;  // matching calls (or files) seen so far
    bool fired = false;

    bool Applies(FaultOp op, const std::string& path) const {
        if (fired || fault.op != op) return false;
        return fault.path.empty() || fault.path == path || fault.path == BaseName(path);
    }
    // Counts a matching call and tells whether it is the one that fails.
    bool Trips(FaultOp op, const std::string& path) {
        if (!Applies(op, path)) return false;
        if (++matches != fault.nth) return false;
        fired = true;
        return true;
    }
    // Like Trips, for the file-choosing faults: the byte limit decides later.
    bool Chooses(FaultOp op, const std::string& path) {
        return Applies(op, path) && ++matches == fault.nth;
    }
};

namespace {

using State = FaultyFileSystem::State;

// What the readable and the writable wrapper share: the wrapped handle, the
// fault state, and a close that can be made to fail.
template <typename Handle>
class FaultyHandle : public Handle {
  public:
    FaultyHandle(std::unique_ptr<Handle> inner, std::shared_ptr<State> state, std::string path,
                 bool chosen)
        : inner_(std::move(inner)),
          state_(std::move(state)),
          path_(std::move(path)),
          chosen_(chosen) {}

    IoStatus Close() override {
        if (state_->Trips(FaultOp::kClose, path_)) {
            inner_->Close();
            return {state_->fault.error};
        }
        return inner_->Close();
    }

  protected:
    // Bytes that may still pass before the byte-counted fault of this file;
    // -1 when no such fault waits here.
    std::int64_t Room() const {
        if (!chosen_ || state_->fired) return -1;
        return std::max<std::int64_t>(state_->fault.afterBytes - passed_, 0);
    }
    IoStatus Trip() {
        state_->fired = true;
        return {state_->fault.error};
    }

    std::unique_ptr<Handle> inner_;
    std::shared_ptr<State> state_;
    std::string path_;
    bool chosen_;
    std::int64_t passed_ = 0;
};

class FaultyReadable : public FaultyHandle<ReadableFile> {
  public:
    using FaultyHandle::FaultyHandle;

    ReadResult Read(char* data, std::int64_t size) override {
        const std::int64_t room = Room();
        if (room == 0) return {0, Trip().error};
        if (room > 0) size = std::min(size, room);
        const ReadResult r = inner_->Read(data, size);
        passed_ += r.count;
        return r;
    }
};

class FaultyWritable : public FaultyHandle<WritableFile> {
  public:
    using FaultyHandle::FaultyHandle;

    IoStatus Write(const char* data, std::int64_t size) override {
        const std::int64_t room = Room();
        if (room >= 0 && size > room) {
            // The bytes that still fit reach the file, as on a disk that
            // fills up in the middle of a write.
            if (room > 0) inner_->Write(data, room);
            passed_ += room;
            return Trip();
        }
        passed_ += size;
        return inner_->Write(data, size);
    }
    IoStatus Flush() override {
        if (state_->Trips(FaultOp::kFlush, path_)) return {state_->fault.error};
        return inner_->Flush();
    }
    IoStatus Sync() override {
        if (state_->Trips(FaultOp::kSync, path_)) return {state_->fault.error};
        return inner_->Sync();
    }
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner)
    : inner_(inner), state_(std::make_shared<State>()) {}

FaultyFileSystem::~FaultyFileSystem() = default;

void FaultyFileSystem::Arm(const Fault& fault) {
    state_->fault = fault;
    state_->matches = 0;
    state_->fired = false;
}

bool FaultyFileSystem::Fired() const {
    return state_->fired;
}

OpenResult<WritableFile> FaultyFileSystem::CreateNew(const std::string& path, unsigned mode) {
    if (state_->Trips(FaultOp::kCreate, path)) return {nullptr, state_->fault.error};
    OpenResult<WritableFile> opened = inner_.CreateNew(path, mode);
    if (!opened.ok()) return opened;
    const bool chosen = state_->Chooses(FaultOp::kWrite, path);
    opened.file = std::make_unique<FaultyWritable>(std::move(opened.file), state_, path, chosen);
    return opened;
}

OpenResult<ReadableFile> FaultyFileSystem::OpenExisting(const std::string& path) {
    if (state_->Trips(FaultOp::kOpen, path)) return {nullptr, state_->fault.error};
    OpenResult<ReadableFile> opened = inner_.OpenExisting(path);
    if (!opened.ok()) return opened;
    const bool chosen = state_->Chooses(FaultOp::kRead, path);
    opened.file = std::make_unique<FaultyReadable>(std::move(opened.file), state_, path, chosen);
    return opened;
}

IoStatus FaultyFileSystem::Delete(const std::string& path) {
    if (state_->Trips(FaultOp::kDelete, path)) return {state_->fault.error};
    return inner_.Delete(path);
}

IoStatus FaultyFileSystem::ListFolder(const std::string& folder, std::vector<std::string>* names) {
    if (state_->Trips(FaultOp::kListFolder, folder)) return {state_->fault.error};
    return inner_.ListFolder(folder, names);
}

IoStatus FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    if (state_->Trips(FaultOp::kRename, from)) return {state_->fault.error};
    return inner_.Rename(from, to);
}

IoStatus FaultyFileSystem::MakeFolder(const std::string& path, unsigned mode) {
    if (state_->Trips(FaultOp::kMakeFolder, path)) return {state_->fault.error};
    return inner_.MakeFolder(path, mode);
}

IoStatus FaultyFileSystem::SyncFolder(const std::string& folder) {
    if (state_->Trips(FaultOp::kSyncFolder, folder)) return {state_->fault.error};
    return inner_.SyncFolder(folder);
}

}  // namespace cleavix

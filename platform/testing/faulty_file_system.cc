#include "platform/testing/faulty_file_system.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "common/path_helpers.h"

namespace cleavix {

struct FaultyFileSystem::State {
    struct Slot {
        Fault fault;
        std::int64_t matches = 0;  // matching calls (or files) seen so far
        bool fired = false;
    };
    std::vector<Slot> slots;
    std::function<SpaceInfo(const std::string&)> space;
    std::optional<std::int64_t> sharedBlockSize;
    // A job may read on one thread and write on another; every look at the
    // slots goes through this.
    mutable std::mutex mutex;

    static bool Applies(const Slot& slot, FaultOp op, const std::string& path) {
        // A folder that cannot be written stays so.
        if (op == FaultOp::kWriteAccess && slot.fault.op == op) return Names(slot, path);
        if (slot.fired || slot.fault.op != op) return false;
        return Names(slot, path);
    }
    static bool Names(const Slot& slot, const std::string& path) {
        return slot.fault.path.empty() || slot.fault.path == path ||
               slot.fault.path == BaseName(path);
    }
    // Counts a matching call; the errno to fail it with, or 0.
    int Trips(FaultOp op, const std::string& path) {
        std::lock_guard lock(mutex);
        for (Slot& slot : slots) {
            if (Applies(slot, op, path) &&
                (++slot.matches == slot.fault.nth || op == FaultOp::kWriteAccess)) {
                slot.fired = true;
                return slot.fault.error;
            }
        }
        return 0;
    }
    // For the byte-counted faults: the slot whose file this is, or -1.
    int Chooses(FaultOp op, const std::string& path) {
        std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (Applies(slots[i], op, path) && ++slots[i].matches == slots[i].fault.nth) {
                return static_cast<int>(i);
            }
        }
        return -1;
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
                 int chosen)
        : inner_(std::move(inner)),
          state_(std::move(state)),
          path_(std::move(path)),
          chosen_(chosen) {}

    IoStatus Close() override {
        if (const int error = state_->Trips(FaultOp::kClose, path_)) {
            (void)inner_->Close();  // the armed error is the one reported
            return {error};
        }
        return inner_->Close();
    }

  protected:
    // Bytes that may still pass before the byte-counted fault of this file;
    // -1 when no such fault waits here.
    std::int64_t Room() const {
        std::lock_guard lock(state_->mutex);
        if (chosen_ < 0 || Slot().fired) return -1;
        return std::max<std::int64_t>(Slot().fault.afterBytes - passed_, 0);
    }
    IoStatus Trip() {
        std::lock_guard lock(state_->mutex);
        Slot().fired = true;
        return {Slot().fault.error};
    }
    State::Slot& Slot() const { return state_->slots[static_cast<std::size_t>(chosen_)]; }

    std::unique_ptr<Handle> inner_;
    std::shared_ptr<State> state_;
    std::string path_;
    int chosen_;  // the slot of a byte-counted fault on this file, or -1
    std::int64_t passed_ = 0;
};

class FaultyReadable : public FaultyHandle<ReadableFile> {
  public:
    using FaultyHandle::FaultyHandle;

    // For a transfer: the wrapped file, unless a byte-counted fault waits
    // on this one (the fault then needs the bytes to pass through Read).
    ReadableFile* Unwrapped() { return Room() >= 0 ? nullptr : inner_.get(); }
    void Passed(std::int64_t bytes) { passed_ += bytes; }

    ReadResult Read(char* data, std::int64_t size) override {
        const std::int64_t room = Room();
        if (room == 0) return {0, Trip().error};
        if (room > 0) size = std::min(size, room);
        const ReadResult r = inner_->Read(data, size);
        passed_ += r.count;
        return r;
    }
    IoStatus Seek(std::int64_t offset) override {
        const IoStatus moved = inner_->Seek(offset);
        if (moved.ok()) passed_ = offset;
        return moved;
    }
    // A byte-counted fault needs the bytes to pass in order, through Read.
    bool CanReadAt() const override { return Room() < 0 && inner_->CanReadAt(); }
    ReadResult ReadAt(std::int64_t offset, char* data, std::int64_t size) override {
        if (Room() >= 0) return {0, ENOTSUP};
        return inner_->ReadAt(offset, data, size);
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
            if (room > 0) (void)inner_->Write(data, room);  // the armed error is the one reported
            passed_ += room;
            return Trip();
        }
        passed_ += size;
        return inner_->Write(data, size);
    }
    TransferResult TransferFrom(ReadableFile& source, std::int64_t size) override {
        auto* reader = dynamic_cast<FaultyReadable*>(&source);
        ReadableFile* inner = reader != nullptr ? reader->Unwrapped() : nullptr;
        if (inner == nullptr || Room() >= 0) return {0, 0, true};
        const TransferResult r = inner_->TransferFrom(*inner, size);
        passed_ += r.count;
        reader->Passed(r.count);
        return r;
    }
    // Likewise through Write.
    bool CanWriteAt() const override { return Room() < 0 && inner_->CanWriteAt(); }
    IoStatus WriteAt(std::int64_t offset, const char* data, std::int64_t size) override {
        if (Room() >= 0) return {ENOTSUP};
        if (const int error = state_->Trips(FaultOp::kWriteAt, path_)) return {error};
        return inner_->WriteAt(offset, data, size);
    }
    IoStatus Truncate(std::int64_t size) override { return inner_->Truncate(size); }
    IoStatus Flush() override {
        if (const int error = state_->Trips(FaultOp::kFlush, path_)) return {error};
        return inner_->Flush();
    }
    IoStatus Sync() override {
        if (const int error = state_->Trips(FaultOp::kSync, path_)) return {error};
        return inner_->Sync();
    }
    IoStatus SetModifiedTime(std::int64_t nanoseconds) override {
        if (const int error = state_->Trips(FaultOp::kSetTime, path_)) return {error};
        return inner_->SetModifiedTime(nanoseconds);
    }
};

class FaultyFolder : public FolderHandle {
  public:
    FaultyFolder(std::unique_ptr<FolderHandle> inner, std::shared_ptr<State> state,
                 std::string path)
        : inner_(std::move(inner)), state_(std::move(state)), path_(std::move(path)) {}

    FileInfo Stat() override { return inner_->Stat(); }
    IoStatus ChangeMode(unsigned mode) override {
        if (const int error = state_->Trips(FaultOp::kChangeMode, path_)) return {error};
        return inner_->ChangeMode(mode);
    }

  private:
    std::unique_ptr<FolderHandle> inner_;
    std::shared_ptr<State> state_;
    std::string path_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner)
    : inner_(inner), state_(std::make_shared<State>()) {}

FaultyFileSystem::~FaultyFileSystem() = default;

void FaultyFileSystem::Arm(const Fault& fault) {
    {
        std::lock_guard lock(state_->mutex);
        state_->slots.clear();
    }
    Add(fault);
}

void FaultyFileSystem::Add(const Fault& fault) {
    std::lock_guard lock(state_->mutex);
    state_->slots.push_back({fault, 0, false});
}

void FaultyFileSystem::FakeFreeSpace(std::function<SpaceInfo(const std::string& folder)> space) {
    std::lock_guard lock(state_->mutex);
    state_->space = std::move(space);
}

SpaceInfo FaultyFileSystem::FreeSpace(const std::string& folder) {
    std::function<SpaceInfo(const std::string&)> space;
    {
        std::lock_guard lock(state_->mutex);
        space = state_->space;
    }
    return space ? space(folder) : inner_.FreeSpace(folder);
}

void FaultyFileSystem::FakeSharedBlockSize(std::int64_t blockSize) {
    std::lock_guard lock(state_->mutex);
    state_->sharedBlockSize = blockSize;
}

std::int64_t FaultyFileSystem::SharedBlockSize(const std::string& from, const std::string& folder) {
    std::optional<std::int64_t> faked;
    {
        std::lock_guard lock(state_->mutex);
        faked = state_->sharedBlockSize;
    }
    return faked ? *faked : inner_.SharedBlockSize(from, folder);
}

bool FaultyFileSystem::Fired() const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->slots.begin(), state_->slots.end(),
                       [](const State::Slot& slot) { return slot.fired; });
}

OpenResult<WritableFile> FaultyFileSystem::CreateNew(const std::string& path, unsigned mode) {
    if (const int error = state_->Trips(FaultOp::kCreate, path)) return {nullptr, error};
    OpenResult<WritableFile> opened = inner_.CreateNew(path, mode);
    if (!opened.ok()) return opened;
    const int chosen = state_->Chooses(FaultOp::kWrite, path);
    opened.file = std::make_unique<FaultyWritable>(std::move(opened.file), state_, path, chosen);
    return opened;
}

OpenResult<ReadableFile> FaultyFileSystem::OpenExisting(const std::string& path) {
    if (const int error = state_->Trips(FaultOp::kOpen, path)) return {nullptr, error};
    OpenResult<ReadableFile> opened = inner_.OpenExisting(path);
    if (!opened.ok()) return opened;
    const int chosen = state_->Chooses(FaultOp::kRead, path);
    opened.file = std::make_unique<FaultyReadable>(std::move(opened.file), state_, path, chosen);
    return opened;
}

IoStatus FaultyFileSystem::Delete(const std::string& path) {
    if (const int error = state_->Trips(FaultOp::kDelete, path)) return {error};
    return inner_.Delete(path);
}

IoStatus FaultyFileSystem::ListFolder(const std::string& folder, std::vector<std::string>* names) {
    if (const int error = state_->Trips(FaultOp::kListFolder, folder)) return {error};
    return inner_.ListFolder(folder, names);
}

IoStatus FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    if (const int error = state_->Trips(FaultOp::kRename, from)) return {error};
    return inner_.Rename(from, to);
}

IoStatus FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    if (const int error = state_->Trips(FaultOp::kRename, to)) return {error};
    return inner_.RenameNoReplace(from, to);
}

OpenResult<WritableFile> FaultyFileSystem::CreateTemporary(const std::string& folder,
                                                           const std::string& forName,
                                                           unsigned mode, std::string* made) {
    const std::string standsFor = folder + forName;
    if (const int error = state_->Trips(FaultOp::kCreate, standsFor)) return {nullptr, error};
    OpenResult<WritableFile> opened = inner_.CreateTemporary(folder, forName, mode, made);
    if (!opened.ok()) return opened;
    const int chosen = state_->Chooses(FaultOp::kWrite, standsFor);
    opened.file =
        std::make_unique<FaultyWritable>(std::move(opened.file), state_, standsFor, chosen);
    return opened;
}

IoStatus FaultyFileSystem::MakeFolder(const std::string& path, unsigned mode) {
    if (const int error = state_->Trips(FaultOp::kMakeFolder, path)) return {error};
    return inner_.MakeFolder(path, mode);
}

IoStatus FaultyFileSystem::SyncFolder(const std::string& folder) {
    if (const int error = state_->Trips(FaultOp::kSyncFolder, folder)) return {error};
    return inner_.SyncFolder(folder);
}

IoStatus FaultyFileSystem::MakePrivateFolder(const std::string& prefix, std::string* made) {
    if (const int error = state_->Trips(FaultOp::kMakePrivateFolder, prefix)) return {error};
    return inner_.MakePrivateFolder(prefix, made);
}

IoStatus FaultyFileSystem::RemoveFolder(const std::string& path) {
    if (const int error = state_->Trips(FaultOp::kRemoveFolder, path)) return {error};
    return inner_.RemoveFolder(path);
}

IoStatus FaultyFileSystem::CheckWriteAccess(const std::string& folder) {
    if (const int error = state_->Trips(FaultOp::kWriteAccess, folder)) return {error};
    return inner_.CheckWriteAccess(folder);
}

OpenResult<FolderHandle> FaultyFileSystem::OpenFolder(const std::string& path) {
    if (const int error = state_->Trips(FaultOp::kOpenFolder, path)) return {nullptr, error};
    OpenResult<FolderHandle> opened = inner_.OpenFolder(path);
    if (!opened.ok()) return opened;
    opened.file = std::make_unique<FaultyFolder>(std::move(opened.file), state_, path);
    return opened;
}

IoStatus FaultyFileSystem::MakeSymlink(const std::string& target, const std::string& link) {
    if (const int error = state_->Trips(FaultOp::kMakeSymlink, link)) return {error};
    return inner_.MakeSymlink(target, link);
}

}  // namespace cleavix

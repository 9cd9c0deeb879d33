#include "entry_pool.h"

#include <cstring>

#include "lha/streams.h"
#include "lzh_encoder.h"

namespace cleavix::lha {

int UsableProcessors() {
    return CurrentOs().UsableProcessors();
}

Outcome OpenAddInput(const AddInput& in, const FileInfo& archive, int* fd) {
    Os& os = CurrentOs();
    Outcome outcome;
    OpenHow how;
    how.noWait = true;  // opening a FIFO must not wait for a writer
    if (const int error = os.Open(kCurrentFolder, in.path, how, fd))
        return outcome.FailSystem(in.path, error);
    FileInfo st;
    const bool regular = os.Stat(*fd, &st) == 0 && st.regular;
    if (!regular || (st.device == archive.device && st.inode == archive.inode)) {
        (void)os.Close(*fd);  // only read
        return outcome.Fail(in.path, regular ? "is the archive itself" : "not a regular file");
    }
    // Back to ordinary reads; a regular file's never wait anyway.
    (void)os.SetBlocking(*fd);
    return outcome;
}

EntryPool::EntryPool(const std::vector<AddInput>& inputs, const FileInfo& archive, int threads)
    : inputs_(inputs),
      archive_(archive),
      entries_(inputs.size()),
      reserved_(inputs.size(), 0),
      ready_(inputs.size(), false) {
    for (size_t i = 0; i < inputs.size(); ++i) {
        const bool pooled =
            threads > 0 && !inputs[i].entry.isDirectory && inputs[i].size <= kPooledLimit;
        if (!pooled) {
            entries_[i].direct = true;
            ready_[i] = true;
        }
    }
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
}

EntryPool::~EntryPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void EntryPool::Work() {
    AllowSegmentHelpers(false);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (next_ < inputs_.size() && entries_[next_].direct) ++next_;
        if (stop_ || next_ >= inputs_.size()) return;
        // Entries are taken in order and given back in order, so the one the
        // caller waits for never waits for memory held by later ones.
        const size_t i = next_;
        const uint64_t need = inputs_[i].size + (64 << 10);
        if (inUse_ > 0 && inUse_ + need > kMemoryBudget) {
            changed_.wait(lock);
            continue;
        }
        ++next_;
        inUse_ += need;
        reserved_[i] = need;
        lock.unlock();
        PooledEntry done;
        Compress(i, &done);
        lock.lock();
        entries_[i] = std::move(done);
        ready_[i] = true;
        changed_.notify_all();
    }
}

namespace {

// An entry built in memory, handed over without a copy.
class VectorOutput : public ArchiveOutput {
  public:
    explicit VectorOutput(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int Write(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return 0;
    }
    uint64_t Position() const override { return bytes_.size(); }
    int WriteAt(uint64_t offset, const void* data, size_t size) override {
        if (offset + size > bytes_.size()) return 1;
        std::memcpy(bytes_.data() + offset, data, size);
        return 0;
    }
    int Truncate(uint64_t size) override {
        if (size > bytes_.size()) return 1;
        bytes_.resize(static_cast<size_t>(size));
        return 0;
    }

  private:
    std::vector<uint8_t>& bytes_;
};

}  // namespace

void EntryPool::Compress(size_t i, PooledEntry* out) {
    int fd = -1;
    out->opened = OpenAddInput(inputs_[i], archive_, &fd);
    if (!out->opened.ok()) return;
    FileInput input(fd);
    out->bytes.reserve(static_cast<size_t>(inputs_[i].size) + 4096);
    VectorOutput memory(out->bytes);
    ArchiveWriter writer(memory);
    out->status = writer.AddEntry(inputs_[i].entry, &input);
    if (out->status != Status::kOk) out->bytes = {};
}

PooledEntry EntryPool::Take(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ready_[i]; });
    PooledEntry e = std::move(entries_[i]);
    inUse_ -= reserved_[i];
    reserved_[i] = 0;
    changed_.notify_all();
    return e;
}

}  // namespace cleavix::lha

#include "slice_rebuild.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/messages.h"
#include "engine_files.h"
#include "gf16.h"
#include "recovery_sums.h"
#include "thread_pool.h"

namespace cleavix {
namespace {

// Enough for the 1.44 MB pieces of a set with a few dozen lost in one
// window, and little against what a join of such a set holds anyway.
constexpr std::int64_t kDefaultMemory = std::int64_t{256} << 20;
// Sources read ahead of the arithmetic, in each of the two batches.
constexpr std::size_t kBatch = 8;
// The region arithmetic runs over whole chunks, and the parts of a window
// that the threads share start on the buffers' alignment.
constexpr auto kStep = static_cast<std::int64_t>(kRecoveryAlign);
// A thread's part of a window is at least this much, or the hand-over
// costs more than the arithmetic.
constexpr std::int64_t kLeastPart = 64 * 1024;

std::int64_t RoundUp(std::int64_t n, std::int64_t step) {
    return (n + step - 1) / step * step;
}

// Reads `size` bytes at `offset`, or says it could not.
bool ReadRange(FileSystem& files, const std::string& path, std::int64_t offset, char* data,
               std::int64_t size) {
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.ok()) return false;
    bool read = opened.file->Seek(offset).ok();
    while (read && size > 0) {
        const ReadResult got = opened.file->Read(data, size);
        read = got.ok() && got.count > 0;
        data += got.count;
        size -= got.count;
    }
    (void)opened.file->Close();  // read only
    return read;
}

class Rebuilder {
  public:
    Rebuilder(FileSystem& files, std::int64_t sliceSize, const std::vector<SliceSource>& sources,
              const std::vector<SliceTarget>& targets, const std::atomic<bool>& cancelled,
              const SliceRebuildLimits& limits)
        : files_(files),
          sliceSize_(sliceSize),
          sources_(sources),
          targets_(targets),
          cancelled_(cancelled),
          field_(Gf16::Field()),
          pool_(limits.threads > 0 ? limits.threads : EngineThreadCount()) {
        const std::int64_t memory = limits.memory > 0 ? limits.memory : kDefaultMemory;
        const auto buffers = static_cast<std::int64_t>(targets.size() + 2 * kBatch);
        window_ = std::max(kStep, memory / buffers / kStep * kStep);
        window_ = std::min(window_, RoundUp(sliceSize_, kStep));
    }

    Status Run() {
        std::vector<std::string> names;
        for (const SliceTarget& target : targets_) names.push_back(target.name);
        failed_ = RebuildFailedMessage(names);
        if (field_ == nullptr) return Status::Failed(failed_);
        const auto window = static_cast<std::size_t>(window_);
        sums_ = std::make_unique<AlignedBuffer>(targets_.size() * window);
        batches_[0] = std::make_unique<AlignedBuffer>(kBatch * window);
        batches_[1] = std::make_unique<AlignedBuffer>(kBatch * window);
        if (sums_->data() == nullptr || batches_[0]->data() == nullptr ||
            batches_[1]->data() == nullptr)
            return Status::Failed(failed_);
        if (Status opened = OpenTargets(); !opened.ok()) return opened;
        for (std::int64_t from = 0; from < sliceSize_; from += window_) {
            if (Status done = Window(from, std::min(window_, sliceSize_ - from)); !done.ok())
                return done;
        }
        return CloseTargets();
    }

  private:
    Status OpenTargets() {
        for (const SliceTarget& target : targets_) {
            OpenResult<WritableFile> made = files_.CreateNew(target.path);
            if (!made.ok()) return FileFailure(kMsgCannotCreate, target.name, made.error);
            outputs_.push_back(std::move(made.file));
            hashes_.push_back(std::make_unique<Sha256>());
        }
        return {};
    }

    // The window [from, from + size) of every target.
    Status Window(std::int64_t from, std::int64_t size) {
        const std::int64_t span = RoundUp(size, kStep);
        std::memset(sums_->data(), 0, targets_.size() * static_cast<std::size_t>(window_));
        // One group for the tasks of each batch buffer: a buffer is filled
        // again only when the tasks of its last batch are done.
        TaskGroup even(pool_);
        TaskGroup odd(pool_);
        TaskGroup* groups[2] = {&even, &odd};
        int batch = 0;
        for (std::size_t first = 0; first < sources_.size(); first += kBatch) {
            if (cancelled_.load(std::memory_order_relaxed))
                return Status::Cancelled(kMsgJoinInterrupted);
            const std::size_t count = std::min(kBatch, sources_.size() - first);
            groups[batch]->Wait();
            if (!ReadBatch(batches_[batch]->data(), first, count, from, size, span))
                return Status::Failed(failed_);
            AddBatch(*groups[batch], batches_[batch]->data(), first, count, span);
            batch ^= 1;
        }
        even.Wait();
        odd.Wait();
        return WriteWindow(from, size);
    }

    bool ReadBatch(char* buffer, std::size_t first, std::size_t count, std::int64_t from,
                   std::int64_t size, std::int64_t span) {
        const auto window = static_cast<std::size_t>(window_);
        for (std::size_t i = 0; i < count; ++i) {
            const SliceSource& source = sources_[first + i];
            char* at = buffer + i * window;
            const std::int64_t have = std::clamp<std::int64_t>(source.length - from, 0, size);
            std::memset(at + have, 0, static_cast<std::size_t>(span - have));
            if (have > 0 && !ReadRange(files_, source.path, source.offset + from, at, have))
                return false;
            ToSplitWords(at, at, static_cast<std::size_t>(span));
        }
        return true;
    }

    // The batch into every target's sum, the window cut into parts, each
    // part always on the same thread: no two threads write the same bytes,
    // and a part's batches go in one after another.
    void AddBatch(TaskGroup& group, const char* buffer, std::size_t first, std::size_t count,
                  std::int64_t span) {
        const std::int64_t parts =
            std::clamp<std::int64_t>(span / kLeastPart, 1, static_cast<std::int64_t>(pool_.size()));
        const std::int64_t part = RoundUp((span + parts - 1) / parts, kStep);
        int thread = 0;
        for (std::int64_t at = 0; at < span; at += part) {
            const std::int64_t length = std::min(part, span - at);
            group.Submit(thread++, [this, buffer, first, count, at, length] {
                const auto window = static_cast<std::size_t>(window_);
                for (std::size_t j = 0; j < targets_.size(); ++j) {
                    char* sum = sums_->data() + j * window + static_cast<std::size_t>(at);
                    for (std::size_t i = 0; i < count; ++i) {
                        field_->MultiplyAddSplit(buffer + i * window + static_cast<std::size_t>(at),
                                                 sum, sources_[first + i].factors[j],
                                                 static_cast<std::size_t>(length));
                    }
                }
            });
        }
    }

    Status WriteWindow(std::int64_t from, std::int64_t size) {
        const auto window = static_cast<std::size_t>(window_);
        FromSplitWords(sums_->data(), sums_->data(), targets_.size() * window);
        for (std::size_t j = 0; j < targets_.size(); ++j) {
            const std::int64_t have = std::clamp<std::int64_t>(targets_[j].length - from, 0, size);
            if (have == 0) continue;
            const char* bytes = sums_->data() + j * window;
            hashes_[j]->Update(bytes, static_cast<std::size_t>(have));
            const IoStatus written = outputs_[j]->Write(bytes, have);
            if (!written.ok()) return WriteFailure(*outputs_[j], targets_[j].name, written.error);
        }
        return {};
    }

    Status CloseTargets() {
        for (std::size_t j = 0; j < targets_.size(); ++j) {
            if (Status done = FinishFile(*outputs_[j], targets_[j].name, true); !done.ok())
                return done;
            if (hashes_[j]->Final() != targets_[j].digest) return Status::Failed(failed_);
        }
        return {};
    }

    FileSystem& files_;
    std::int64_t sliceSize_;
    const std::vector<SliceSource>& sources_;
    const std::vector<SliceTarget>& targets_;
    const std::atomic<bool>& cancelled_;
    const Gf16* field_;
    ThreadPool pool_;
    std::int64_t window_ = 0;
    std::string failed_;
    std::unique_ptr<AlignedBuffer> sums_;
    std::unique_ptr<AlignedBuffer> batches_[2];
    std::vector<std::unique_ptr<WritableFile>> outputs_;
    std::vector<std::unique_ptr<Sha256>> hashes_;
};

}  // namespace

Status RebuildSlices(FileSystem& files, std::int64_t sliceSize,
                     const std::vector<SliceSource>& sources,
                     const std::vector<SliceTarget>& targets, const std::atomic<bool>& cancelled,
                     const SliceRebuildLimits& limits) {
    if (targets.empty()) return {};
    return Rebuilder(files, sliceSize, sources, targets, cancelled, limits).Run();
}

}  // namespace cleavix

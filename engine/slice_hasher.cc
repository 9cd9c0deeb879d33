#include "slice_hasher.h"

#include <zlib.h>

#include <algorithm>
#include <unordered_map>

namespace cleavix {
namespace {

// The zeros a short file is padded with, fed to the checksums in steps.
constexpr std::size_t kZeroStep = 64 * 1024;
const char* Zeros() {
    static const std::vector<char> zeros(kZeroStep, 0);
    return zeros.data();
}

std::uint32_t Crc32(std::uint32_t crc, const char* data, std::size_t size) {
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}

}  // namespace

SliceChecksum::SliceChecksum() : crc_(Crc32(0, nullptr, 0)) {}

void SliceChecksum::Update(const char* data, std::size_t size) {
    md5_.Update(data, size);
    crc_ = Crc32(crc_, data, size);
}

SliceDigests SliceChecksum::Finish(std::uint64_t length, std::uint64_t sliceSize) {
    SliceDigests digests;
    digests.md5 = md5_.Peek();
    for (std::uint64_t left = sliceSize - std::min(sliceSize, length); left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kZeroStep));
        Update(Zeros(), n);
        left -= n;
    }
    digests.sliceMd5 = md5_.Final();
    digests.sliceCrc = crc_;
    return digests;
}

SliceHasher::SliceHasher(int threads, std::uint64_t sliceSize) : sliceSize_(sliceSize) {
    for (int i = 0; i < std::max(1, threads); ++i) {
        lanes_.push_back(std::make_unique<Lane>());
        Lane& lane = *lanes_.back();
        lane.thread = std::thread([this, &lane] { Run(lane); });
    }
}

SliceHasher::~SliceHasher() {
    for (auto& lane : lanes_) {
        {
            std::lock_guard lock(lane->mutex);
            lane->stopping = true;
        }
        lane->work.notify_one();
    }
    for (auto& lane : lanes_) lane->thread.join();
}

void SliceHasher::Add(std::size_t file, std::shared_ptr<const char> owner, const char* data,
                      std::size_t size) {
    if (size == 0) return;
    Push(Task{std::move(owner), data, size, file, 0});
}

void SliceHasher::End(std::size_t file, std::uint64_t length) {
    {
        std::lock_guard lock(resultsMutex_);
        if (results_.size() <= file) results_.resize(file + 1);
        ++ended_;
    }
    Push(Task{nullptr, nullptr, 0, file, length});
}

void SliceHasher::Push(Task task) {
    Lane& lane = *lanes_[task.file % lanes_.size()];
    {
        std::lock_guard lock(lane.mutex);
        lane.tasks.push_back(std::move(task));
    }
    lane.work.notify_one();
}

void SliceHasher::Run(Lane& lane) {
    // Files are handed in side by side, so a thread may hold several.
    std::unordered_map<std::size_t, std::unique_ptr<SliceChecksum>> open;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(lane.mutex);
            lane.work.wait(lock, [&] { return lane.stopping || !lane.tasks.empty(); });
            if (lane.tasks.empty()) return;
            task = std::move(lane.tasks.front());
            lane.tasks.pop_front();
        }
        std::unique_ptr<SliceChecksum>& state = open[task.file];
        if (!state) state = std::make_unique<SliceChecksum>();
        if (task.owner) {
            state->Update(task.data, task.size);
            continue;
        }
        const SliceDigests digests = state->Finish(task.length, sliceSize_);
        open.erase(task.file);
        {
            std::lock_guard lock(resultsMutex_);
            results_[task.file] = digests;
            ++storedCount_;
        }
        stored_.notify_all();
    }
}

std::vector<SliceDigests> SliceHasher::Results() {
    std::unique_lock lock(resultsMutex_);
    stored_.wait(lock, [&] { return storedCount_ == ended_; });
    return results_;
}

}  // namespace cleavix

#include "recovery_sums.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gf16.h"
#include "par2_packets.h"
#include "platform/large_memory.h"

namespace cleavix {
namespace {

// Stripes small enough that the threads rarely wait for each other, large
// enough that a lock costs nothing against the arithmetic under it.
constexpr std::int64_t kStripe = 64 * 1024;
// What one call of the region arithmetic takes: its set-up costs little
// against this much, and a few blocks' worth stay in the first caches.
constexpr std::int64_t kCacheStep = 32 * 1024;

}  // namespace

// Memory first touched by the threads cost them most of their time in
// page faults, each on the process's one page table.
AlignedBuffer::AlignedBuffer(std::size_t size)
    : size_(size + kRecoveryAlign), store_(AllocateLargeMemory(size_)) {
    if (store_ == nullptr) return;
    const auto at = reinterpret_cast<std::uintptr_t>(store_);
    data_ = static_cast<char*>(store_) + (kRecoveryAlign - at % kRecoveryAlign) % kRecoveryAlign;
}

AlignedBuffer::~AlignedBuffer() {
    FreeLargeMemory(store_, size_);
}

std::size_t RecoveryStride(std::int64_t sliceSize) {
    return (static_cast<std::size_t>(sliceSize) + kRecoveryAlign - 1) / kRecoveryAlign *
           kRecoveryAlign;
}

RecoverySums::RecoverySums(std::int64_t sliceSize, std::int64_t first, std::int64_t count,
                           const std::vector<std::uint32_t>& exponents)
    : first_(first),
      count_(count),
      stride_(RecoveryStride(sliceSize)),
      field_(Gf16::Field()),
      buffer_(static_cast<std::size_t>(count) * stride_),
      stripes_(new std::mutex[static_cast<std::size_t>((sliceSize + kStripe - 1) / kStripe + 1)]),
      sliceSize_(sliceSize) {
    if (!ok()) return;
    const Gf16& field = *field_;
    factors_.reserve(exponents.size() * static_cast<std::size_t>(count));
    for (const std::uint32_t exponent : exponents) {
        for (std::int64_t e = 0; e < count; ++e) {
            factors_.push_back(field.Prepare(
                field.PowerOfTwo(std::uint64_t{exponent} * static_cast<std::uint64_t>(first + e))));
        }
    }
}

RecoverySums::~RecoverySums() {
    if (!behind_.joinable()) return;
    {
        const std::lock_guard lock(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    behind_.join();
}

void RecoverySums::HashBehind(const Md5Digest& setId, const std::vector<std::int64_t>& fileSizes,
                              StripeSink sink) {
    if (!ok() || count_ == 0 || behind_.joinable()) return;
    sink_ = std::move(sink);
    // The stripes cover the accumulators to their stride, whose padding
    // the hashing thread puts back into the plain mapping with the rest.
    stripeCount_ = (static_cast<std::int64_t>(stride_) + kStripe - 1) / kStripe;
    expected_.assign(static_cast<std::size_t>(stripeCount_), 0);
    for (const std::int64_t size : fileSizes) {
        for (std::int64_t s = 0; s * kStripe < size; ++s) {
            expected_[static_cast<std::size_t>(s)] +=
                std::min(size, (s + 1) * kStripe) - s * kStripe;
        }
    }
    added_.reset(new std::atomic<std::int64_t>[static_cast<std::size_t>(stripeCount_)]);
    for (std::int64_t s = 0; s < stripeCount_; ++s) added_[static_cast<std::size_t>(s)] = 0;
    for (std::int64_t e = 0; e < count_; e += static_cast<std::int64_t>(kMd5MostLanes)) {
        hashes_.emplace_back(static_cast<std::size_t>(
            std::min<std::int64_t>(count_ - e, static_cast<std::int64_t>(kMd5MostLanes))));
    }
    for (std::int64_t e = 0; e < count_; ++e) {
        const std::string start =
            Par2RecoveryHashStart(setId, static_cast<std::uint32_t>(first_ + e));
        hashes_[static_cast<std::size_t>(e) / kMd5MostLanes].UpdateOne(
            static_cast<std::size_t>(e) % kMd5MostLanes, start.data(), start.size());
    }
    behind_ = std::thread([this] { HashStripes(); });
}

bool RecoverySums::Whole(std::int64_t stripe) const {
    const auto s = static_cast<std::size_t>(stripe);
    return added_[s].load(std::memory_order_acquire) >= expected_[s];
}

void RecoverySums::Counted(const std::vector<RecoveryBlock>& blocks, std::int64_t stripe) {
    const std::int64_t from = stripe * kStripe;
    const std::int64_t to = from + kStripe;
    std::int64_t bytes = 0;
    for (const RecoveryBlock& block : blocks) {
        const std::int64_t end = block.offset + static_cast<std::int64_t>(block.size);
        bytes += std::max<std::int64_t>(0, std::min(to, end) - std::max(from, block.offset));
    }
    if (bytes == 0) return;
    const auto s = static_cast<std::size_t>(stripe);
    if (added_[s].fetch_add(bytes, std::memory_order_acq_rel) + bytes < expected_[s]) return;
    {
        // Taken so that the hashing thread cannot miss the stripe between
        // its look and its wait.
        const std::lock_guard lock(wakeMutex_);
    }
    wake_.notify_one();
}

void RecoverySums::HashStripes() {
    std::vector<const char*> data(kMd5MostLanes);
    std::vector<std::size_t> sizes(kMd5MostLanes);
    for (std::int64_t stripe = 0; stripe < stripeCount_; ++stripe) {
        {
            std::unique_lock lock(wakeMutex_);
            wake_.wait(lock, [&] { return stopping_ || finishing_ || Whole(stripe); });
            if (stopping_) return;
        }
        const std::int64_t from = stripe * kStripe;
        const std::int64_t to = std::min(static_cast<std::int64_t>(stride_), from + kStripe);
        const std::int64_t hashed = std::max<std::int64_t>(0, std::min(to, sliceSize_) - from);
        for (std::int64_t e = 0; e < count_; ++e) {
            char* slice = buffer_.data() + static_cast<std::size_t>(e) * stride_;
            FromSplitWords(slice + from, slice + from, static_cast<std::size_t>(to - from));
        }
        for (std::size_t g = 0; g < hashes_.size(); ++g) {
            for (std::size_t l = 0; l < hashes_[g].lanes(); ++l) {
                data[l] = buffer_.data() + (g * kMd5MostLanes + l) * stride_ +
                          static_cast<std::size_t>(from);
                sizes[l] = static_cast<std::size_t>(hashed);
            }
            hashes_[g].Update(data.data(), sizes.data());
        }
        if (!sink_ || hashed == 0) continue;
        for (std::int64_t e = 0; e < count_; ++e) {
            sink_(static_cast<std::size_t>(e), from,
                  buffer_.data() + static_cast<std::size_t>(e) * stride_ +
                      static_cast<std::size_t>(from),
                  static_cast<std::size_t>(hashed));
        }
    }
}

void RecoverySums::Add(const std::vector<RecoveryBlock>& blocks) {
    if (!ok() || count_ == 0 || blocks.empty()) return;
    // Each block in the alternate mapping over the whole chunks of the
    // slice that it touches, zeros around it: in place where it may be
    // rewritten and lies on the chunks, else in a copy.
    constexpr auto kChunk = static_cast<std::int64_t>(kGf16SplitChunk);
    const auto spanOf = [&](const RecoveryBlock& block) {
        const std::int64_t low = block.offset / kChunk * kChunk;
        const std::int64_t high =
            (block.offset + static_cast<std::int64_t>(block.size) + kChunk - 1) / kChunk * kChunk;
        return std::pair{low, high};
    };
    const auto inPlace = [&](const RecoveryBlock& block) {
        const auto [low, high] = spanOf(block);
        return block.offset == low && reinterpret_cast<std::uintptr_t>(block.data) % 16 == 0 &&
               block.room >= static_cast<std::size_t>(high - low);
    };
    std::size_t copied = 0;
    for (const RecoveryBlock& block : blocks) {
        const auto [low, high] = spanOf(block);
        if (block.size > 0 && !inPlace(block)) copied += static_cast<std::size_t>(high - low);
    }
    // One thread's copies stay for its next call.
    thread_local std::unique_ptr<char[]> copyStore;
    thread_local std::size_t copyRoom = 0;
    if (copied + 16 > copyRoom) {
        copyRoom = copied + 16;
        copyStore.reset(new char[copyRoom]);
    }
    char* copy =
        copyStore.get() + (16 - reinterpret_cast<std::uintptr_t>(copyStore.get()) % 16) % 16;

    std::vector<RecoveryBlock> chunks;
    chunks.reserve(blocks.size());
    std::int64_t low = INT64_MAX;
    std::int64_t high = 0;
    for (const RecoveryBlock& block : blocks) {
        if (block.size == 0) continue;
        const auto [from, to] = spanOf(block);
        const auto span = static_cast<std::size_t>(to - from);
        char* at = block.data;
        if (!inPlace(block)) {
            at = copy;
            copy += span;
            std::memset(at, 0, static_cast<std::size_t>(kChunk));
            std::memset(at + span - kGf16SplitChunk, 0, kGf16SplitChunk);
            std::memcpy(at + (block.offset - from), block.data, block.size);
        } else {
            std::memset(at + block.size, 0, span - block.size);
        }
        ToSplitWords(at, at, span);
        chunks.push_back({block.file, from, at, span, span});
        low = std::min(low, from);
        high = std::max(high, to);
    }
    if (chunks.empty()) return;
    // The stripes are taken in whatever order their locks allow; when
    // every stripe left is taken, the thread waits for the first.
    std::vector<std::int64_t> stripes;
    for (std::int64_t stripe = low / kStripe; stripe * kStripe < high; ++stripe)
        stripes.push_back(stripe);
    while (!stripes.empty()) {
        bool progressed = false;
        for (std::size_t i = 0; i < stripes.size();) {
            std::mutex& lock = stripes_[static_cast<std::size_t>(stripes[i])];
            if (!lock.try_lock()) {
                ++i;
                continue;
            }
            AddStripe(chunks, std::max(low, stripes[i] * kStripe),
                      std::min(high, (stripes[i] + 1) * kStripe));
            lock.unlock();
            if (behind_.joinable()) Counted(blocks, stripes[i]);
            stripes.erase(stripes.begin() + static_cast<std::ptrdiff_t>(i));
            progressed = true;
        }
        if (progressed || stripes.empty()) continue;
        const std::int64_t stripe = stripes.front();
        {
            const std::lock_guard lock(stripes_[static_cast<std::size_t>(stripe)]);
            AddStripe(chunks, std::max(low, stripe * kStripe),
                      std::min(high, (stripe + 1) * kStripe));
        }
        if (behind_.joinable()) Counted(blocks, stripe);
        stripes.erase(stripes.begin());
    }
}

void RecoverySums::AddStripe(const std::vector<RecoveryBlock>& blocks, std::int64_t from,
                             std::int64_t to) {
    const Gf16& field = *field_;
    // A step of every block goes into one volume's slice after another:
    // the blocks' steps stay in the cache across the volumes, and each
    // slice's step across the blocks.
    for (std::int64_t step = from; step < to; step += kCacheStep) {
        const std::int64_t stepEnd = std::min(to, step + kCacheStep);
        for (std::int64_t e = 0; e < count_; ++e) {
            char* slice = buffer_.data() + static_cast<std::size_t>(e) * stride_;
            for (const RecoveryBlock& block : blocks) {
                const std::int64_t begin = std::max(step, block.offset);
                const std::int64_t end =
                    std::min(stepEnd, block.offset + static_cast<std::int64_t>(block.size));
                if (begin >= end) continue;
                field.MultiplyAddSplit(block.data + (begin - block.offset), slice + begin,
                                       factors_[block.file * static_cast<std::size_t>(count_) +
                                                static_cast<std::size_t>(e)],
                                       static_cast<std::size_t>(end - begin));
            }
        }
    }
}

void RecoverySums::Finish() {
    if (!ok()) return;
    if (!behind_.joinable()) {
        FromSplitWords(buffer_.data(), buffer_.data(), static_cast<std::size_t>(count_) * stride_);
        return;
    }
    // Every block is in: the stripes not yet hashed are whole.
    {
        const std::lock_guard lock(wakeMutex_);
        finishing_ = true;
    }
    wake_.notify_all();
    behind_.join();
    for (std::int64_t e = 0; e < count_; ++e) {
        finished_.push_back(hashes_[static_cast<std::size_t>(e) / kMd5MostLanes].Final(
            static_cast<std::size_t>(e) % kMd5MostLanes));
    }
}

std::optional<Md5Digest> RecoverySums::PacketHash(std::int64_t e) const {
    if (e < 0 || static_cast<std::size_t>(e) >= finished_.size()) return std::nullopt;
    return finished_[static_cast<std::size_t>(e)];
}

}  // namespace cleavix

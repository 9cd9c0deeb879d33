#include "sealed_source.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <span>
#include <utility>

#include "age/chunk.h"
#include "age/format.h"

namespace cleavix {

struct SealedSource::Run {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    std::uint64_t sealedBegin = 0;  // where `out` lies in the stream
    std::uint8_t* out = nullptr;
    std::atomic<std::uint64_t> next{0};  // the next chunk of the run to take
    std::vector<int> errors;             // each chunk's, by whoever sealed it
    std::mutex mutex;
    std::condition_variable done;
    std::uint64_t finished = 0;  // chunks sealed or failed; under `mutex`
};

SealedSource::SealedSource(ReadableFile& plain, std::int64_t plainSize, age::SealedHead head,
                           SealingThreads threads)
    : plain_(plain),
      plainSize_(static_cast<std::uint64_t>(plainSize)),
      headBytes_(std::move(head.bytes)),
      key_(head.key),
      layout_(headBytes_.size()),
      sealedSize_(static_cast<std::int64_t>(layout_.SealedSize(plainSize_))),
      keptChunks_(std::max<std::size_t>(threads.keptChunks, 1)) {
    if (threads.helpers > 0) helpers_ = std::make_unique<ThreadPool>(threads.helpers);
}

SealedSource::~SealedSource() {
    helpers_.reset();  // a helper's late task may still look at the run it was given
}

ReadResult SealedSource::Read(char* data, std::int64_t size) {
    const ReadResult read =
        Serve(position_, data, size, plain_.CanReadAt() ? Reading::kAtOffset : Reading::kInOrder);
    position_ += read.count;
    return read;
}

IoStatus SealedSource::Seek(std::int64_t offset) {
    if (offset < 0) return {EINVAL};
    position_ = offset;
    return {};
}

ReadResult SealedSource::ReadAt(std::int64_t offset, char* data, std::int64_t size) {
    if (!plain_.CanReadAt()) return {0, ENOTSUP};
    return Serve(offset, data, size, Reading::kAtOffset);
}

ReadResult SealedSource::Serve(std::int64_t offset, char* data, std::int64_t size,
                               Reading reading) {
    if (offset < 0) return {0, EINVAL};
    if (const int failed = failure_.load(std::memory_order_relaxed); failed != 0)
        return {0, failed};
    if (offset >= sealedSize_ || size <= 0) return {0, 0};
    size = std::min(size, sealedSize_ - offset);
    ThreadChunks& mine = ThisThreadChunks();
    if (reading == Reading::kAtOffset && helpers_) {
        // The whole chunks the read holds, from the first that begins in it.
        const auto at = static_cast<std::uint64_t>(offset);
        const auto end = static_cast<std::uint64_t>(offset + size);
        std::uint64_t first = at < headBytes_.size() ? 0 : layout_.ChunkOfSealedOffset(at);
        if (layout_.Chunk(first, plainSize_).sealedBegin < at) ++first;
        const std::uint64_t chunks = layout_.ChunkCount(plainSize_);
        std::uint64_t count = 0;
        if (first < chunks) {
            const std::uint64_t begin = layout_.Chunk(first, plainSize_).sealedBegin;
            if (end > begin)
                count = std::min((end - begin) / age::kChunkSealedSize, chunks - first);
            // The last chunk is shorter: whole when the read reaches its end.
            const age::ChunkPlace final = layout_.Chunk(chunks - 1, plainSize_);
            if (first + count == chunks - 1 && final.sealedBegin + final.sealedSize <= end) ++count;
        }
        if (count > 1) return ServeBeside(mine, offset, data, size, first, count);
    }
    return SealAlone(mine, offset, reinterpret_cast<std::uint8_t*>(data), size, reading);
}

ReadResult SealedSource::ServeBeside(ThreadChunks& mine, std::int64_t offset, char* data,
                                     std::int64_t size, std::uint64_t first, std::uint64_t count) {
    auto* out = reinterpret_cast<std::uint8_t*>(data);
    const auto runBegin = static_cast<std::int64_t>(layout_.Chunk(first, plainSize_).sealedBegin);
    const age::ChunkPlace last = layout_.Chunk(first + count - 1, plainSize_);
    const auto runEnd = static_cast<std::int64_t>(last.sealedBegin + last.sealedSize);
    auto run = std::make_shared<Run>();
    run->first = first;
    run->count = count;
    run->sealedBegin = static_cast<std::uint64_t>(runBegin);
    run->out = out + (runBegin - offset);
    run->errors.assign(count, 0);
    // A helper that comes late finds the run taken and leaves it.
    const auto asked = static_cast<int>(
        std::min<std::uint64_t>(count, static_cast<std::uint64_t>(helpers_->size())));
    for (int i = 0; i < asked; ++i) {
        helpers_->Submit([this, run] { TakeChunks(*run, nullptr); });
    }
    // Meanwhile the parts of chunks at either end, which this thread keeps.
    const std::int64_t frontSize = runBegin - offset;
    const ReadResult front = frontSize > 0
                                 ? SealAlone(mine, offset, out, frontSize, Reading::kAtOffset)
                                 : ReadResult{0, 0};
    const bool frontWhole = front.ok() && front.count == frontSize;
    ReadResult back{0, 0};
    if (frontWhole && runEnd < offset + size) {
        back = SealAlone(mine, runEnd, out + (runEnd - offset), offset + size - runEnd,
                         Reading::kAtOffset);
    }
    TakeChunks(*run, &mine);
    {
        std::unique_lock lock(run->mutex);
        run->done.wait(lock, [&] { return run->finished == run->count; });
    }
    if (!frontWhole) return front;
    for (std::uint64_t i = 0; i < count; ++i) {
        const int error = run->errors[i];
        if (error == 0) continue;
        if (error != kSourceEnded) failure_.store(error, std::memory_order_relaxed);
        // The bytes before the failure first; the next read tells it.
        const std::int64_t done = frontSize + static_cast<std::int64_t>(i * age::kChunkSealedSize);
        if (done > 0) return {done, 0};
        return {0, error == kSourceEnded ? 0 : error};
    }
    // A failure behind the run is told by the next read.
    return {runEnd - offset + back.count, 0};
}

ReadResult SealedSource::SealAlone(ThreadChunks& mine, std::int64_t offset, std::uint8_t* out,
                                   std::int64_t size, Reading reading) {
    if (const int failed = failure_.load(std::memory_order_relaxed); failed != 0)
        return {0, failed};
    std::int64_t done = 0;
    const auto headSize = static_cast<std::int64_t>(headBytes_.size());
    if (offset < headSize) {
        done = std::min(size, headSize - offset);
        std::memcpy(out, headBytes_.data() + offset, static_cast<std::size_t>(done));
    }
    while (done < size) {
        const auto at = static_cast<std::uint64_t>(offset + done);
        const age::ChunkPlace place = layout_.Chunk(layout_.ChunkOfSealedOffset(at), plainSize_);
        const std::uint64_t within = at - place.sealedBegin;
        const std::int64_t n =
            std::min(static_cast<std::int64_t>(place.sealedSize - within), size - done);
        int error = 0;
        if (within == 0 && static_cast<std::uint64_t>(n) == place.sealedSize) {
            error = Seal(mine, place, out + done, reading);
        } else {
            KeptChunk* kept = nullptr;
            error = Kept(mine, place, reading, &kept);
            if (error == 0) {
                std::memcpy(out + done, kept->sealed.data() + within, static_cast<std::size_t>(n));
                // Taken to its end: the read that goes on starts in the next one.
                if (within + static_cast<std::uint64_t>(n) == place.sealedSize) kept->held = false;
            }
        }
        if (error != 0) {
            if (error != kSourceEnded) failure_.store(error, std::memory_order_relaxed);
            // The bytes before the failure first; the next read tells it.
            if (done > 0) return {done, 0};
            return {0, error == kSourceEnded ? 0 : error};
        }
        done += n;
    }
    return {done, 0};
}

int SealedSource::Seal(ThreadChunks& mine, const age::ChunkPlace& place, std::uint8_t* out,
                       Reading reading) {
    if (int error = ReadPlain(place, out, reading); error != 0) return error;
    // Sealed where it was read: the cipher writes each byte over the one
    // it was made from, and the tag after them.
    const std::span<const std::uint8_t> plain(out, place.plainSize);
    const std::span<std::uint8_t> sealed(out, place.sealedSize);
    if (!mine.sealer) mine.sealer = std::make_unique<age::ChunkSealer>(key_);
    return mine.sealer->Seal(place.index, place.last, plain, sealed) ? 0 : EIO;
}

void SealedSource::TakeChunks(Run& run, ThreadChunks* mine) {
    std::uint64_t taken = 0;
    for (;;) {
        const std::uint64_t i = run.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= run.count) break;
        if (mine == nullptr) mine = &ThisThreadChunks();
        const age::ChunkPlace place = layout_.Chunk(run.first + i, plainSize_);
        run.errors[i] =
            Seal(*mine, place, run.out + (place.sealedBegin - run.sealedBegin), Reading::kAtOffset);
        ++taken;
    }
    if (taken == 0) return;
    bool all = false;
    {
        std::lock_guard lock(run.mutex);
        run.finished += taken;
        all = run.finished == run.count;
    }
    if (all) run.done.notify_one();
}

int SealedSource::ReadPlain(const age::ChunkPlace& place, std::uint8_t* out, Reading reading) {
    const auto begin = static_cast<std::int64_t>(place.plainBegin);
    const auto want = static_cast<std::int64_t>(place.plainSize);
    char* into = reinterpret_cast<char*>(out);
    if (reading == Reading::kInOrder && plainPosition_ != begin) {
        if (const IoStatus moved = plain_.Seek(begin); !moved.ok()) return moved.error;
        plainPosition_ = begin;
    }
    for (std::int64_t got = 0; got < want;) {
        const ReadResult read = reading == Reading::kAtOffset
                                    ? plain_.ReadAt(begin + got, into + got, want - got)
                                    : plain_.Read(into + got, want - got);
        if (!read.ok()) return read.error;
        if (read.count == 0) return kSourceEnded;
        got += read.count;
        if (reading == Reading::kInOrder) plainPosition_ += read.count;
    }
    return 0;
}

int SealedSource::Kept(ThreadChunks& mine, const age::ChunkPlace& place, Reading reading,
                       KeptChunk** kept) {
    const std::uint64_t now = ++mine.clock;
    for (KeptChunk& chunk : mine.chunks) {
        if (chunk.held && chunk.index == place.index) {
            chunk.lastUse = now;
            *kept = &chunk;
            return 0;
        }
    }
    auto slot = std::find_if(mine.chunks.begin(), mine.chunks.end(),
                             [](const KeptChunk& chunk) { return !chunk.held; });
    if (slot == mine.chunks.end()) {
        if (mine.chunks.size() < keptChunks_) {
            mine.chunks.emplace_back();
            slot = mine.chunks.end() - 1;
        } else {
            slot = std::min_element(
                mine.chunks.begin(), mine.chunks.end(),
                [](const KeptChunk& a, const KeptChunk& b) { return a.lastUse < b.lastUse; });
        }
    }
    slot->held = false;
    slot->sealed.resize(place.sealedSize);
    if (int error = Seal(mine, place, slot->sealed.data(), reading); error != 0) return error;
    slot->index = place.index;
    slot->held = true;
    slot->lastUse = now;
    *kept = &*slot;
    return 0;
}

SealedSource::ThreadChunks& SealedSource::ThisThreadChunks() {
    const std::lock_guard<std::mutex> lock(threadsMutex_);
    // A map's elements stay where they are while others are added.
    return threads_[std::this_thread::get_id()];
}

}  // namespace cleavix

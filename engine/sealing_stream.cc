#include "sealing_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "age/chunk.h"
#include "age/format.h"

namespace cleavix {

SealingStream::SealingStream(ReadableFile& plain, age::SealedHead head)
    : plain_(plain), key_(head.key), ready_(std::move(head.bytes)) {
    current_.reserve(age::kChunkPlainSize);
    next_.reserve(age::kChunkPlainSize);
}

ReadResult SealingStream::Read(char* data, std::int64_t size) {
    std::int64_t done = 0;
    while (done < size) {
        if (readyAt_ < ready_.size()) {
            const auto n = static_cast<std::int64_t>(std::min<std::size_t>(
                ready_.size() - readyAt_, static_cast<std::size_t>(size - done)));
            std::memcpy(data + done, ready_.data() + readyAt_, static_cast<std::size_t>(n));
            readyAt_ += static_cast<std::size_t>(n);
            done += n;
            continue;
        }
        if (!Advance()) break;
    }
    // The bytes before a failure first; the next read reports it.
    if (done > 0 || error_ == 0) return {done, 0};
    return {0, error_};
}

bool SealingStream::Advance() {
    if (ended_ || error_ != 0) return false;
    if (!begun_) {
        if (!Fill(current_)) return false;
        begun_ = true;
    }
    // A short chunk is the stream's end; a whole one is the last only when
    // nothing follows it.
    bool last = current_.size() < age::kChunkPlainSize;
    if (!last) {
        if (!Fill(next_)) return false;
        last = next_.empty();
    }
    ready_.resize(current_.size() + age::kChunkTagSize);
    readyAt_ = 0;
    if (!age::SealChunk(key_, index_, last, current_, ready_)) {
        ready_.clear();
        error_ = EIO;
        return false;
    }
    ++index_;
    std::swap(current_, next_);
    next_.clear();
    ended_ = last;
    return true;
}

bool SealingStream::Fill(std::vector<std::uint8_t>& chunk) {
    chunk.resize(age::kChunkPlainSize);
    std::size_t got = 0;
    while (got < chunk.size()) {
        const ReadResult read = plain_.Read(reinterpret_cast<char*>(chunk.data() + got),
                                            static_cast<std::int64_t>(chunk.size() - got));
        if (!read.ok()) {
            error_ = read.error;
            return false;
        }
        if (read.count == 0) break;
        got += static_cast<std::size_t>(read.count);
    }
    chunk.resize(got);
    return true;
}

}  // namespace cleavix

#include "source_reader.h"

namespace cleavix {

SourceReader::SourceReader(ReadableFile& file, BlockPool& pool) : file_(file), pool_(pool) {
    thread_.Submit([this] { Run(); });
}

SourceReader::~SourceReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The waiting blocks go back to the pool, so a reader waiting there
        // for a free block gets one and sees that it is to stop.
        ready_.clear();
    }
    changed_.notify_all();
}

void SourceReader::Run() {
    for (;;) {
        std::shared_ptr<char> block = pool_.Acquire();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        const auto size = static_cast<std::int64_t>(pool_.blockSize());
        const ReadResult read = file_.Read(block.get(), size);
        if (!read.ok()) {
            Deliver({nullptr, 0, read.error});
            return;
        }
        if (read.count == 0) {
            Deliver({});
            return;
        }
        Deliver({std::move(block), read.count, 0});
    }
}

void SourceReader::Deliver(SourceBlock block) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        ready_.push_back(std::move(block));
    }
    changed_.notify_all();
}

SourceBlock SourceReader::Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty(); });
    SourceBlock block = std::move(ready_.front());
    ready_.pop_front();
    return block;
}

}  // namespace cleavix

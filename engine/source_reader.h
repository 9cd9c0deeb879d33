#pragma once
// Reads a file on a thread of its own (a ThreadPool of one) into blocks of
// a BlockPool, so that the next blocks are being read while the job
// enciphers, hashes and writes the ones before. The block pool bounds how
// far the reading runs ahead.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "block_pool.h"
#include "platform/file_system.h"
#include "thread_pool.h"

namespace cleavix {

struct SourceBlock {
    std::shared_ptr<char> data;  // null at the end or after a failure
    std::int64_t count = 0;      // bytes in data
    int error = 0;               // errno of a failed read; the reading stops there
    bool end() const { return data == nullptr; }
};

class SourceReader {
  public:
    // Starts reading `file` from its current position. The file and the
    // pool must outlive the reader; nobody else touches the file meanwhile.
    SourceReader(ReadableFile& file, BlockPool& pool);
    // Stops the reading where it is, also in the middle of the file.
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // The next block in file order, waiting for it; end() once the file is
    // read or a read failed (error then says why). A caller lets go of the
    // block it was handed before it asks for the next one.
    SourceBlock Next();

  private:
    void Run();
    void Deliver(SourceBlock block);

    ReadableFile& file_;
    BlockPool& pool_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<SourceBlock> ready_;
    bool stopping_ = false;
    ThreadPool thread_{1};  // goes first, once the reading has stopped
};

}  // namespace cleavix

// Compresses the entries of one add on a few threads, each into memory, and
// hands them back in order, so the archive is the same as one written by a
// single thread. Memory stays bounded: a file larger than kPooledLimit is
// left to the caller to write straight into the archive, and the entries
// waiting in memory together hold at most kMemoryBudget bytes (one larger
// entry alone may pass it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "add_inputs.h"
#include "lha/lha.h"
#include "lha/outcome.h"
#include "os.h"

namespace cleavix::lha {

constexpr uint64_t kPooledLimit = uint64_t{32} << 20;
constexpr uint64_t kMemoryBudget = uint64_t{96} << 20;

// The processors this process may run on (its affinity), at least 1.
int UsableProcessors();

// Opens a file to be added into *fd; a file that cannot be is told under
// its path.
Outcome OpenAddInput(const AddInput& in, const FileInfo& archive, int* fd);

struct PooledEntry {
    bool direct = false;  // the caller writes it itself
    Outcome opened;       // failed when the file could not be opened
    Status status = Status::kOk;
    std::vector<uint8_t> bytes;  // header and data, ready to append
};

class EntryPool {
  public:
    // threads 0 compresses nothing ahead: every file entry comes back direct.
    EntryPool(const std::vector<AddInput>& inputs, const FileInfo& archive, int threads);
    ~EntryPool();
    EntryPool(const EntryPool&) = delete;
    EntryPool& operator=(const EntryPool&) = delete;

    // Waits for entry i (taken in order, each once) and moves it out.
    PooledEntry Take(size_t i);

  private:
    void Work();
    void Compress(size_t i, PooledEntry* out);

    const std::vector<AddInput>& inputs_;
    const FileInfo archive_;
    std::vector<PooledEntry> entries_;
    std::vector<uint64_t> reserved_;
    std::vector<bool> ready_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;
    uint64_t inUse_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace cleavix::lha

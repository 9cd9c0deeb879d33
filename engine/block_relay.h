#pragma once
// The second half of a piece's work on a thread of its own: the piece's
// thread reads, enciphers, hashes and writes a block, then hands it over
// and goes on with the next in another of a few blocks, while this thread
// does the rest of the block's work. Each block is in one thread's hands
// at a time, so the work may change it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cleavix {

class BlockRelay {
  public:
    // A block handed over: `size` bytes at `data`, from `offset` of the piece.
    using Work = std::function<void(char* data, std::size_t size, std::int64_t offset)>;

    // `blocks` are the caller's and free to take at first.
    BlockRelay(std::vector<char*> blocks, Work work);
    // Ends the thread; a block still to be taken is dropped.
    ~BlockRelay();
    BlockRelay(const BlockRelay&) = delete;
    BlockRelay& operator=(const BlockRelay&) = delete;

    // A block that is free, once one is.
    char* Take();
    // The block from Take goes to the thread.
    void Hand(char* data, std::size_t size, std::int64_t offset);
    // Until every block handed has been worked.
    void Drain();

  private:
    struct Handed {
        char* data;
        std::size_t size;
        std::int64_t offset;
    };
    void Run();

    Work work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<char*> free_;
    std::deque<Handed> handed_;
    bool working_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last, once the state it reads exists
};

}  // namespace cleavix

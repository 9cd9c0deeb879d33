// MSB-first bit reader over one entry's compressed bytes. Past the end it
// supplies zero bits for a few bytes, as the last code of a stream may end
// inside the final byte; reading further marks the stream as overrun, which
// also bounds the work a corrupt header can cause.
#pragma once

#include <cstdint>
#include <cstring>

#include "input_buffer.h"

namespace cleavix::lha {

class BitReader {
  public:
    explicit BitReader(EntryData& in) : in_(in) {}

    // Up to 25 bits.
    uint32_t Peek(int n) {
        if (count_ < n) Refill();
        return static_cast<uint32_t>(bits_ >> (64 - n));
    }
    void Drop(int n) {
        bits_ <<= n;
        count_ -= n;
    }
    uint32_t Get(int n) {
        uint32_t v = Peek(n);
        Drop(n);
        return v;
    }
    bool failed() const { return overrun_ > kSlackBytes || ioError_; }
    bool ioError() const { return ioError_; }

  private:
    friend class LocalBits;
    static constexpr int kSlackBytes = 16;

    void Refill() {
        // Eight bytes at once while they are there. The bits below the last
        // whole byte taken are those of the next byte, which the next refill
        // ORs in again at the same place, so they do no harm.
        if (end_ - cur_ >= 8) {
            uint64_t v;
            std::memcpy(&v, cur_, 8);
            bits_ |= __builtin_bswap64(v) >> count_;
            int take = (63 - count_) >> 3;
            cur_ += take;
            count_ += take * 8;
            return;
        }
        while (count_ <= 56) {
            if (cur_ == end_ && !Load()) {
                ++overrun_;
                count_ += 8;
                continue;
            }
            bits_ |= static_cast<uint64_t>(*cur_++) << (56 - count_);
            count_ += 8;
        }
    }

    bool Load() {
        in_.Consume(static_cast<size_t>(cur_ - start_));
        start_ = cur_ = end_ = nullptr;
        const uint8_t* p = nullptr;
        int64_t n = in_.Peek(&p);
        if (n < 0) ioError_ = true;
        if (n <= 0) return false;
        start_ = cur_ = p;
        end_ = p + n;
        return true;
    }

  public:
    // Hands unread whole buffered bytes back to the entry stream.
    void Release() {
        in_.Consume(static_cast<size_t>(cur_ - start_));
        start_ = cur_ = end_ = nullptr;
    }

  private:
    EntryData& in_;
    const uint8_t* start_ = nullptr;
    const uint8_t* cur_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t bits_ = 0;
    int count_ = 0;
    int overrun_ = 0;
    bool ioError_ = false;
};

// A BitReader's state held in a decoder's loop as locals of its own, so that
// the compiler keeps it in registers: the bytes the loop stores may alias
// anything in memory, a reader's members too. Put it back into the reader
// before anything else reads from that (and when done); Take it up again
// after.
class LocalBits {
  public:
    explicit LocalBits(BitReader& reader) : reader_(reader) { Take(); }

    uint32_t Peek(int n) {
        if (count_ < n) Refill();
        return static_cast<uint32_t>(bits_ >> (64 - n));
    }
    void Drop(int n) {
        bits_ <<= n;
        count_ -= n;
    }
    uint32_t Get(int n) {
        uint32_t v = Peek(n);
        Drop(n);
        return v;
    }

    void Put() {
        reader_.bits_ = bits_;
        reader_.count_ = count_;
        reader_.cur_ = cur_;
    }
    void Take() {
        bits_ = reader_.bits_;
        count_ = reader_.count_;
        cur_ = reader_.cur_;
        end_ = reader_.end_;
    }

  private:
    // The reader's own refill, but for its common case: eight bytes at hand.
    void Refill() {
        if (end_ - cur_ >= 8) {
            uint64_t v;
            std::memcpy(&v, cur_, 8);
            bits_ |= __builtin_bswap64(v) >> count_;
            int take = (63 - count_) >> 3;
            cur_ += take;
            count_ += take * 8;
            return;
        }
        Put();
        reader_.Refill();
        Take();
    }

    BitReader& reader_;
    uint64_t bits_;
    int count_;
    const uint8_t* cur_;
    const uint8_t* end_;
};

}  // namespace cleavix::lha

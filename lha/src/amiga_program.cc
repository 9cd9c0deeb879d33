#include "amiga_program.h"

namespace cleavix::lha {
namespace {

enum : uint32_t {
    kHunkName = 0x3E8,
    kHunkCode = 0x3E9,
    kHunkData = 0x3EA,
    kHunkBss = 0x3EB,
    kHunkReloc32 = 0x3EC,
    kHunkReloc16 = 0x3ED,
    kHunkReloc8 = 0x3EE,
    kHunkSymbol = 0x3F0,
    kHunkDebug = 0x3F1,
    kHunkEnd = 0x3F2,
    kHunkHeader = 0x3F3,
    kHunkDrel32 = 0x3F7,  // in load files, the short form of 0x3FC
    kHunkReloc32Short = 0x3FC,
};
// The top two bits of a hunk's type and sizes say which memory it wants;
// both set in the header's table, a longword of flags follows.
constexpr uint32_t kMemoryFlags = 0xC0000000;
// More hunks than any real program has; bounds the walk of a forged table.
constexpr uint32_t kMaxHunks = 4096;

// Big-endian longwords and words from a bounded buffer; any read past the
// end fails the walk for good.
class Cursor {
  public:
    Cursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }

    uint32_t Long() {
        if (!Need(4)) return 0;
        const uint8_t* q = p_ + at_;
        at_ += 4;
        return static_cast<uint32_t>(q[0]) << 24 | static_cast<uint32_t>(q[1]) << 16 |
               static_cast<uint32_t>(q[2]) << 8 | q[3];
    }
    uint32_t Word() {
        if (!Need(2)) return 0;
        const uint8_t* q = p_ + at_;
        at_ += 2;
        return static_cast<uint32_t>(q[0]) << 8 | q[1];
    }
    void SkipLongs(uint64_t count) {
        if (count > (n_ - at_) / 4) ok_ = false;
        if (ok_) at_ += static_cast<size_t>(count) * 4;
    }
    void AlignToLong() {
        if (at_ % 4 != 0) Word();
    }
    void Fail() { ok_ = false; }

  private:
    bool Need(size_t bytes) {
        if (!ok_ || n_ - at_ < bytes) ok_ = false;
        return ok_;
    }

    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Relocation blocks: groups of (count, hunk number, count offsets) ended
// by a count of 0; the short form holds words and ends on a longword.
void SkipRelocations(Cursor& c, bool shortForm) {
    for (;;) {
        const uint32_t count = shortForm ? c.Word() : c.Long();
        if (!c.ok() || count == 0) break;
        if (shortForm) {
            c.Word();
            for (uint32_t i = 0; i < count && c.ok(); ++i) c.Word();
        } else {
            c.Long();
            c.SkipLongs(count);
        }
    }
    if (shortForm) c.AlignToLong();
}

// One hunk's blocks up to its HUNK_END.
void SkipHunk(Cursor& c) {
    while (c.ok()) {
        switch (c.Long() & ~kMemoryFlags) {
            case kHunkCode:
            case kHunkData:
                c.SkipLongs(c.Long() & ~kMemoryFlags);
                break;
            case kHunkBss:
                c.Long();
                break;
            case kHunkReloc32:
            case kHunkReloc16:
            case kHunkReloc8:
                SkipRelocations(c, false);
                break;
            case kHunkDrel32:
            case kHunkReloc32Short:
                SkipRelocations(c, true);
                break;
            case kHunkSymbol:
                // Names of (length) longwords, each with a value; a 0 ends.
                for (uint32_t len; c.ok() && (len = c.Long() & 0xFFFFFF) != 0;)
                    c.SkipLongs(len + 1ULL);
                break;
            case kHunkName:
            case kHunkDebug:
                c.SkipLongs(c.Long());
                break;
            case kHunkEnd:
                return;
            default:  // overlays, object-file blocks, or no hunk at all
                c.Fail();
                return;
        }
    }
}

}  // namespace

size_t AmigaProgramLength(const uint8_t* p, size_t n) {
    Cursor c(p, n);
    if (c.Long() != kHunkHeader) return 0;
    // Resident libraries: names of (length) longwords, ended by a 0.
    for (uint32_t len; c.ok() && (len = c.Long()) != 0;) c.SkipLongs(len);
    c.Long();  // the size of the hunk table
    const uint32_t first = c.Long(), last = c.Long();
    if (!c.ok() || last < first || last - first >= kMaxHunks) return 0;
    const uint32_t hunks = last - first + 1;
    for (uint32_t i = 0; i < hunks && c.ok(); ++i)
        if ((c.Long() & kMemoryFlags) == kMemoryFlags) c.Long();
    for (uint32_t i = 0; i < hunks && c.ok(); ++i) SkipHunk(c);
    return c.ok() ? c.at() : 0;
}

}  // namespace cleavix::lha

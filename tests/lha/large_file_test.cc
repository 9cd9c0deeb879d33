// An entry past 4 GiB: sizes travel in extended header 0x42 and the data
// streams through in bounded memory. The input is generated, not stored,
// and the archive is only a few megabytes.
#include <gtest/gtest.h>

#include <cstring>

#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

constexpr uint64_t kSize = (uint64_t{1} << 32) + 12345;

// Zeros with a counter stamped in every 64 KiB, so that a misplaced block
// would change the CRC.
class GeneratedInput : public InputStream {
  public:
    int64_t Read(void* buffer, size_t size) override {
        size_t n = static_cast<size_t>(std::min<uint64_t>(size, kSize - pos_));
        auto* p = static_cast<uint8_t*>(buffer);
        std::memset(p, 0, n);
        for (size_t i = 0; i < n; ++i)
            if (((pos_ + i) & 0xFFFF) == 0) p[i] = static_cast<uint8_t>((pos_ + i) >> 16);
        crc_ = Crc16(crc_, p, n);
        pos_ += n;
        return static_cast<int64_t>(n);
    }
    int Rewind() override { return 1; }
    int64_t SizeHint() const override { return static_cast<int64_t>(kSize); }
    uint16_t crc() const { return crc_; }

  private:
    uint64_t pos_ = 0;
    uint16_t crc_ = 0;
};

class CountingOutput : public OutputStream {
  public:
    int Write(const void* data, size_t size) override {
        crc_ = Crc16(crc_, data, size);
        count_ += size;
        return 0;
    }
    uint64_t count_ = 0;
    uint16_t crc_ = 0;
};

TEST(LargeFileSlow, EntryPastFourGiB) {
    MemoryOutput out;
    ArchiveWriter writer(out);
    GeneratedInput in;
    ASSERT_EQ(writer.AddFile("big.bin", 0, in), Status::kOk);
    ASSERT_EQ(writer.Finish(), Status::kOk);
    EXPECT_LT(out.bytes().size(), size_t{64} << 20);

    MemoryInput archive(out.bytes().data(), out.bytes().size());
    ArchiveReader reader(archive);
    EntryInfo info;
    ASSERT_EQ(reader.NextEntry(&info), Status::kOk);
    EXPECT_EQ(info.originalSize, kSize);
    EXPECT_EQ(info.crc, in.crc());
    CountingOutput sink;
    ASSERT_EQ(reader.Extract(sink), Status::kOk);
    EXPECT_EQ(sink.count_, kSize);
    EXPECT_EQ(sink.crc_, in.crc());
    EXPECT_EQ(reader.NextEntry(&info), Status::kEnd);
}

}  // namespace
}  // namespace cleavix::lha

// The look into a set's PAR 2.0 files before par2 gets them: the names
// their File Description packets give, and a refusal of anything that is
// not whole, intact packets of one set.

#include "engine/par2_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/md5.h"
#include "platform/posix_file_system.h"
#include "tests/engine/par2_test_writer.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

const std::string kFileDesc("PAR 2.0\0FileDesc", 16);
const std::string kMain("PAR 2.0\0Main\0\0\0\0", 16);
const std::string kRecvSlic("PAR 2.0\0RecvSlic", 16);

std::string Le32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// A Main packet of this body, under the set ID the body makes.
std::string MainPacket(const std::string& body, std::string* setId) {
    const Md5Digest id = Md5Of(body.data(), body.size());
    *setId = std::string(id.begin(), id.end());
    return Par2TestPacket(*setId, kMain, body);
}

std::string Le64(std::uint64_t value);

Par2TestSet TwoFiles() {
    return Par2TestSet(8, {{"data1", "12345678"}, {"lnk/evil.txt", "abc"}});
}

std::string Le64(std::uint64_t value) {
    std::string out;
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

class Par2ReaderTest : public ::testing::Test {
  public:
    TempFolder dir;
    PosixFileSystem files;

    Par2Description Read(const std::string& bytes) {
        WriteBytes(dir / "x.par2", bytes);
        return ReadPar2Description(files, dir / "x.par2");
    }
};

TEST_F(Par2ReaderTest, NamesOfAnIndexAndAVolume) {
    const Par2TestSet set = TwoFiles();
    for (const std::string& bytes : {set.Index(), set.Volume()}) {
        const Par2Description d = Read(bytes);
        ASSERT_TRUE(d.valid);
        EXPECT_EQ(d.names, (Names{"data1", "lnk/evil.txt"}));
        EXPECT_EQ(std::string(d.setId.begin(), d.setId.end()), set.setId());
    }
    // A name repeated by a second copy of its packet counts once.
    const Par2Description twice = Read(set.Index() + set.Index());
    ASSERT_TRUE(twice.valid);
    EXPECT_EQ(twice.names.size(), 2u);
}

// What a rebuild takes from a volume: the slice size and IDs of the Main
// packet, each file as described, and where each slice's data start.
TEST_F(Par2ReaderTest, TheSliceSizeFilesAndSlicesOfAVolume) {
    const Par2TestSet set = TwoFiles();
    const std::string bytes = set.Volume(2);
    const Par2Description d = Read(bytes);
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.sliceSize, 8u);
    ASSERT_EQ(d.fileIds.size(), 2u);
    ASSERT_EQ(d.files.size(), 2u);
    EXPECT_EQ(d.files[0].name, "data1");
    EXPECT_EQ(d.files[0].length, 8u);
    EXPECT_EQ(d.files[1].length, 3u);
    EXPECT_TRUE(d.files[0].id == d.fileIds[0] || d.files[0].id == d.fileIds[1]);
    ASSERT_EQ(d.slices.size(), 2u);
    for (std::uint32_t e = 0; e < 2; ++e) {
        EXPECT_EQ(d.slices[e].exponent, e);
        // The data follow the exponent, to the end of the packet.
        const auto at = static_cast<std::size_t>(d.slices[e].dataOffset);
        EXPECT_EQ(bytes.substr(at - 4, 4), Le32(e));
        EXPECT_EQ(bytes.substr(at - 64 - 4 + 48, 16), kRecvSlic);
    }
}

// Counts and sizes that would have a reader allocate or read past what
// the file holds are refused from the header and the fixed fields alone.
TEST_F(Par2ReaderTest, CountsAndSizesOutOfBoundsAreRefused) {
    std::string id;
    const auto alone = [&](const std::string& body) { return MainPacket(body, &id); };
    std::string ids;
    for (int i = 0; i < 2; ++i) ids += std::string(16, static_cast<char>('a' + i));
    struct Row {
        const char* what;
        std::string bytes;
    };
    std::string sliceId;
    const std::string main = MainPacket(Le64(8) + Le32(2) + ids, &sliceId);
    const Row rows[] = {
        {"a count of 2^32 - 1 with no IDs", alone(Le64(8) + Le32(0xffffffffu))},
        {"a count past the field's constants",
         alone(Le64(8) + Le32(kPar2MostFiles + 1) + std::string(16 * (kPar2MostFiles + 1), 'i'))},
        {"a count the IDs deny", alone(Le64(8) + Le32(3) + ids)},
        {"a slice size of 0", alone(Le64(0) + Le32(2) + ids)},
        {"a slice size not a multiple of 4", alone(Le64(6) + Le32(2) + ids)},
        {"a set ID that is not the Main body's",
         Par2TestPacket(std::string(16, 'x'), kMain, Le64(8) + Le32(2) + ids)},
        {"a recovery slice shorter than the slice size",
         main + Par2TestPacket(sliceId, kRecvSlic, Le32(0) + std::string(4, 's'))},
        {"a recovery slice longer than the slice size",
         main + Par2TestPacket(sliceId, kRecvSlic, Le32(0) + std::string(12, 's'))},
        {"a recovery slice without a Main packet",
         Par2TestPacket(sliceId, kRecvSlic, Le32(0) + std::string(8, 's'))},
        {"a recovery slice of no data", main + Par2TestPacket(sliceId, kRecvSlic, Le32(0))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(Read(r.bytes).valid);
    }
    // The same Main with a slice of its size is read.
    const Par2Description good =
        Read(main + Par2TestPacket(sliceId, kRecvSlic, Le32(0) + std::string(8, 's')));
    ASSERT_TRUE(good.valid);
    EXPECT_EQ(good.slices.size(), 1u);
}

// Each row spoils a good file in one way; par2 would skip or misread what
// we cannot vouch for, so every one is refused, and none crashes.
TEST_F(Par2ReaderTest, AnythingButWholeIntactPacketsOfOneSetIsRefused) {
    const Par2TestSet set = TwoFiles();
    const std::string good = set.Volume();
    const std::string other = Par2TestSet(8, {{"data1", "87654321"}}).Index();
    const std::string id = set.setId();
    // A File Description's fixed fields: file ID, two MD5s, the length.
    const std::string fixed(56, '\x11');
    struct Row {
        const char* what;
        std::string bytes;
    };
    const auto changed = [&](std::size_t at, char to) {
        std::string bytes = good;
        bytes[at] = to;
        return bytes;
    };
    const auto withLength = [&](std::uint64_t length) {
        std::string bytes = good;
        bytes.replace(8, 8, Le64(length));
        return bytes;
    };
    const Row rows[] = {
        {"empty", ""},
        {"cut inside a header", good.substr(0, 40)},
        {"cut inside the last packet", good.substr(0, good.size() - 5)},
        {"garbage after the packets", good + "tail"},
        {"garbage between packets", set.Index() + "PAD!" + set.Index()},
        {"a byte of the main packet changed", changed(70, 'X')},
        {"a byte of the recovery data changed", changed(good.size() - 1, '\x7f')},
        {"the magic spoilt", changed(3, '3')},
        {"a length below the header", withLength(32)},
        {"a length not a multiple of 4", withLength(66)},
        {"a length past the end", withLength(good.size() + 64)},
        {"a length of 2^64 - 4", withLength(~std::uint64_t{3})},
        {"another set's packets beside", good + other},
        {"an unknown packet type", good + Par2TestPacket(id, std::string("PAR 2.0\0UniFileN", 16),
                                                         std::string(16, '\0') + "x")},
        {"a name hiding more after its zeros",
         Par2TestPacket(id, kFileDesc, fixed + std::string("data1\0\0\0evil", 12))},
        {"an empty name", Par2TestPacket(id, kFileDesc, fixed + std::string(4, '\0'))},
        {"a description without a name", Par2TestPacket(id, kFileDesc, fixed)},
        {"a name longer than any path",
         Par2TestPacket(id, kFileDesc, fixed + std::string(5000, 'a'))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(Read(r.bytes).valid);
    }
    EXPECT_FALSE(ReadPar2Description(files, dir / "missing.par2").valid);
}

}  // namespace
}  // namespace cleavix

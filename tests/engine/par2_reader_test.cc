// The look into a set's PAR 2.0 files before par2 gets them: the names
// their File Description packets give, and a refusal of anything that is
// not whole, intact packets of one set.

#include "engine/par2_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/posix_file_system.h"
#include "tests/engine/par2_test_writer.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

const std::string kFileDesc("PAR 2.0\0FileDesc", 16);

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

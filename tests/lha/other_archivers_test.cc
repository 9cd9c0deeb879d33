// Archives as other systems' archivers write them, built from the format's
// description: each comes out whole through our reader, with the bytes and
// paths lhasa extracts from the same archive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "header_builder.h"
#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

using test::Bytes;
using test::RawEntry;

struct Expected {
    std::string path;  // beneath the destination
    Bytes data;
};

// Extracts `archive` with its folders through ours and, when it is
// installed, `forLhasa` (the same archive unless given) through lhasa; each
// must give exactly the expected files.
void ExpectExtractedAsLhasaDoes(const Bytes& archive, const std::vector<Expected>& files,
                                const Bytes* forLhasa = nullptr) {
    test::TempDir dir;
    const std::string file = dir.path() + "archive.lzh", lhasaFile = dir.path() + "lhasa.lzh";
    test::WriteWholeFile(file, archive);
    test::WriteWholeFile(lhasaFile, forLhasa != nullptr ? *forLhasa : archive);
    const std::string ours = dir.path() + "ours/", theirs = dir.path() + "lhasa/";
    ASSERT_EQ(mkdir(ours.c_str(), 0700), 0);
    Counts counts;
    std::string report;
    EXPECT_TRUE(test::Told(ExtractArchiveWithFolders(file, ours, &counts), &report)) << report;
    EXPECT_EQ(counts.done, files.size()) << report;
    std::vector<std::string> folders = {ours};
    if (test::HaveTool("lhasa")) {
        ASSERT_EQ(test::Run("mkdir '" + theirs + "' && lhasa xqfw='" + theirs + "' '" + lhasaFile +
                            "' >/dev/null 2>&1"),
                  0);
        folders.push_back(theirs);
    }
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        for (const Expected& f : files)
            EXPECT_TRUE(test::ReadWholeFile(folder + f.path) == f.data) << f.path;
        EXPECT_EQ(test::Run("test $(find '" + folder +
                            "' -type f | wc -l) = " + std::to_string(files.size())),
                  0);
    }
}

RawEntry Stored(int level, const std::string& name, uint32_t seed, uint8_t os = 'U') {
    RawEntry e;
    e.level = level;
    e.name = name;
    e.os = os;
    e.data = test::TextBytes(300, seed);
    if (level < 2) e.time = 0x5A210000;
    return e;
}

// One item of an LArc stream: a literal byte, or `length` bytes copied from
// ring position `from`.
struct LarcItem {
    int literal;  // -1 for a match
    uint32_t from = 0, length = 0;
};

// -lzs-: a 1 bit and the literal, or a 0 bit, an 11-bit position and the
// length less 2 in 4 bits, most significant bit first.
Bytes LzsStream(const std::vector<LarcItem>& items) {
    Bytes out;
    uint32_t acc = 0, bits = 0;
    auto put = [&](uint32_t v, uint32_t n) {
        acc = acc << n | v;
        for (bits += n; bits >= 8; bits -= 8)
            out.push_back(static_cast<uint8_t>(acc >> (bits - 8)));
    };
    for (const LarcItem& i : items) {
        if (i.literal >= 0) {
            put(1, 1);
            put(static_cast<uint32_t>(i.literal), 8);
        } else {
            put(0, 1);
            put(i.from, 11);
            put(i.length - 2, 4);
        }
    }
    if (bits > 0) put(0, 8 - bits);
    return out;
}

// -lz5-: a flag byte for each eight items, lowest bit first, 1 for a
// literal; a match is the position's low byte, then its high four bits
// above the length less 3.
Bytes Lz5Stream(const std::vector<LarcItem>& items) {
    Bytes out;
    for (size_t group = 0; group < items.size(); group += 8) {
        const size_t flagsAt = out.size();
        out.push_back(0);
        for (size_t k = 0; k < 8 && group + k < items.size(); ++k) {
            const LarcItem& i = items[group + k];
            if (i.literal >= 0) {
                out[flagsAt] = static_cast<uint8_t>(out[flagsAt] | 1 << k);
                out.push_back(static_cast<uint8_t>(i.literal));
            } else {
                out.push_back(static_cast<uint8_t>(i.from));
                out.push_back(static_cast<uint8_t>((i.from >> 4 & 0xF0) | (i.length - 3)));
            }
        }
    }
    return out;
}

Bytes Repeat(size_t n, uint8_t byte) {
    return Bytes(n, byte);
}

// Matches that reach into the ring as the decoder starts it. -lz5-: each
// byte value 13 times from position 0, then 0 .. 255, 255 .. 0, 128 zeros
// and spaces; the 18 bytes from the first write position (4078) read as
// zeros. -lzs-: spaces, first written at 2031.
TEST(OtherArchivers, LarcMatchesReadTheRingsInitialContents) {
    Bytes ascending, descending;
    for (int v = 0; v < 10; ++v) ascending.push_back(static_cast<uint8_t>('0' + v));
    for (int v = 0; v < 3; ++v) descending.push_back(static_cast<uint8_t>(0xFF - v));
    const struct {
        const char* method;
        std::vector<LarcItem> items;
        std::vector<Bytes> pieces;  // what each item gives
    } cases[] = {
        {"-lz5-",
         {{-1, 4078, 18},
          {-1, 0, 13},
          {-1, 13 * 'A', 13},
          {-1, 13 * 256 + '0', 10},
          {-1, 13 * 256 + 256, 3},
          {-1, 13 * 256 + 512, 5},
          {-1, 13 * 256 + 512 + 128, 4},
          {'x'}},
         {Repeat(18, 0),
          Repeat(13, 0),
          Repeat(13, 'A'),
          ascending,
          descending,
          Repeat(5, 0),
          Repeat(4, ' '),
          {'x'}}},
        {"-lzs-",
         {{'A'}, {'B'}, {-1, 2031, 4}, {-1, 100, 5}, {-1, 2047, 2}},
         {{'A'}, {'B'}, {'A', 'B', 'A', 'B'}, Repeat(5, ' '), Repeat(2, ' ')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        RawEntry e = Stored(1, "ring.bin", 1);
        e.method = c.method;
        e.data = std::string(c.method) == "-lz5-" ? Lz5Stream(c.items) : LzsStream(c.items);
        e.decoded.clear();
        for (const Bytes& piece : c.pieces)
            e.decoded.insert(e.decoded.end(), piece.begin(), piece.end());
        ExpectExtractedAsLhasaDoes(test::BuildArchive({e}), {{"ring.bin", e.decoded}});
    }
}

// Old DOS archivers kept the root of the path they were given at level 0.
TEST(OtherArchivers, LevelZeroPathsFromTheRootLandBeneathTheDestination) {
    const RawEntry backslash = Stored(0, "\\top\\first.txt", 1),
                   slash = Stored(0, "/second.txt", 2);
    ExpectExtractedAsLhasaDoes(test::BuildArchive({backslash, slash}),
                               {{"top/first.txt", backslash.data}, {"second.txt", slash.data}});
}

// The OS-9/68K port stores a level-2 header's length two bytes short; its
// data starts where the header really ends.
TEST(OtherArchivers, Os968kLevelTwoHeadersAreRead) {
    RawEntry withCrc = Stored(2, "first.txt", 1, 'K');
    withCrc.lengthShortBy = 2;
    withCrc.exts = {{0xCC, Bytes{0x00, 0x05, 0x1B, 0x00, 0x00, 0x00}}};
    RawEntry withoutCrc = Stored(2, "second.txt", 2, 'K');
    withoutCrc.lengthShortBy = 2;
    withoutCrc.headerCrc = false;
    withoutCrc.folder = "sub\xff";
    const RawEntry os9 = Stored(2, "third.txt", 3, '9');  // OS-9 itself stores the whole length
    ExpectExtractedAsLhasaDoes(test::BuildArchive({withCrc, withoutCrc, os9}),
                               {{"first.txt", withCrc.data},
                                {"sub/second.txt", withoutCrc.data},
                                {"third.txt", os9.data}});
}

// An Amiga self-extracting archive: the stub carries a small archive in its
// code and unpacks the one behind its hunks. lhasa takes the first header it
// finds in a program, the stub's here, so it is given that archive alone.
TEST(OtherArchivers, AmigaSelfExtractingArchiveGivesTheArchiveBehindItsProgram) {
    Bytes code(400, 0x4E);
    const Bytes own = test::BuildArchive({Stored(1, "readme.txt", 1, 'A')});
    code.insert(code.begin() + 64, own.begin(), own.end());
    RawEntry inFolder = Stored(2, "second.txt", 3, 'A');
    inFolder.folder = "docs\xff";
    const RawEntry first = Stored(1, "first.txt", 2, 'A');
    const Bytes archive = test::BuildArchive({first, inFolder});
    Bytes sfx = test::AmigaProgram(code, Bytes(64, 0x71));
    sfx.insert(sfx.end(), archive.begin(), archive.end());
    ExpectExtractedAsLhasaDoes(sfx, {{"first.txt", first.data}, {"docs/second.txt", inFolder.data}},
                               &archive);
}

}  // namespace
}  // namespace cleavix::lha

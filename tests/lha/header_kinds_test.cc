// Headers of the kinds other archivers write, built byte by byte: what the
// reader lists for each, and what extraction makes of them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "header_builder.h"
#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

using test::Bytes;
using test::RawEntry;

constexpr uint32_t kDosStamp = 0x5A210000;  // 2025-01-01 00:00 local time

RawEntry Entry(int level, const std::string& name, uint8_t os = 'U') {
    RawEntry e;
    e.level = level;
    e.name = name;
    e.os = os;
    e.data = test::TextBytes(300, static_cast<uint32_t>(name.size()));
    if (level < 2) e.time = kDosStamp;
    return e;
}

struct Listed {
    std::string path;  // folder + name as listed
    std::string comment;
    bool absolute;
};

TEST(HeaderKinds, ListingOfEachKind) {
    RawEntry level3 = Entry(3, "file.txt");
    level3.folder =
        "deep\xff"
        "er\xff";
    RawEntry noCrc = Entry(2, "os9file", '9');
    noCrc.headerCrc = false;
    RawEntry commentExt = Entry(2, "noted.txt");
    commentExt.exts.push_back({0x3F, test::TextOf("a note")});
    RawEntry rootFolder = Entry(2, "file.txt", 'M');
    rootFolder.folder =
        "\xff"
        "dir\xff";
    RawEntry rootDrive = Entry(2, "file.txt", 'M');
    rootDrive.folder =
        "\xff"
        "C:\xff";
    RawEntry unixArea = Entry(0, "README");
    unixArea.unixArea = true;
    unixArea.time = 1700000000;
    const struct {
        const char* what;
        RawEntry entry;
        Listed expect;
    } cases[] = {
        {"level 3 with a folder", level3, {"deep/er/file.txt", "", false}},
        {"level 2 without a header CRC (OS-9)", noCrc, {"os9file", "", false}},
        {"level 0 capitals from DOS", Entry(0, "DIR\\HELLO.TXT"), {"dir/hello.txt", "", false}},
        {"level 1 capitals from OS/2", Entry(1, "HELLO.TXT", '2'), {"hello.txt", "", false}},
        {"level 2 capitals from Atari", Entry(2, "HELLO.TXT", 'a'), {"hello.txt", "", false}},
        {"level 0 from LHa for UNIX keeps its case", unixArea, {"README", "", false}},
        {"Windows NT keeps capitals", Entry(2, "README.TXT", 'W'), {"README.TXT", "", false}},
        {"mixed case stays", Entry(2, "ReadMe.TXT", 'M'), {"ReadMe.TXT", "", false}},
        // 0x83 0x41 is one Shift-JIS character whose second byte is 'A'.
        {"Shift-JIS pairs keep their bytes",
         Entry(2,
               "\x83\x41"
               "BC.TXT",
               'M'),
         {"\x83\x41"
          "bc.txt",
          "", false}},
        {"Amiga name with a comment",
         Entry(1, std::string("pic.iff\0my picture", 18), 'A'),
         {"pic.iff", "my picture", false}},
        {"comment in ext 0x3F", commentExt, {"noted.txt", "a note", false}},
        {"Windows root in the name", Entry(2, "\\dir\\file.txt", 'M'), {"dir/file.txt", "", false}},
        {"Windows root in the folder", rootFolder, {"dir/file.txt", "", false}},
        {"drive in the name", Entry(2, "C:\\file.txt", 'M'), {"C:/file.txt", "", true}},
        {"drive after a root", Entry(2, "\\C:\\file.txt", 'M'), {"C:/file.txt", "", true}},
        {"drive after a root folder", rootDrive, {"C:/file.txt", "", true}},
        {"level 0 root", Entry(0, "\\tmp\\file.txt"), {"tmp/file.txt", "", false}},
        {"level 0 Unix root", Entry(0, "/tmp/file.txt"), {"tmp/file.txt", "", false}},
        {"level 0 drive after a root", Entry(0, "\\C:\\file.txt"), {"C:/file.txt", "", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<test::Entry> back;
        std::vector<EntryInfo> infos;
        ASSERT_EQ(test::ReadArchive(test::BuildArchive({c.entry}), &back, &infos), Status::kOk);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].folder + infos[0].name, c.expect.path);
        EXPECT_EQ(infos[0].comment, c.expect.comment);
        EXPECT_EQ(infos[0].absolute, c.expect.absolute);
        EXPECT_EQ(infos[0].level, c.entry.level);
        EXPECT_EQ(infos[0].osId, c.entry.level == 0 ? 0 : c.entry.os);
        EXPECT_TRUE(back[0].data == c.entry.data);
    }
}

// A name or comment from the archive reaches the terminal through the
// listing: controls are shown escaped, readable text stays as it is.
TEST(HeaderKinds, ListingEscapesControlsInNamesAndComments) {
    const struct {
        const char* what;
        std::string stored;
        std::string shown;
    } cases[] = {
        {"escape sequence", "\x1b]0;owned\x07x.txt", "\\x1b]0;owned\\x07x.txt"},
        {"line break and DEL", "a\nb\x7f", "a\\x0ab\\x7f"},
        {"C1 control in UTF-8",
         "\xc2\x9b"
         "31mred",
         "\\xc2\\x9b31mred"},
        {"UTF-8 text", "日本語 ü.txt", "日本語 ü.txt"},
        // 0x83 0x41 and 0x93 0xfa are Shift-JIS pairs, 0xb1 a half-width katakana.
        {"Shift-JIS text", "\x83\x41\x93\xfa\xb1.txt", "\x83\x41\x93\xfa\xb1.txt"},
        {"stray bytes beside Shift-JIS", "\x83\x41\x1b[2J\x80", "\x83\x41\\x1b[2J\\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        RawEntry named = Entry(2, c.stored);
        RawEntry commented = Entry(2, "plain.txt");
        commented.exts.push_back({0x3F, test::TextOf(c.stored)});
        test::WriteWholeFile(dir.path() + "a.lzh", test::BuildArchive({named, commented}));
        std::string listing;
        const Outcome listed = ListAll(dir.path() + "a.lzh", false, &listing);
        ASSERT_TRUE(listed.ok()) << listed.report();
        EXPECT_NE(listing.find(" " + c.shown + "\n"), std::string::npos) << listing;
        EXPECT_NE(listing.find("    : " + c.shown + "\n"), std::string::npos) << listing;
        if (c.shown != c.stored) {
            EXPECT_EQ(listing.find(c.stored), std::string::npos) << listing;
        }
    }
    // The tool's own listing goes the same way.
    test::TempDir dir;
    test::WriteWholeFile(dir.path() + "a.lzh",
                         test::BuildArchive({Entry(2, "\x1b[2Jwiped\x1b[0m")}));
    EXPECT_EQ(test::Run(std::string(LHA_TOOL) + " l '" + dir.path() + "a.lzh' | grep -qF '" +
                        "\\x1b[2Jwiped\\x1b[0m'"),
              0);
}

TEST(HeaderKinds, OwnerPermissionsAndSystemAreListed) {
    RawEntry e = Entry(2, "owned");
    e.exts = {{0x50, test::Le16Bytes(0100755)},
              {0x51, Bytes{0x39, 0x30, 0xD2, 0x04}},  // gid 12345, uid 1234
              {0x52, test::TextOf("staff")},
              {0x53, test::TextOf("alice")}};
    RawEntry level3 = Entry(3, "attrs");
    Bytes attributes = test::Le32Bytes(0100600);
    for (uint32_t v : {7u, 8u, 0u, 0u}) {
        Bytes b = test::Le32Bytes(v);
        attributes.insert(attributes.end(), b.begin(), b.end());
    }
    level3.exts = {{0xFF, attributes}};
    std::vector<test::Entry> back;
    std::vector<EntryInfo> infos;
    ASSERT_EQ(test::ReadArchive(test::BuildArchive({e, level3}), &back, &infos), Status::kOk);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_TRUE(infos[0].hasUnixMode && infos[0].hasOwnerIds);
    EXPECT_EQ(infos[0].unixMode, 0100755u);
    EXPECT_EQ(infos[0].uid, 1234u);
    EXPECT_EQ(infos[0].gid, 12345u);
    EXPECT_EQ(infos[0].userName, "alice");
    EXPECT_EQ(infos[0].groupName, "staff");
    EXPECT_EQ(infos[1].unixMode, 0100600u);
    EXPECT_EQ(infos[1].gid, 7u);
    EXPECT_EQ(infos[1].uid, 8u);
    EXPECT_STREQ(OsName('U'), "Unix");
    EXPECT_STREQ(OsName('m'), "Macintosh");
    EXPECT_STREQ(OsName(0), "generic");
}

TEST(HeaderKinds, AHeaderCrcThatIsPresentMustHold) {
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        Bytes archive = test::BuildArchive({Entry(level, "a.txt")});
        archive[15] ^= 1;  // the time, under the header CRC
        std::vector<test::Entry> back;
        EXPECT_EQ(test::ReadArchive(archive, &back), Status::kBadHeader);
    }
}

// A level-3 header whose lengths do not hold is refused, never read past.
TEST(HeaderKinds, BrokenLevel3LengthsAreRefused) {
    const Bytes good = test::BuildArchive({Entry(3, "a.txt")});
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"size-field width other than 4", 0, 2},
        {"total length below the base header", 24, 8},
        {"first extended header past the total", 28, 0xF0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        bad[c.offset] = c.value;
        std::vector<test::Entry> back;
        EXPECT_EQ(test::ReadArchive(bad, &back), Status::kBadHeader);
    }
}

}  // namespace
}  // namespace cleavix::lha

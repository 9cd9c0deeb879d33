// Extraction of archives from other systems and archivers: entries of an
// unknown method or header passed over, archives behind a self-extracting
// program, MacBinary data forks, stored permissions, owners and folders.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "header_builder.h"
#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

using test::Bytes;
using test::RawEntry;

RawEntry Stored(int level, const std::string& name, uint32_t seed, uint8_t os = 'U') {
    RawEntry e;
    e.level = level;
    e.name = name;
    e.os = os;
    e.data = test::TextBytes(400, seed);
    if (level < 2) e.time = 0x5A210000;
    return e;
}

struct Extracted {
    bool ok;
    Counts counts;
    std::string report;
};

Extracted ExtractBytes(const Bytes& archive, const std::string& dir, ExtractOptions options = {}) {
    test::WriteWholeFile(dir + "archive.lzh", archive);
    std::string out = dir + "out/";
    EXPECT_EQ(mkdir(out.c_str(), 0700), 0);
    Extracted x;
    x.ok = test::Told(ExtractArchive(dir + "archive.lzh", out, options, &x.counts), &x.report);
    return x;
}

TEST(ForeignExtract, UnreadableEntriesArePassedOverAndNamed) {
    RawEntry unknownMethod = Stored(1, "odd.bin", 2);
    unknownMethod.method = "-lhz-";
    Bytes level4 = test::BuildEntry(Stored(2, "future.txt", 3));
    level4[20] = 4;
    const RawEntry first = Stored(2, "first.txt", 1), second = Stored(0, "second.txt", 4),
                   third = Stored(3, "third.txt", 5);
    Bytes archive = test::BuildEntry(first);
    const size_t level4At = archive.size() + test::BuildEntry(unknownMethod).size();
    for (const Bytes& b : {test::BuildEntry(unknownMethod), level4, test::BuildEntry(second),
                           test::BuildEntry(third), Bytes{0}})
        archive.insert(archive.end(), b.begin(), b.end());

    test::TempDir dir;
    Extracted x = ExtractBytes(archive, dir.path());
    EXPECT_FALSE(x.ok);
    EXPECT_EQ(x.counts.done, 3u) << x.report;
    EXPECT_EQ(x.counts.failed, 2u);
    EXPECT_EQ(x.counts.unsupported, 2u);
    EXPECT_NE(x.report.find("odd.bin: method -lhz- not supported"), std::string::npos) << x.report;
    EXPECT_NE(x.report.find("entry at offset " + std::to_string(level4At) +
                            ": header level 4 not supported"),
              std::string::npos)
        << x.report;
    for (const RawEntry* e : {&first, &second, &third})
        EXPECT_TRUE(test::ReadWholeFile(dir.path() + "out/" + e->name) == e->data) << e->name;
    EXPECT_EQ(test::Run("exit $(ls -A '" + dir.path() + "out' | wc -l)"), 3);  // nothing else

    // Our own archives are read strictly: an unknown header ends the walk.
    test::TempDir strictDir;
    ExtractOptions strict;
    strict.strict = true;
    Extracted s = ExtractBytes(archive, strictDir.path(), strict);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.counts.done, 1u);
    EXPECT_FALSE(test::FileExists(strictDir.path() + "out/second.txt"));
}

TEST(ForeignExtract, ArchiveBehindAProgramIsFoundWithinTheFirst64KiB) {
    const Bytes archive = test::BuildArchive({Stored(1, "a.txt", 1), Stored(2, "b.txt", 2)});
    auto behind = [&](Bytes program) {
        program.insert(program.end(), archive.begin(), archive.end());
        return program;
    };
    Bytes exe(5000, 0x90);
    exe[0] = 'M';
    exe[1] = 'Z';
    // A method ID inside the program whose header does not hold is passed by.
    std::memcpy(exe.data() + 1000 + 2, "-lh5-", 5);
    Bytes amiga = {0x00, 0x00, 0x03, 0xF3};
    amiga.resize(700, 0x4E);
    // The stub's own small archive lies inside its code; the program reads
    // the one behind its hunks.
    Bytes stubCode(300, 0x4E);
    const Bytes stubArchive = test::BuildArchive({Stored(1, "stub.txt", 3, 'A')});
    stubCode.insert(stubCode.begin() + 40, stubArchive.begin(), stubArchive.end());
    const Bytes sfx = test::AmigaProgram(stubCode, Bytes(100, 0x71));
    Bytes damagedFirst = archive;
    damagedFirst[1] ^= 0xFF;  // the level-1 checksum
    const struct {
        const char* what;
        Bytes bytes;
        Status expect;
        uint64_t start;
    } cases[] = {
        {"MS-DOS program", behind(exe), Status::kOk, 5000},
        {"Amiga program starting with a 0 byte", behind(amiga), Status::kOk, 700},
        {"Amiga program carrying an archive of its own", behind(sfx), Status::kOk, sfx.size()},
        {"program of 64 KiB and more", behind(Bytes(64 * 1024, 0x90)), Status::kBadHeader, 0},
        {"damaged first header is not passed by", damagedFirst, Status::kBadHeader, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryInput in(c.bytes.data(), c.bytes.size());
        ArchiveReader reader(in);
        EntryInfo info;
        Status st;
        int whole = 0;
        while ((st = reader.NextEntry(&info)) == Status::kOk) {
            MemoryOutput out;
            EXPECT_EQ(reader.Extract(out), Status::kOk);
            ++whole;
        }
        EXPECT_EQ(st == Status::kEnd ? Status::kOk : st, c.expect);
        EXPECT_EQ(whole, c.expect == Status::kOk ? 2 : 0);
        EXPECT_EQ(reader.StartOffset(), c.start);
        EXPECT_EQ(reader.SawEndMarker(), c.expect == Status::kOk);
    }
}

// gcc 12 at -O3 believes the 128-byte header cannot grow when the data fork
// is appended to it (known false alarms of its bounds checks).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
// A MacBinary II stream: header, data fork and resource fork, each padded
// to 128 bytes.
Bytes MacBinary(const Bytes& dataFork, size_t resourceSize, bool validCrc) {
    Bytes b(128, 0);
    b[1] = 5;
    std::memcpy(b.data() + 2, "hello", 5);
    std::memcpy(b.data() + 65, "TEXTttxt", 8);
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    be32(83, static_cast<uint32_t>(dataFork.size()));
    be32(87, static_cast<uint32_t>(resourceSize));
    b[122] = b[123] = 129;
    uint16_t crc = 0;
    for (int i = 0; i < 124; ++i) {
        crc = static_cast<uint16_t>(crc ^ b[i] << 8);
        for (int k = 0; k < 8; ++k)
            crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    if (!validCrc) crc ^= 1;
    b[124] = static_cast<uint8_t>(crc >> 8);
    b[125] = static_cast<uint8_t>(crc);
    b.insert(b.end(), dataFork.begin(), dataFork.end());
    b.resize(128 + (dataFork.size() + 127) / 128 * 128, 0);
    b.resize(b.size() + (resourceSize + 127) / 128 * 128, 0xAA);
    return b;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(ForeignExtract, MacBinaryEntriesOfTheMacintoshGiveTheirDataFork) {
    const Bytes fork = test::TextBytes(3000, 9);
    const Bytes wrapped = MacBinary(fork, 200, true);
    const struct {
        const char* what;
        uint8_t os;
        Bytes stored;
        Bytes extracted;
    } cases[] = {
        {"MacBinary from a Macintosh", 'm', wrapped, fork},
        {"MacBinary from Unix stays whole", 'U', wrapped, wrapped},
        {"header CRC broken: not MacBinary", 'm', MacBinary(fork, 200, false),
         MacBinary(fork, 200, false)},
        {"plain text from a Macintosh", 'm', fork, fork},
        {"shorter than a MacBinary header", 'm', Bytes(40, 'x'), Bytes(40, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawEntry e = Stored(2, "file", 1, c.os);
        e.data = c.stored;
        std::vector<test::Entry> back;
        std::vector<EntryInfo> infos;
        ASSERT_EQ(test::ReadArchive(test::BuildArchive({e}), &back, &infos), Status::kOk);
        EXPECT_EQ(infos[0].originalSize, c.stored.size());
        EXPECT_TRUE(back[0].data == c.extracted);
    }
}

class UmaskScope {
  public:
    explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
    ~UmaskScope() { umask(old_); }

  private:
    mode_t old_;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(ForeignExtract, TimesAndPermissionsAreRestoredWithoutSpecialBits) {
    UmaskScope mask(022);
    RawEntry folder;
    folder.method = "-lhd-";
    folder.folder = "ro\xff";
    folder.exts = {{0x50, test::Le16Bytes(040555)}};
    folder.time = 1600000000;
    RawEntry setuid = Stored(2, "tool", 1);
    setuid.folder = "ro\xff";
    setuid.exts = {{0x50, test::Le16Bytes(0104777)}};  // set-user-ID, world-writable
    RawEntry secret = Stored(2, "secret", 2);
    secret.exts = {{0x50, test::Le16Bytes(0100600)}};
    RawEntry plain = Stored(2, "plain", 3);
    test::TempDir dir;
    ExtractOptions options;
    options.withFolders = true;
    Extracted x =
        ExtractBytes(test::BuildArchive({folder, setuid, secret, plain}), dir.path(), options);
    ASSERT_TRUE(x.ok) << x.report;
    const std::string out = dir.path() + "out/";
    EXPECT_EQ(ModeOf(out + "ro/tool"), 0755u);
    EXPECT_EQ(ModeOf(out + "secret"), 0600u);
    EXPECT_EQ(ModeOf(out + "plain"), 0644u);
    EXPECT_EQ(ModeOf(out + "ro"), 0555u);
    struct stat st {};
    ASSERT_EQ(stat((out + "plain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1700000000);
    ASSERT_EQ(stat((out + "ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1600000000);  // set after its file went in
}

TEST(ForeignExtract, StoredOwnersAreRestoredAsRootWhenTheyExistHere) {
    struct passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and a user 'nobody'";
    RawEntry byName = Stored(2, "by-name", 1);
    byName.exts = {{0x53, test::TextOf("nobody")}};
    RawEntry byNumber = Stored(2, "by-number", 3);
    const uint16_t id = static_cast<uint16_t>(nobody->pw_uid);
    byNumber.exts = {{0x51, Bytes{0, 0, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)}}};
    // A name unknown here decides alone: its number is not taken instead.
    RawEntry unknown = Stored(2, "unknown", 2);
    unknown.exts = {{0x51, byNumber.exts[0].second}, {0x53, test::TextOf("no-such-user-here")}};
    test::TempDir dir;
    Extracted x = ExtractBytes(test::BuildArchive({byName, byNumber, unknown}), dir.path());
    ASSERT_TRUE(x.ok) << x.report;
    struct stat st {};
    ASSERT_EQ(stat((dir.path() + "out/by-name").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    ASSERT_EQ(stat((dir.path() + "out/by-number").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    ASSERT_EQ(stat((dir.path() + "out/unknown").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
}

// A NUL in a stored folder would cut the component short where the system
// reads it: "..\0x" must not become "..".
TEST(ForeignExtract, AFolderHoldingANulIsRefused) {
    RawEntry climbing = Stored(2, "escape.txt", 1);
    climbing.folder = std::string("..\0x\xff", 5);
    RawEntry ok = Stored(2, "ok.txt", 2);
    for (bool withFolders : {true, false}) {
        SCOPED_TRACE(withFolders);
        test::TempDir dir;
        ExtractOptions options;
        options.withFolders = withFolders;
        Extracted x = ExtractBytes(test::BuildArchive({climbing, ok}), dir.path(), options);
        EXPECT_FALSE(x.ok);
        EXPECT_EQ(x.counts.done, 1u) << x.report;
        EXPECT_NE(x.report.find("unusable name refused"), std::string::npos) << x.report;
        EXPECT_FALSE(test::FileExists(dir.path() + "escape.txt"));
        EXPECT_FALSE(test::FileExists(dir.path() + "out/escape.txt"));
    }
}

TEST(ForeignExtract, PathsFromTheRootLandBeneathTheDestination) {
    const RawEntry rooted = Stored(2, "\\top\\file.txt", 1, 'M');
    for (bool withFolders : {true, false}) {
        SCOPED_TRACE(withFolders);
        test::TempDir dir;
        ExtractOptions options;
        options.withFolders = withFolders;
        Extracted x = ExtractBytes(test::BuildArchive({rooted}), dir.path(), options);
        EXPECT_TRUE(x.ok) << x.report;
        const std::string path = dir.path() + (withFolders ? "out/top/file.txt" : "out/file.txt");
        EXPECT_TRUE(test::ReadWholeFile(path) == rooted.data);
    }
    // A drive is still refused.
    test::TempDir dir;
    Extracted x = ExtractBytes(test::BuildArchive({Stored(2, "C:\\x.txt", 1, 'M')}), dir.path());
    EXPECT_FALSE(x.ok);
    EXPECT_NE(x.report.find("absolute path refused"), std::string::npos) << x.report;
}

// "C:evil" names a file on drive C's current folder: a drive, though no
// separator follows it. Refused at every level, in both forms, from Unix
// and from DOS alike; a colon further on is an ordinary byte of a name.
TEST(ForeignExtract, DriveNamesAreRefusedAtEveryLevel) {
    for (int level = 0; level <= 3; ++level) {
        for (uint8_t os : {'U', 'M'}) {
            for (bool withFolders : {false, true}) {
                SCOPED_TRACE(std::to_string(level) + " " + char(os) + " " +
                             std::to_string(withFolders));
                test::TempDir dir;
                ExtractOptions options;
                options.withFolders = withFolders;
                const RawEntry drive = Stored(level, "C:evil", 1, os);
                const RawEntry plain = Stored(level, "notes:1", 2, os);
                Extracted x = ExtractBytes(test::BuildArchive({drive, plain}), dir.path(), options);
                EXPECT_FALSE(x.ok);
                EXPECT_EQ(x.counts.failed, 1u);
                EXPECT_EQ(x.report, "C:evil: absolute path refused\n");
                EXPECT_EQ(test::FileExists(dir.path() + "out/evil"), false);
                EXPECT_EQ(test::FileExists(dir.path() + "out/C:evil"), false);
                EXPECT_TRUE(test::ReadWholeFile(dir.path() + "out/notes:1") == plain.data);
            }
        }
    }
}

}  // namespace
}  // namespace cleavix::lha

namespace cleavix::lha {
namespace {

// Appending stays for whole archives of their own: a self-extracting
// program, or an archive with an entry we cannot read, is left as it is.
TEST(ForeignExtract, AddingNeverAppendsToWhatIsReadOnlyTolerantly) {
    Bytes exe(3000, 0x90);
    exe[0] = 'M';
    exe[1] = 'Z';
    Bytes archive = test::BuildArchive({Stored(2, "a.txt", 1)});
    exe.insert(exe.end(), archive.begin(), archive.end());
    Bytes level4 = test::BuildArchive({Stored(2, "b.txt", 2), Stored(2, "c.txt", 3)});
    level4[20] = 4;
    for (const Bytes& existing : {exe, level4}) {
        test::TempDir dir;
        test::WriteWholeFile(dir.path() + "x.lzh", existing);
        test::WriteWholeFile(dir.path() + "new.txt", test::TextBytes(100, 4));
        Counts counts;
        EXPECT_FALSE(AddFiles(dir.path() + "x.lzh", {dir.path() + "new.txt"}, &counts).ok());
        EXPECT_TRUE(test::ReadWholeFile(dir.path() + "x.lzh") == existing);
    }
}

}  // namespace
}  // namespace cleavix::lha

// Folders added with their trees and extracted back: what goes in, what is
// left out, the byte counts, the times, a peer as the oracle, and folder
// entries made to escape.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "header_builder.h"
#include "lha/archive_files.h"
#include "lha/lha.h"
#include "lha/streams.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

long long Mtime(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : -1;
}

void SetMtime(const std::string& path, long long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A tree of nested folders, an empty one, names with spaces and bytes that
// are no UTF-8, a link and a FIFO inside; times set deepest first.
struct FolderTree {
    test::TempDir dir;
    test::Bytes text = test::TextBytes(200000, 31), binary = test::RandomBytes(5000, 32);
    std::string Path(const std::string& p) const { return dir.path() + p; }
    FolderTree() {
        for (const char* f : {"tree", "tree/sub dir", "tree/sub dir/\xe9\xe9", "tree/empty"})
            EXPECT_EQ(mkdir(Path(f).c_str(), 0755), 0) << f;
        test::WriteWholeFile(Path("tree/a b.txt"), text);
        test::WriteWholeFile(Path("tree/sub dir/\xe9\xe9/日本.bin"), binary);
        EXPECT_EQ(symlink("a b.txt", Path("tree/link").c_str()), 0);
        EXPECT_EQ(mkfifo(Path("tree/fifo").c_str(), 0600), 0);
        SetMtime(Path("tree/a b.txt"), 1500000000);
        SetMtime(Path("tree/sub dir/\xe9\xe9"), 1400000000);
        SetMtime(Path("tree/sub dir"), 1400000100);
        SetMtime(Path("tree/empty"), 1400000200);
        SetMtime(Path("tree"), 1400000300);
    }
    void ExpectExtracted(const std::string& out) const {
        EXPECT_TRUE(test::ReadWholeFile(out + "tree/a b.txt") == text);
        EXPECT_TRUE(test::ReadWholeFile(out + "tree/sub dir/\xe9\xe9/日本.bin") == binary);
        struct stat st {};
        EXPECT_EQ(stat((out + "tree/empty").c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_NE(lstat((out + "tree/link").c_str(), &st), 0);
        EXPECT_NE(lstat((out + "tree/fifo").c_str(), &st), 0);
    }
};

// The sum of the entries' compressed sizes: what an extraction reads.
uint64_t PackedSizes(const std::string& archive) {
    FileInput in(open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    ArchiveReader reader(in);
    EntryInfo e;
    uint64_t total = 0;
    while (reader.NextEntry(&e) == Status::kOk) total += e.compressedSize;
    return total;
}

TEST(FolderTree, GoesInWithItsTreeAndComesBackWithItsTimes) {
    FolderTree t;
    const std::string archive = t.Path("t.lzh");
    std::atomic<std::int64_t> added{0}, extracted{0};
    AddOptions add;
    add.recursive = true;
    add.progress = &added;
    Counts counts;
    std::string report;
    EXPECT_TRUE(test::Told(AddFiles(archive, {t.Path("tree")}, add, &counts), &report)) << report;
    // tree, a b.txt, empty, sub dir, its folder and its file; link and FIFO told.
    EXPECT_EQ(counts.done, 6u);
    EXPECT_EQ(counts.skipped, 2u);
    EXPECT_NE(report.find(t.Path("tree/link") + ": symbolic link, not added\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find(t.Path("tree/fifo") + ": not a regular file, not added\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(added.load(), static_cast<std::int64_t>(t.text.size() + t.binary.size()));

    const std::string out = t.Path("out/");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ExtractOptions x;
    x.withFolders = x.strict = true;
    x.progress = &extracted;
    Counts xcounts;
    EXPECT_TRUE(test::Told(ExtractArchive(archive, out, x, &xcounts), &report)) << report;
    t.ExpectExtracted(out);
    EXPECT_EQ(Mtime(out + "tree/a b.txt"), 1500000000);
    EXPECT_EQ(Mtime(out + "tree/sub dir/\xe9\xe9"), 1400000000);
    EXPECT_EQ(Mtime(out + "tree/sub dir"), 1400000100);
    EXPECT_EQ(Mtime(out + "tree/empty"), 1400000200);
    EXPECT_EQ(Mtime(out + "tree"), 1400000300);
    EXPECT_EQ(static_cast<uint64_t>(extracted.load()), PackedSizes(archive));
}

// lhasa, which writes nothing of its own, reads our folder entries.
TEST(FolderTree, LhasaExtractsTheTree) {
    if (!test::HaveTool("lhasa")) GTEST_SKIP() << "lhasa is not installed";
    FolderTree t;
    ASSERT_EQ(
        test::Run("cd '" + t.dir.path() + "' && '" + LHA_TOOL + "' a t.lzh tree >/dev/null 2>&1"),
        0);
    const std::string out = t.Path("lhasa/");
    ASSERT_EQ(test::Run("mkdir '" + out + "' && lhasa xqw='" + out + "' '" + t.Path("t.lzh") +
                        "' >/dev/null 2>&1"),
              0);
    t.ExpectExtracted(out);
    EXPECT_EQ(Mtime(out + "tree/a b.txt"), 1500000000);
}

// Folder entries made to escape: none writes outside the destination,
// whatever comes after them; each is refused, or lands beneath it.
TEST(FolderTree, HostileFolderEntriesNeverWriteOutside) {
    using test::RawEntry;
    auto folder = [](const std::string& path, uint16_t mode = 040755) {
        RawEntry e;
        e.method = "-lhd-";
        e.folder = path;
        e.exts = {{0x50, test::Le16Bytes(mode)}};
        return e;
    };
    auto file = [](const std::string& folderPath, const std::string& name) {
        RawEntry e;
        e.folder = folderPath;
        e.name = name;
        e.data = test::TextOf("escaped");
        return e;
    };
    RawEntry rootedLevel0;
    rootedLevel0.level = 0;
    rootedLevel0.method = "-lhd-";
    rootedLevel0.name = "\\evil\\";
    RawEntry link = folder("", 0120777);
    link.name = "sub|../../elsewhere";
    const struct {
        const char* what;
        std::vector<RawEntry> entries;
        const char* why;
    } cases[] = {
        {"a file under a folder entry that is a link",
         {link, file("sub\xff", "f.txt")},
         "symbolic link entry refused"},
        {"\"..\" in a folder entry",
         {folder("a\xff..\xff..\xff"), file("a\xff..\xff..\xff", "f.txt")},
         "path with \"..\" refused"},
        {"a folder entry from a drive",
         {folder("C:\xff"
                 "evil\xff")},
         "absolute path refused"},
        // A root is dropped, as other readers drop it: the folder lands beneath.
        {"a level-0 folder entry from the root", {rootedLevel0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string out = dir.path() + "out/", elsewhere = dir.path() + "elsewhere/";
        ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
        test::WriteWholeFile(dir.path() + "a.lzh", test::BuildArchive(c.entries));
        ExtractOptions options;
        options.withFolders = true;
        Counts counts;
        std::string report;
        const bool ok =
            test::Told(ExtractArchive(dir.path() + "a.lzh", out, options, &counts), &report);
        if (c.why != nullptr) {
            EXPECT_FALSE(ok);
            EXPECT_NE(report.find(c.why), std::string::npos) << report;
        } else {
            EXPECT_TRUE(ok) << report;
            EXPECT_EQ(test::Run("test -d '" + out + "evil'"), 0);
        }
        EXPECT_EQ(test::Run("test -z \"$(ls -A '" + elsewhere + "')\""), 0);
        EXPECT_EQ(test::Run("test -z \"$(find '" + dir.path() + "' -name f.txt -not -path '" + out +
                            "*')\""),
                  0);
        struct stat st {};
        // No link was made; a file that got in stayed beneath the destination.
        EXPECT_FALSE(lstat((out + "sub").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    }
}

// A folder of the same path already on disk as a link: a folder entry and
// the file under it go nowhere through it.
TEST(FolderTree, ALinkOnDiskWhereAFolderEntryGoesIsNotFollowed) {
    const test::PlantedLink planted("sub");
    ASSERT_FALSE(::testing::Test::HasFailure());
    test::RawEntry folder;
    folder.method = "-lhd-";
    folder.folder =
        "sub\xff"
        "deeper\xff";
    test::RawEntry file;
    file.folder =
        "sub\xff"
        "deeper\xff";
    file.name = "f.txt";
    file.data = test::TextOf("escaped");
    test::WriteWholeFile(planted.parent.path() + "a.lzh", test::BuildArchive({folder, file}));
    Counts counts;
    std::string report;
    EXPECT_FALSE(test::Told(
        ExtractArchiveWithFolders(planted.parent.path() + "a.lzh", planted.folder, &counts),
        &report));
    EXPECT_EQ(counts.failed, 2u) << report;
    EXPECT_EQ(test::Run("test -z \"$(ls -A '" + planted.elsewhere + "')\""), 0);
}

}  // namespace
}  // namespace cleavix::lha

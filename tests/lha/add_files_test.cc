// AddFiles on many files: the entries compressed on several threads come out
// in order and byte for byte as one thread writes them (and as one add per
// file writes them, with a file's segments on several threads), and a run of
// appends only trusts the archive's remembered end while the file is
// unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

// Sizes around the trial's megabyte and the tiny, in an order that makes
// later entries finish before earlier ones.
std::vector<std::string> MakeFiles(const test::TempDir& dir) {
    const size_t sizes[] = {(3 << 20) + 7, 0, 1, 5000, (1 << 20) + 1, 70000, 12, 300000};
    std::vector<std::string> files;
    for (size_t i = 0; i < 24; ++i) {
        const size_t n = sizes[i % 8];
        std::string path = dir.path() + "f" + std::to_string(i);
        test::WriteWholeFile(path, i % 3 == 0 ? test::RandomBytes(n, static_cast<uint32_t>(i))
                                              : test::TextBytes(n, static_cast<uint32_t>(i)));
        files.push_back(path);
    }
    return files;
}

TEST(AddFiles, ThreadsWriteTheSameArchiveAsOne) {
    test::TempDir dir;
    std::vector<std::string> files = MakeFiles(dir);
    // One unreadable file among them is reported and passed over either way.
    files.insert(files.begin() + 5, dir.path() + "missing");
    for (const char* method : {"-lh5-", "-lh7-"}) {
        SCOPED_TRACE(method);
        test::Bytes archives[2];
        for (int threads : {1, 4}) {
            const std::string arc = dir.path() + method + std::to_string(threads) + ".lzh";
            AddOptions options;
            options.method = method;
            options.threads = threads;
            Counts counts;
            std::string report;
            EXPECT_FALSE(test::Told(AddFiles(arc, files, options, &counts), &report));
            EXPECT_EQ(counts.done, 24u);
            EXPECT_EQ(counts.failed, 1u);
            EXPECT_NE(report.find("missing"), std::string::npos) << report;
            archives[threads == 1 ? 0 : 1] = test::ReadWholeFile(arc);
        }
        EXPECT_TRUE(archives[0] == archives[1]);
        // One add per file, as the archive step does it: the large files'
        // segments are then coded on helper threads, and the archive is the same.
        const std::string each = dir.path() + method + "each.lzh";
        for (const std::string& f : files) {
            AddOptions options;
            options.method = method;
            Counts counts;
            // The missing file fails its own add, as it failed its part above.
            (void)AddFiles(each, {f}, options, &counts);
        }
        EXPECT_TRUE(test::ReadWholeFile(each) == archives[0]);
        std::vector<test::Entry> back;
        ASSERT_EQ(test::ReadArchive(archives[1], &back), Status::kOk);
        ASSERT_EQ(back.size(), 24u);
        for (size_t i = 0; i < back.size(); ++i) {
            std::string name = "f";
            name += std::to_string(i);
            EXPECT_EQ(back[i].name, name);
            EXPECT_TRUE(back[i].data == test::ReadWholeFile(dir.path() + back[i].name));
        }
    }
}

bool AddOne(const std::string& archive, const std::string& file) {
    Counts counts;
    return AddFiles(archive, {file}, &counts).ok();
}

TEST(AddFiles, RemembersTheEndOnlyWhileTheArchiveIsUnchanged) {
    test::TempDir dir;
    const std::string arc = dir.path() + "x.lzh";
    const std::string a = dir.path() + "a", b = dir.path() + "b";
    test::WriteWholeFile(a, test::TextBytes(20000, 1));
    test::WriteWholeFile(b, test::TextBytes(30000, 2));
    ASSERT_TRUE(AddOne(arc, a));
    ASSERT_TRUE(AddOne(arc, b));  // from the remembered end

    // Grown by someone else: no longer a whole archive, so left alone.
    test::Bytes grown = test::ReadWholeFile(arc);
    grown.push_back('!');
    int fd = open(arc.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "!", 1), 1);
    close(fd);
    EXPECT_FALSE(AddOne(arc, a));
    EXPECT_TRUE(test::ReadWholeFile(arc) == grown);

    // Replaced by a shorter archive under the same name: appended at its own end.
    const std::string other = dir.path() + "other.lzh";
    ASSERT_TRUE(AddOne(other, b));
    ASSERT_EQ(rename(other.c_str(), arc.c_str()), 0);
    ASSERT_TRUE(AddOne(arc, a));
    std::vector<test::Entry> back;
    ASSERT_EQ(test::ReadArchive(test::ReadWholeFile(arc), &back), Status::kOk);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "b");
    EXPECT_EQ(back[1].name, "a");
}

// A stop asked for before the add, or while it packs a file (a sparse one
// far too large to finish meanwhile), leaves the archive as it was: a new
// one is not left behind, an existing one keeps its bytes.
TEST(AddFiles, AStopLeavesTheArchiveAsItWas) {
    test::TempDir dir;
    const std::string small = dir.path() + "small", huge = dir.path() + "huge";
    test::WriteWholeFile(small, test::TextBytes(20000, 3));
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{64} << 30), 0);
    close(fd);
    const std::string kept = dir.path() + "kept.lzh";
    ASSERT_TRUE(AddOne(kept, small));
    const test::Bytes before = test::ReadWholeFile(kept);

    for (const bool whilePacking : {false, true}) {
        SCOPED_TRACE(whilePacking);
        for (const std::string& arc : {dir.path() + "new.lzh", kept}) {
            std::atomic<bool> stop{!whilePacking};
            std::thread stopper([&] {
                if (!whilePacking) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                stop = true;
            });
            AddOptions options;
            options.cancelled = &stop;
            Counts counts;
            EXPECT_FALSE(AddFiles(arc, {huge}, options, &counts).ok());
            stopper.join();
            EXPECT_TRUE(counts.cancelled);
            EXPECT_EQ(counts.done, 0u);
        }
        EXPECT_FALSE(test::FileExists(dir.path() + "new.lzh"));
        EXPECT_TRUE(test::ReadWholeFile(kept) == before);
    }
}

}  // namespace
}  // namespace cleavix::lha

// Files decoded side by side come out exactly as one after the other: the
// same files, the same report in the archive's order, the same counts, also
// when entries fail in the middle and when two entries meet at one path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "lha/archive_files.h"
#include "lha/streams.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

struct Stored {
    std::string folder, name;
    test::Bytes data;
    bool folderEntry = false;
};

// Entries that meet in the destination in every way that one after the
// other decides: a name twice, a file where a folder goes, a file already
// there, damaged data mid-archive and an archive cut inside its last entry.
std::vector<Stored> Entries() {
    std::vector<Stored> entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back(
            {"", "f" + std::to_string(i) + ".txt", test::TextBytes(3000 + 7000 * i, i)});
    entries.push_back({"", "dup.txt", test::TextBytes(90000, 40)});
    entries.push_back({"", "random.bin", test::RandomBytes(150000, 41)});
    entries.push_back({"", "bad.txt", test::TextBytes(60000, 42)});
    entries.push_back({"", "dup.txt", test::TextBytes(500, 43)});
    entries.push_back({"", "x", test::TextBytes(70000, 44)});
    entries.push_back({"", "x", {}, true});
    entries.push_back({"x", "y.txt", test::TextBytes(100, 45)});
    entries.push_back({"sub", "z.txt", test::TextBytes(40000, 46)});
    entries.push_back({"", "present.txt", test::TextBytes(100, 47)});
    entries.push_back({"", "cut.txt", test::TextBytes(80000, 48)});
    return entries;
}

test::Bytes MakeMixedArchive() {
    MemoryOutput out;
    ArchiveWriter writer(out);
    for (const Stored& s : Entries()) {
        NewEntry e;
        e.folder = s.folder;
        e.name = s.name;
        e.isDirectory = s.folderEntry;
        MemoryInput in(s.data.data(), s.data.size());
        EXPECT_EQ(writer.AddEntry(e, s.folderEntry ? nullptr : &in), Status::kOk);
    }
    EXPECT_EQ(writer.Finish(), Status::kOk);
    test::Bytes archive = out.bytes();
    // Where bad.txt's and cut.txt's data lie, as the reader finds them.
    MemoryInput in(archive.data(), archive.size());
    ArchiveReader reader(in);
    EntryInfo e;
    uint64_t bad = 0, cut = 0;
    while (reader.NextEntry(&e) == Status::kOk) {
        if (e.name == "bad.txt") bad = (reader.DataOffset() + reader.EntryEnd()) / 2;
        if (e.name == "cut.txt") cut = (reader.DataOffset() + reader.EntryEnd()) / 2;
    }
    EXPECT_GT(bad, 0u);
    EXPECT_GT(cut, 0u);
    archive[bad] ^= 0x5a;
    archive.resize(cut);
    return archive;
}

struct Result {
    std::string report;
    Counts counts;
    std::map<std::string, test::Bytes> files;  // relative path: contents ("/" ends a folder)
};

Result Extract(const std::string& archive, const std::string& folder, bool withFolders,
               int threads) {
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
    test::WriteWholeFile(folder + "present.txt", {'m', 'i', 'n', 'e'});
    ExtractOptions options;
    options.withFolders = withFolders;
    options.threads = threads;
    Result r;
    EXPECT_FALSE(test::Told(ExtractArchive(archive, folder, options, &r.counts), &r.report));
    for (const auto& f : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = f.path().string().substr(folder.size());
        r.files[f.is_directory() ? path + "/" : path] =
            f.is_directory() ? test::Bytes{} : test::ReadWholeFile(f.path().string());
    }
    return r;
}

// The paths and sizes of what came out, one a line.
std::string Listing(const Result& r) {
    std::string list;
    for (const auto& [path, data] : r.files)
        list += path + " " + std::to_string(data.size()) + "\n";
    return list;
}

// The entries' names in the order the report tells them.
std::vector<std::string> ToldNames(const std::string& report, const std::string& archive) {
    std::vector<std::string> names;
    for (size_t at = 0; at < report.size();) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        std::string name = report.substr(at, report.find(": ", at) - at);
        names.push_back(name == archive ? "ARCHIVE" : name);
        at = end + 1;
    }
    return names;
}

TEST(SideBySideExtract, SameFilesReportAndCountsAsOneAtATime) {
    test::TempDir dir;
    const std::string archive = dir.path() + "mixed.lzh";
    test::WriteWholeFile(archive, MakeMixedArchive());
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (const bool withFolders : {false, true}) {
        SCOPED_TRACE(withFolders ? "with folders" : "flat");
        const std::string mode = withFolders ? "x" : "e";
        const Result alone = Extract(archive, dir.path() + mode + "1/", withFolders, 1);
        // A failure mid-archive leaves the others whole; the first of a name
        // keeps it, the file already there is kept, the cut entry is gone.
        EXPECT_EQ(alone.files.at("f11.txt"), test::TextBytes(80000, 11));
        EXPECT_EQ(alone.files.at("dup.txt"), test::TextBytes(90000, 40));
        EXPECT_EQ(alone.files.at("present.txt"), (test::Bytes{'m', 'i', 'n', 'e'}));
        EXPECT_EQ(alone.files.count("bad.txt") + alone.files.count("cut.txt"), 0u);
        const std::vector<std::string> failed =
            withFolders ? std::vector<std::string>{"bad.txt",     "dup.txt", "x/",     "x/y.txt",
                                                   "present.txt", "cut.txt", "ARCHIVE"}
                        : std::vector<std::string>{"bad.txt", "dup.txt", "present.txt", "cut.txt",
                                                   "ARCHIVE"};
        EXPECT_EQ(ToldNames(alone.report, archive), failed) << alone.report;
        EXPECT_EQ(alone.counts.done, withFolders ? 16u : 17u);
        for (int threads : {2, 4, 8}) {
            SCOPED_TRACE(threads);
            const Result crew = Extract(archive, dir.path() + mode + std::to_string(threads) + "/",
                                        withFolders, threads);
            EXPECT_EQ(crew.report, alone.report);
            EXPECT_TRUE(crew.files == alone.files) << Listing(crew) << "against\n"
                                                   << Listing(alone);
            EXPECT_EQ(crew.counts.done, alone.counts.done);
            EXPECT_EQ(crew.counts.failed, alone.counts.failed);
            EXPECT_EQ(crew.counts.skipped, alone.counts.skipped);
            EXPECT_EQ(crew.counts.unsupported, alone.counts.unsupported);
        }
    }
}

}  // namespace
}  // namespace cleavix::lha

// libunlha32 as the workers use it: loaded at run time, two command texts,
// a bounded report, and a refusal for anything else.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

using UnlhaFn = int (*)(void*, const char*, char*, unsigned long);

class UnlhaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lib_ = dlopen(UNLHA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib_, nullptr) << dlerror();
        unlha_ = reinterpret_cast<UnlhaFn>(dlsym(lib_, "Unlha"));
        ASSERT_NE(unlha_, nullptr);
    }
    void TearDown() override {
        if (lib_) dlclose(lib_);
    }
    int Call(const std::string& command, std::string* output = nullptr) {
        char buf[260];
        std::memset(buf, 'X', sizeof buf);
        int rc = unlha_(nullptr, command.c_str(), buf, sizeof buf);
        EXPECT_NE(std::memchr(buf, '\0', sizeof buf), nullptr);
        if (output) *output = buf;
        return rc;
    }

    void* lib_ = nullptr;
    UnlhaFn unlha_ = nullptr;
};

TEST_F(UnlhaTest, AddsThenExtractsLikeTheWorkers) {
    test::TempDir src, work;
    std::string folder = work.path() + "with space/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const test::Bytes a = test::TextBytes(50000, 1), b = test::RandomBytes(3000, 2);
    test::WriteWholeFile(src.path() + "a file.txt", a);
    test::WriteWholeFile(src.path() + "b.bin", b);

    const std::string archiveArg = "\"" + folder + "data_lha\"";
    std::string out;
    EXPECT_EQ(Call("a " + archiveArg + " \"" + src.path() + "a file.txt\"", &out), 0) << out;
    EXPECT_TRUE(test::FileExists(folder + "data_lha.lzh"));
    EXPECT_FALSE(test::FileExists(folder + "data_lha"));
    EXPECT_EQ(Call("a " + archiveArg + " \"" + src.path() + "b.bin\"", &out), 0) << out;

    std::string dest = work.path() + "dest/";
    ASSERT_EQ(mkdir(dest.c_str(), 0700), 0);
    EXPECT_EQ(Call("e " + archiveArg + " \"" + dest + "\" *.*", &out), 0) << out;
    EXPECT_TRUE(test::ReadWholeFile(dest + "a file.txt") == a);
    EXPECT_TRUE(test::ReadWholeFile(dest + "b.bin") == b);

    // The archive can also be named with its extension.
    std::string again = work.path() + "again/";
    ASSERT_EQ(mkdir(again.c_str(), 0700), 0);
    EXPECT_EQ(Call("e \"" + folder + "data_lha.lzh\" \"" + again + "\" *.*"), 0);
    EXPECT_TRUE(test::ReadWholeFile(again + "b.bin") == b);

    // Extracting over what is there fails and leaves it alone.
    test::WriteWholeFile(dest + "b.bin", {'k'});
    EXPECT_NE(Call("e " + archiveArg + " \"" + dest + "\" *.*", &out), 0);
    EXPECT_TRUE(test::ReadWholeFile(dest + "b.bin") == test::Bytes{'k'});
}

TEST_F(UnlhaTest, FailuresLeaveFilesAlone) {
    test::TempDir dir;
    // Not an archive, though named like one: never appended to.
    const test::Bytes foreign = {'n', 'o', 't', ' ', 'l', 'h', 'a'};
    test::WriteWholeFile(dir.path() + "data_lha.lzh", foreign);
    test::WriteWholeFile(dir.path() + "f.txt", {'f'});
    EXPECT_NE(Call("a \"" + dir.path() + "data_lha\" \"" + dir.path() + "f.txt\""), 0);
    EXPECT_TRUE(test::ReadWholeFile(dir.path() + "data_lha.lzh") == foreign);
    // A missing file creates no archive.
    EXPECT_NE(Call("a \"" + dir.path() + "new\" \"" + dir.path() + "missing\""), 0);
    EXPECT_FALSE(test::FileExists(dir.path() + "new.lzh"));
    // A missing archive extracts nothing.
    EXPECT_NE(Call("e \"" + dir.path() + "none\" \"" + dir.path() + "\" *.*"), 0);
}

// An add that cannot write the archive (a full disk; here a file size limit,
// which fails the write as a full disk does) answers 3, which the workers
// tell apart from a file they could not read (1); no archive is left.
TEST_F(UnlhaTest, ArchiveThatCannotBeWrittenAnswersThree) {
    test::TempDir dir;
    test::WriteWholeFile(dir.path() + "big.bin", test::SkewedBytes(400000, 5));
    const std::string add = "a \"" + dir.path() + "data_lha\" \"" + dir.path() + "big.bin\"";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
        char buf[260];
        _exit(unlha_(nullptr, add.c_str(), buf, sizeof buf));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_FALSE(test::FileExists(dir.path() + "data_lha.lzh"));
    // A file it cannot read is the other failure.
    EXPECT_EQ(Call("a \"" + dir.path() + "data_lha\" \"" + dir.path() + "missing\""), 1);
}

// The joined archive is ours: anything less than whole fails the extraction,
// so the workers keep it instead of deleting it.
TEST_F(UnlhaTest, ExtractionOfAnArchiveThatIsNotWholeFails) {
    const test::Bytes whole = test::MakeArchive({{"a.txt", test::TextBytes(500, 1)}});
    test::Bytes program(2000, 0x90);
    test::Bytes behind = program;
    behind.insert(behind.end(), whole.begin(), whole.end());
    const struct {
        const char* what;
        test::Bytes bytes;
    } cases[] = {
        {"cut before the end marker", test::Bytes(whole.begin(), whole.end() - 1)},
        {"header not at offset 0", behind},
        {"no entry", test::Bytes{0}},
        {"empty", test::Bytes{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::WriteWholeFile(dir.path() + "data_lha.lzh", c.bytes);
        std::string out;
        EXPECT_EQ(Call("e \"" + dir.path() + "data_lha\" \"" + dir.path() + "\" *.*", &out), 1);
        // The archive's name, then the reason in the program's words.
        const std::string named = dir.path() + "data_lha.lzh\n";
        const std::size_t at = out.find(named);
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_GT(out.size(), at + named.size()) << out;
        EXPECT_GE(static_cast<unsigned char>(out[at + named.size()]), 0x80u) << out;
    }
}

TEST_F(UnlhaTest, RefusesEverythingElse) {
    for (const char* command : {"", "a", "a \"x\"", "a \"x\" \"y\" \"z\"", "e \"x\" \"/tmp/\"",
                                "e \"x\" \"/tmp/\" *.txt", "l \"x\"", "x \"x\" \"/tmp/\" *.*",
                                "A \"x\" \"y\"", "a \"x \"y\"", "a x\"y\" z", "-a x y"}) {
        std::string out;
        EXPECT_NE(Call(command, &out), 0) << command;
        EXPECT_FALSE(out.empty()) << command;
    }
    EXPECT_NE(unlha_(nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(UnlhaTest, ReportNeverPassesTheBuffer) {
    for (unsigned long size : {1ul, 2ul, 5ul}) {
        char buf[8];
        std::memset(buf, '#', sizeof buf);
        EXPECT_NE(unlha_(nullptr, "nonsense", buf, size), 0);
        EXPECT_EQ(buf[size - 1], '\0');
        for (size_t i = size; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#') << size;
    }
    EXPECT_NE(unlha_(nullptr, "nonsense", nullptr, 0), 0);
}

TEST_F(UnlhaTest, ExportsOnlyTheEntryPoints) {
    EXPECT_EQ(test::Run(std::string("test \"$(nm -D --defined-only '") + UNLHA_LIBRARY +
                        "' | awk '{print $3}' | sort | tr '\\n' ' ')\" = "
                        "'Unlha UnlhaSetCancelFlag UnlhaSetProgressCounter '"),
              0);
}

}  // namespace
}  // namespace cleavix::lha

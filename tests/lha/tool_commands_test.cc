// Every cleavix-lha command run in turn on one archive of a small tree: what
// each exits with, prints and leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

struct Tree {
    test::TempDir dir;
    test::Bytes text = test::TextBytes(90000, 11), binary = test::SkewedBytes(70000, 12),
                top = test::TextBytes(3000, 13);
    std::string Path(const std::string& p) const { return dir.path() + p; }
    Tree() {
        EXPECT_EQ(mkdir(Path("tree").c_str(), 0755), 0);
        EXPECT_EQ(mkdir(Path("tree/sub").c_str(), 0750), 0);
        EXPECT_EQ(mkdir(Path("tree/empty").c_str(), 0700), 0);
        EXPECT_EQ(mkdir(Path("out").c_str(), 0700), 0);
        test::WriteWholeFile(Path("tree/a.txt"), text);
        test::WriteWholeFile(Path("tree/sub/b.bin"), binary);
        test::WriteWholeFile(Path("top file"), top);
        EXPECT_EQ(chmod(Path("tree/sub/b.bin").c_str(), 0640), 0);
    }
};

// Runs the tool in the tree's folder; its standard output goes to `out`.
int Tool(const Tree& t, const std::string& args, std::string* out) {
    const std::string file = t.Path("stdout");
    int rc = test::Run("cd '" + t.dir.path() + "' && '" + LHA_TOOL + "' " + args + " >'" + file +
                       "' 2>/dev/null");
    test::Bytes b = test::ReadWholeFile(file);
    out->assign(b.begin(), b.end());
    return rc;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

mode_t Mode(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(ToolCommands, EachCommandOnATree) {
    Tree t;
    test::Bytes before;  // the archive as a failing command must leave it
    auto same = [&](const Tree& tr) { return test::ReadWholeFile(tr.Path("x.lzh")) == before; };
    struct Step {
        const char* args;
        int rc;
        std::function<void(const Tree&, const std::string&)> check;
    };
    const Step steps[] = {
        {"a -r -lh7- x.lzh tree 'top file'", 0,
         [](const Tree&, const std::string& out) { EXPECT_TRUE(Has(out, "6 added")) << out; }},
        {"l x.lzh", 0,
         [](const Tree&, const std::string& out) {
             for (const char* line : {"-lhd- ", "-lh7- "}) EXPECT_TRUE(Has(out, line)) << out;
             for (const char* p : {" tree/\n", " tree/a.txt\n", " tree/sub/b.bin\n",
                                   " tree/empty/\n", " top file\n", " 6 entries\n"})
                 EXPECT_TRUE(Has(out, p)) << p << "\n" << out;
             EXPECT_FALSE(Has(out, "Unix")) << out;
         }},
        {"v x.lzh", 0,
         [](const Tree&, const std::string& out) {
             EXPECT_TRUE(Has(out, " Unix     L2 tree/sub/b.bin\n")) << out;
         }},
        {"t x.lzh", 0,
         [](const Tree&, const std::string& out) { EXPECT_TRUE(Has(out, "tested")) << out; }},
        {"x x.lzh out", 0,
         [](const Tree& tr, const std::string&) {
             EXPECT_TRUE(test::ReadWholeFile(tr.Path("out/tree/a.txt")) == tr.text);
             EXPECT_TRUE(test::ReadWholeFile(tr.Path("out/tree/sub/b.bin")) == tr.binary);
             EXPECT_TRUE(test::ReadWholeFile(tr.Path("out/top file")) == tr.top);
             EXPECT_TRUE(S_ISDIR(Mode(tr.Path("out/tree/empty"))));
             EXPECT_EQ(Mode(tr.Path("out/tree/sub/b.bin")) & 0777, 0640u);
             // Without a folder, into the current one.
             ASSERT_EQ(mkdir(tr.Path("here").c_str(), 0700), 0);
             EXPECT_EQ(test::Run("cd '" + tr.Path("here") + "' && '" + LHA_TOOL +
                                 "' x ../x.lzh >/dev/null"),
                       0);
             EXPECT_TRUE(test::ReadWholeFile(tr.Path("here/tree/a.txt")) == tr.text);
         }},
        {"p x.lzh tree/sub/b.bin", 0,
         [](const Tree& tr, const std::string& out) {
             EXPECT_TRUE(test::Bytes(out.begin(), out.end()) == tr.binary);
         }},
        {"p x.lzh tree/none", 1, nullptr},
        {"d x.lzh tree/sub", 0,
         [](const Tree& tr, const std::string& out) {
             EXPECT_TRUE(Has(out, "2 deleted")) << out;
             std::vector<test::Entry> entries;
             ASSERT_EQ(test::ReadArchive(test::ReadWholeFile(tr.Path("x.lzh")), &entries),
                       Status::kOk);
             std::string names;
             for (const auto& e : entries) names += e.name + ";";
             EXPECT_EQ(names, "tree/;tree/a.txt;tree/empty/;top file;");
         }},
        // Without -r a folder still goes in with its tree, as lha users expect.
        {"a x.lzh tree 'top file'", 0,
         [](const Tree&, const std::string& out) { EXPECT_TRUE(Has(out, "6 added")) << out; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.args);
        std::string out;
        EXPECT_EQ(Tool(t, s.args, &out), s.rc);
        if (s.check) s.check(t, out);
    }

    // Failures that must leave the archive as it was.
    before = test::ReadWholeFile(t.Path("x.lzh"));
    std::string out;
    EXPECT_EQ(Tool(t, "d x.lzh nothing/here", &out), 1);
    EXPECT_TRUE(same(t));
    test::Bytes damaged = before;
    damaged.push_back('!');  // something behind the end: not a whole archive
    test::WriteWholeFile(t.Path("x.lzh"), damaged);
    before = damaged;
    EXPECT_EQ(Tool(t, "d x.lzh 'top file'", &out), 1);
    EXPECT_TRUE(same(t));
}

TEST(ToolCommands, UsageErrorsExitTwoAndWriteNothing) {
    Tree t;
    const char* const cases[] = {
        "",                       // no command
        "q x.lzh",                // unknown command
        "a x.lzh",                // nothing to add
        "a -z x.lzh 'top file'",  // unknown option
        "l -r x.lzh",             // options belong to a
        "l",                      // no archive
        "e x.lzh",                // e needs its folder
        "x x.lzh out more",       // x takes one folder
        "d x.lzh",                // d needs a name
        "t x.lzh extra",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        std::string out;
        EXPECT_EQ(Tool(t, args, &out), 2);
        EXPECT_FALSE(test::FileExists(t.Path("x.lzh")));
    }
}

// The help, by either name, and the version go to standard output; every
// line of the help fits a terminal of 80 columns.
TEST(ToolCommands, HelpAndVersion) {
    Tree t;
    for (const char* args : {"--help", "-h"}) {
        SCOPED_TRACE(args);
        std::string out;
        EXPECT_EQ(Tool(t, args, &out), 0);
        EXPECT_TRUE(Has(out, "cleavix-lha d ARCHIVE NAME...")) << out;
        std::size_t start = 0;
        for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 80u) << out.substr(start, end - start);
        EXPECT_EQ(start, out.size()) << "the help ends with a line break";
    }
    std::string out;
    EXPECT_EQ(Tool(t, "--version", &out), 0);
    EXPECT_EQ(out, std::string("cleavix-lha ") + CLEAVIX_VERSION + "\n");
    EXPECT_EQ(Tool(t, "--version extra", &out), 2);
}

// A listing, or the help, that cannot be written fails the command.
TEST(ToolCommands, OutputThatCannotBeWrittenFails) {
    if (!test::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Tree t;
    std::string out;
    ASSERT_EQ(Tool(t, "a x.lzh 'top file'", &out), 0);
    for (const char* args : {"--help", "l x.lzh", "p x.lzh"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(test::Run("cd '" + t.dir.path() + "' && '" + LHA_TOOL + "' " + args +
                            " >/dev/full 2>/dev/null"),
                  1);
    }
}

}  // namespace
}  // namespace cleavix::lha

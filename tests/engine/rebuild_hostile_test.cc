// Rebuilds of sets that try to reach beyond their folder: par2 files that
// describe other files than the pieces, a par2 program of the set's own,
// and the work folders of jobs that were killed. The par2 files here are
// made by hand (tests/engine/par2_test_writer.h).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "engine/messages.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/par2_test_writer.h"
#include "tests/support/abandoned_folder.h"
#include "tests/support/scoped_path.h"
#include "tests/support/shell_command.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

constexpr std::int64_t kPieceSize = 1000;
const std::string kData = PatternBytes(2900, 5);
const char* const kVolume = "info.vol00+01.par2";

std::string Piece(int n) {
    return kData.substr(static_cast<std::size_t>(n - 1) * kPieceSize, kPieceSize);
}

// Each name of a folder with a short mark of its bytes (a link's: 0), to
// prove that nothing changed.
std::map<std::string, std::size_t> Contents(const TempFolder& folder) {
    std::map<std::string, std::size_t> contents;
    for (const std::string& name : folder.Names()) {
        struct stat st {};
        const bool link = ::lstat((folder / name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        contents[name] = link ? 0 : std::hash<std::string>()(ReadBytes(folder / name));
    }
    return contents;
}

Names WorkFoldersIn(const TempFolder& folder) {
    Names found;
    for (const std::string& name : folder.Names()) {
        if (name.rfind(".cleavix-rebuild-", 0) == 0) found.push_back(name);
    }
    return found;
}

void MakeExecutable(const std::string& path, const std::string& script) {
    // The search path is the test's; the tools the script uses are not on it.
    WriteBytes(path, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + script);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

class HostileRebuildTest : public EngineFixture {
  public:
    TempFolder outside;  // what a link of the set leads to

    // data1 to data3 with one volume and the index, made over `described`
    // (by default the pieces), and a checksum file that vouches for them.
    // The volume holds a recovery slice for each file past the pieces, and
    // one more: enough to rebuild a piece, were they all there.
    void MakeSet(std::vector<Par2SourceFile> described = {}) {
        for (int n = 1; n <= 3; ++n) {
            WriteBytes(dir / NumberedName(n), Piece(n));
        }
        WriteBytes(dir / "info.set", "src.bin no 1 1 1");
        if (described.empty()) {
            for (int n = 1; n <= 3; ++n) described.push_back({NumberedName(n), Piece(n)});
        }
        const Par2TestSet par2(kPieceSize, described);
        WriteBytes(dir / kVolume, par2.Volume(static_cast<int>(described.size()) - 2));
        WriteBytes(dir / "info.par2", par2.Index());
        ChecksumRecord r;
        r.pieceSize = kPieceSize;
        r.joinedSize = static_cast<std::int64_t>(kData.size());
        for (int n = 1; n <= 3; ++n)
            r.pieces.push_back({NumberedName(n), Sha256Of(ReadBytes(dir / NumberedName(n)))});
        for (const char* name : {kVolume, "info.par2"})
            r.recovery.push_back({name, Sha256Of(ReadBytes(dir / name))});
        WriteBytes(dir / kChecksumFileName, BuildChecksumText(r));
    }
};

// Volumes whose File Description packets also name `lnk/evil.txt`, where
// lnk leads out of the folder, and `notes.txt`, a file of the user's: a
// rebuild by those names would create the one outside and replace the
// other. Such volumes are refused before anything is made, and nothing
// changes anywhere. Volumes of the
// pieces alone, made the same way, are rebuilt from.
TEST_F(HostileRebuildTest, Par2FilesNamingOtherFilesThanThePiecesAreRefused) {
    struct Row {
        const char* what;
        std::vector<Par2SourceFile> extra;
        bool joins;
    };
    const Row rows[] = {
        {"the pieces alone", {}, true},
        {"a file through a link and a file of the user's",
         {{"lnk/evil.txt", Piece(2)}, {"notes.txt", Piece(2)}},
         false},
        {"a file in a subfolder", {{"sub/evil.txt", Piece(2)}}, false},
        {"a name that differs from a piece's by a slash", {{"./data2", Piece(2)}}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempFolder fresh;
        std::vector<Par2SourceFile> described;
        for (int n = 1; n <= 3; ++n) described.push_back({NumberedName(n), Piece(n)});
        described.insert(described.end(), r.extra.begin(), r.extra.end());
        for (const std::string& name : dir.Names()) ASSERT_EQ(std::remove((dir / name).c_str()), 0);
        MakeSet(described);
        ASSERT_EQ(std::remove((dir / "data1").c_str()), 0);
        ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "lnk").c_str()), 0);
        WriteBytes(dir / "notes.txt", "the user's notes");
        const auto before = Contents(dir);
        notices.Clear();
        notices.defaultAnswer = false;  // keep the set
        const int result = Join(JoinJob());
        EXPECT_TRUE(outside.Names().empty()) << ::testing::PrintToString(outside.Names());
        EXPECT_EQ(ReadBytes(dir / "notes.txt"), "the user's notes");
        EXPECT_TRUE(WorkFoldersIn(dir).empty());
        if (r.joins) {
            ASSERT_EQ(result, 0) << ::testing::PrintToString(notices.Texts());
            EXPECT_EQ(ReadBytes(dir / "src.bin"), kData);
            EXPECT_EQ(ReadBytes(dir / "data1"), Piece(1));
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Errors(), Names{kMsgChecksumDamaged});
            EXPECT_EQ(Contents(dir), before);
        }
    }
}

// A rebuild runs no program: neither a par2 planted in the set's folder,
// on the search path by an empty, relative or absolute entry, nor one
// elsewhere on it.
TEST_F(HostileRebuildTest, ARebuildRunsNoProgram) {
    MakeSet();
    TempFolder marks;
    TempFolder bin;
    MakeExecutable(dir / "par2", "echo ran > '" + (marks / "planted-ran") + "'\nexit 0\n");
    MakeExecutable(bin / "par2", "echo ran > '" + (marks / "path-ran") + "'\nexit 0\n");
    ScopedPath scoped(":.:" + dir.path() + ":" + bin.path());
    ASSERT_EQ(std::remove((dir / "data2").c_str()), 0);
    ASSERT_EQ(Join(JoinJob()), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "data2"), Piece(2));
    EXPECT_TRUE(marks.Names().empty()) << ::testing::PrintToString(marks.Names());
}

// The work folder goes when the join ends, in place and for a join into
// another folder, where the set stays exactly as it was.
TEST_F(HostileRebuildTest, TheWorkFolderGoesWithTheJoin) {
    MakeSet();
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "into another folder" : "in place");
        ASSERT_EQ(std::remove((dir / "data2").c_str()), 0);
        const auto before = Contents(dir);
        TempFolder out;
        JobRequest job = JoinJob();
        if (elsewhere) job.outputDir = out.path();
        notices.Clear();
        ASSERT_EQ(Join(job), 0) << ::testing::PrintToString(notices.Texts());
        EXPECT_TRUE(WorkFoldersIn(dir).empty());
        if (elsewhere) {
            EXPECT_EQ(out.Names(), Names{"src.bin"});
            EXPECT_EQ(Contents(dir), before);
            // The set stays as it was: data2 is still missing.
            WriteBytes(dir / "data2", Piece(2));
        } else {
            Names expected;
            for (const auto& [name, bytes] : before) expected.push_back(name);
            expected.push_back("data2");
            expected.push_back("src.bin");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(dir.Names(), expected);
            EXPECT_EQ(ReadBytes(dir / "data2"), Piece(2));
            ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
        }
    }
}

// A work folder left by a killed job is removed when the next rebuild
// makes its own in that folder (the set's for a join in place, the output
// folder otherwise), through none of its links; one that a live job
// holds stays, and so do a link and a user's folder, neither marked, that
// only carry the name.
TEST_F(HostileRebuildTest, AbandonedWorkFoldersGoAndLiveOnesStay) {
    MakeSet();
    WriteBytes(outside / "precious", "keep");
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "in the output folder" : "in the set's folder");
        TempFolder out;
        const TempFolder& where = elsewhere ? out : dir;
        const std::string abandoned = where / ".cleavix-rebuild-Ab3xYz";
        ASSERT_TRUE(MakeAbandonedFolder(abandoned));
        ASSERT_EQ(::mkdir((abandoned + "/sub").c_str(), 0700), 0);
        WriteBytes(abandoned + "/sub/data1", Piece(1));
        ASSERT_EQ(::symlink((outside / "precious").c_str(), (abandoned + "/data3").c_str()), 0);
        ASSERT_EQ(::symlink(outside.path().c_str(), (abandoned + "/sub/out").c_str()), 0);
        const std::string live = where / ".cleavix-rebuild-Live00";
        ASSERT_TRUE(MakeAbandonedFolder(live));
        const std::string users = where / ".cleavix-rebuild-Mine00";
        ASSERT_EQ(::mkdir(users.c_str(), 0700), 0);
        WriteBytes(users + "/notes", "the user's own");
        WriteBytes(live + "/data1", Piece(1));
        ASSERT_EQ(::symlink(outside.path().c_str(), (where / ".cleavix-rebuild-Link00").c_str()),
                  0);
        OpenResult<FolderLock> owner = real.LockFolder(live);
        ASSERT_TRUE(owner.ok()) << owner.error;

        ASSERT_EQ(std::remove((dir / "data2").c_str()), 0);
        JobRequest job = JoinJob();
        if (elsewhere) job.outputDir = out.path();
        notices.Clear();
        ASSERT_EQ(Join(job), 0) << ::testing::PrintToString(notices.Texts());
        EXPECT_EQ(WorkFoldersIn(where), (Names{".cleavix-rebuild-Link00", ".cleavix-rebuild-Live00",
                                               ".cleavix-rebuild-Mine00"}));
        EXPECT_EQ(ReadBytes(users + "/notes"), "the user's own");
        EXPECT_EQ(ReadBytes(live + "/data1"), Piece(1));
        EXPECT_EQ(outside.Names(), Names{"precious"});
        EXPECT_EQ(ReadBytes(outside / "precious"), "keep");
        if (elsewhere) {
            WriteBytes(dir / "data2", Piece(2));
        } else {
            ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
        }
        owner.file.reset();
        ASSERT_EQ(std::remove((where / ".cleavix-rebuild-Link00").c_str()), 0);
        ASSERT_TRUE(real.RemoveTree(live).ok());
        ASSERT_TRUE(real.RemoveTree(users).ok());
    }
}

}  // namespace
}  // namespace cleavix

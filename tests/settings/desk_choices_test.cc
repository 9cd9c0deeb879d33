#include "settings/desk_choices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix_file_system.h"
#include "platform/testing/faulty_file_system.h"
#include "settings/settings_file.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

DeskChoices Unusual() {
    DeskChoices c;
    c.lastFolder = "/home/someone/My Videos/";
    c.pieceSizeKB = 700 * 1024;
    c.destination = PieceDestination::kChosenFolder;
    c.piecesFolder = "/media/usb \xe9t\xc3\xa9/";
    c.encrypt = true;
    c.scrambledNames = true;
    c.recoveryVolumes = 0;  // kept: none, rather than the settings' count
    c.cipher = Cipher::kKeystream;
    c.joinOutputFolder = "/tmp/out=here/";
    return c;
}

void ExpectSame(const DeskChoices& a, const DeskChoices& b) {
    EXPECT_EQ(a.lastFolder, b.lastFolder);
    EXPECT_EQ(a.pieceSizeKB, b.pieceSizeKB);
    EXPECT_EQ(a.destination, b.destination);
    EXPECT_EQ(a.piecesFolder, b.piecesFolder);
    EXPECT_EQ(a.encrypt, b.encrypt);
    EXPECT_EQ(a.scrambledNames, b.scrambledNames);
    EXPECT_EQ(a.recoveryVolumes, b.recoveryVolumes);
    EXPECT_EQ(a.cipher, b.cipher);
    EXPECT_EQ(a.joinOutputFolder, b.joinOutputFolder);
}

TEST(DeskChoicesText, EveryChoiceReadsBackAsWritten) {
    ExpectSame(ParseDeskChoicesText(DeskChoicesText(Unusual())), Unusual());
    ExpectSame(ParseDeskChoicesText(DeskChoicesText(DeskChoices{})), DeskChoices{});
}

TEST(DeskChoicesText, DefaultsKeepTheStandardCipherAndNoRecoveryCount) {
    const DeskChoices none = ParseDeskChoicesText("");
    EXPECT_EQ(none.cipher, Cipher::kAge);
    EXPECT_FALSE(none.recoveryVolumes.has_value());
    EXPECT_FALSE(none.encrypt);
    EXPECT_EQ(none.pieceSizeKB, 0);
}

TEST(DeskChoicesText, AFolderThatCouldNotBeReadBackIsLeftOut) {
    DeskChoices c;
    c.lastFolder = "/a\nencrypt=on\n/";
    c.joinOutputFolder = "relative/";
    const std::string text = DeskChoicesText(c);
    EXPECT_EQ(text.find("lastFolder"), std::string::npos);
    EXPECT_EQ(text.find("joinOutputFolder"), std::string::npos);
    EXPECT_FALSE(ParseDeskChoicesText(text).encrypt);
}

// Each line is a hand edit or damage; the choice it names stays at its
// default and the good line beside it still counts.
TEST(DeskChoicesText, ABadValueFallsBackToTheDefault) {
    struct Case {
        const char* line;
    };
    const Case cases[] = {
        {"pieceSizeKB=0"},
        {"pieceSizeKB=-5"},
        {"pieceSizeKB=+5"},
        {"pieceSizeKB=12x"},
        {"pieceSizeKB=99999999999999999999"},
        {"pieceSizeKB=9223372036854776"},  // more than converts to bytes
        {"encrypt=yes"},
        {"scrambledNames=1"},
        {"destination=elsewhere"},
        {"recoveryVolumes=32769"},
        {"recoveryVolumes=-1"},
        {"cipher=rot13"},
        {"lastFolder=relative/"},
        {"lastFolder=/no/slash"},
        {"joinOutputFolder="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const DeskChoices read = ParseDeskChoicesText(std::string(c.line) + "\ncipher=keystream\n");
        EXPECT_EQ(read.pieceSizeKB, 0);
        EXPECT_FALSE(read.encrypt);
        EXPECT_FALSE(read.scrambledNames);
        EXPECT_EQ(read.destination, PieceDestination::kSourceFolder);
        EXPECT_FALSE(read.recoveryVolumes.has_value());
        EXPECT_TRUE(read.lastFolder.empty());
        EXPECT_TRUE(read.joinOutputFolder.empty());
        EXPECT_EQ(read.cipher, Cipher::kKeystream);
    }
}

TEST(DeskChoicesText, UnknownKeysCommentsAndStrayLinesAreIgnored) {
    const DeskChoices read = ParseDeskChoicesText(
        "# a comment\r\n"
        "password=secret\r\n"
        "nameSeed=abc\r\n"
        "no equals sign\r\n"
        "\r\n"
        "=\r\n"
        "encrypt=on\r\n"
        "pieceSizeKB=1440\r\n"
        "pieceSizeKB=2880");  // the last of two lines wins; no final break
    EXPECT_TRUE(read.encrypt);
    EXPECT_EQ(read.pieceSizeKB, 2880);
}

TEST(DeskChoicesText, NeverHoldsAPasswordOrSeedKey) {
    const std::string text = DeskChoicesText(Unusual());
    EXPECT_EQ(text.find("password"), std::string::npos);
    EXPECT_EQ(text.find("seed"), std::string::npos);
    EXPECT_EQ(text.find("Seed"), std::string::npos);
}

class DeskChoicesFileTest : public ::testing::Test {
  protected:
    TempFolder temp;
    PosixFileSystem posix;
    FaultyFileSystem faulty{posix};
    std::string folder = temp / "config/cleavix/";
    std::string path = folder + kDeskChoicesFileName;
};

TEST_F(DeskChoicesFileTest, SavesPrivatelyAndLoadsBack) {
    ASSERT_TRUE(SaveDeskChoices(posix, path, Unusual()));
    ExpectSame(LoadDeskChoices(posix, path), Unusual());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(temp.Names(), std::vector<std::string>{"config"});
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{kDeskChoicesFileName});
}

TEST_F(DeskChoicesFileTest, AFailedSaveKeepsTheOldFileWhole) {
    ASSERT_TRUE(SaveDeskChoices(posix, path, DeskChoices{}));
    const std::string before = ReadBytes(path);
    for (const FaultOp op : {FaultOp::kWrite, FaultOp::kSync, FaultOp::kRename}) {
        faulty.Arm({op, "", 1, 0, ENOSPC});
        EXPECT_FALSE(SaveDeskChoices(faulty, path, Unusual()));
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{kDeskChoicesFileName});
    }
}

TEST_F(DeskChoicesFileTest, MissingUnreadableOrOversizedFilesGiveTheDefaults) {
    ExpectSame(LoadDeskChoices(posix, path), DeskChoices{});
    ASSERT_TRUE(SaveDeskChoices(posix, path, Unusual()));
    faulty.Arm({FaultOp::kRead, "", 1, 0, EIO});
    ExpectSame(LoadDeskChoices(faulty, path), DeskChoices{});

    // A file one byte over the bound is ignored whole, even though its first
    // line is good.
    std::string big = "encrypt=on\n# ";
    big.resize(kDeskChoicesTextMax + 1, 'x');
    WriteBytes(path, big);
    ExpectSame(LoadDeskChoices(posix, path), DeskChoices{});
    big.resize(kDeskChoicesTextMax);
    WriteBytes(path, big);
    EXPECT_TRUE(LoadDeskChoices(posix, path).encrypt);
}

TEST_F(DeskChoicesFileTest, ALinkInTheFilesPlaceIsNeitherReadNorReplaced) {
    const std::string elsewhere = temp / "elsewhere.ini";
    WriteBytes(elsewhere, "encrypt=on\n");
    ASSERT_TRUE(SaveDeskChoices(posix, path, DeskChoices{}));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);

    EXPECT_FALSE(LoadDeskChoices(posix, path).encrypt);
    EXPECT_FALSE(SaveDeskChoices(posix, path, Unusual()));
    EXPECT_EQ(ReadBytes(elsewhere), "encrypt=on\n");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(DeskChoicesFileTest, ALinkInTheFoldersPlaceIsNotGoneThrough) {
    const std::string target = temp / "shared/";
    ASSERT_EQ(::mkdir(target.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((temp / "config").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(target.c_str(), (temp / "config/cleavix").c_str()), 0);
    WriteBytes(target + kDeskChoicesFileName, "encrypt=on\n");

    EXPECT_FALSE(LoadDeskChoices(posix, path).encrypt);
    EXPECT_FALSE(SaveDeskChoices(posix, path, Unusual()));
    EXPECT_EQ(ReadBytes(target + kDeskChoicesFileName), "encrypt=on\n");
}

TEST_F(DeskChoicesFileTest, TheSettingsFileIsNotTouched) {
    SettingsRecord settings;
    const std::string settingsPath = folder + "cleavixset";
    ASSERT_TRUE(SaveSettings(settings, posix, settingsPath).empty());
    const std::string before = ReadBytes(settingsPath);
    ASSERT_TRUE(SaveDeskChoices(posix, path, Unusual()));
    EXPECT_EQ(ReadBytes(settingsPath), before);
}

}  // namespace
}  // namespace cleavix

// The texts that are put together at run time (a message with the names of
// pieces under it, a count after it, a pattern filled with numbers) reach
// the user whole in English: the catalogs' check sees only the literals of
// the sources, not the lines they are built into.

#include <gtest/gtest.h>

#include <string>

#include "common/translation.h"
#include "engine/messages.h"
#include "workers/worker_texts.h"

namespace cleavix {
namespace {

class BuiltTextsTest : public ::testing::Test {
  protected:
    void SetUp() override { UseLanguage("en", CLEAVIX_LOCALE_DIR); }
    void TearDown() override { UseLanguage("ja", CLEAVIX_LOCALE_DIR); }
};

// Whether a text holds anything but ASCII, which here means Japanese left
// untranslated: the names and numbers put in are ASCII.
bool AllAscii(const std::string& text) {
    for (const unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

TEST_F(BuiltTextsTest, EveryBuiltTextComesOutInEnglish) {
    const std::vector<std::string> names{"data2", "data3"};
    const struct {
        const char* what;
        std::string text;  // as the engine or a worker hands it to a front end
        std::string shown;
    } cases[] = {
        {"too few recovery volumes", TooFewVolumesMessage(names, 2),
         "There are too few recovery files to rebuild these pieces:\ndata2\ndata3\n"
         "Recovery files missing: 2"},
        {"rebuilt pieces", RebuiltMessage(names),
         "These pieces were rebuilt from the recovery files:\ndata2\ndata3"},
        {"pieces not rebuilt", RebuildFailedMessage(names),
         "These pieces could not be rebuilt:\ndata2\ndata3"},
        {"a damaged piece, the pieces kept", DamagedPieceMessage("data2") + "\n" + kMsgPiecesKept,
         ""},
        {"memory for the volumes", RecoveryMemoryMessage(1500000), ""},
        {"the next medium, for a piece",
         std::string(kMsgPieceNotInDrive) + "\ndata2\n" + kMsgNextFloppy, ""},
        {"the next medium, for a volume",
         std::string(kMsgVolumeNotInDrive) + "\ninfo.vol00+01.par2\n" + kMsgNextFloppy, ""},
        {"no room on the medium",
         std::string(kMsgSameMedium) + "\n" + FillNumbers(kMsgNoRoomPattern, {1440, 12}) + "\n" +
             kMsgNextFloppy,
         ""},
        {"a volume larger than a medium",
         FillNumbers(kMsgVolumeTooLargePattern, {2000, 1440}) + "\n" +
             FillNumbers(kMsgVolumePieceSizePattern, {700000}),
         ""},
        {"a seed whose names run out",
         std::string(kMsgCannotCreate) + "\n" + FillNumbers(kMsgScrambledLimitPattern, {29}) +
             "\n" + FillNumbers(kMsgScrambledPieceSizePattern, {2}),
         "Cannot create the file.\nThe seed's names allow at most 29 pieces.\n"
         "The smallest piece size that fits is 2 KB."},
        {"a set that may go on", std::string(kMsgMayGoOn) + "\nf.004", ""},
        {"pieces not deleted",
         std::string(kMsgPiecesNotDeleted) + "\n" + kMsgChecksumDiffers + "\ndata2", ""},
        {"no fallback key", std::string(kMsgNoFallbackKey) + "\n/x/cleavix.conf: No such file", ""},
        {"the extraction's report", std::string(kExtractFailed) + "\nf: CRC error", ""},
    };
    for (const auto& c : cases) {
        const std::string shown = Translate(c.text);
        EXPECT_TRUE(AllAscii(shown)) << c.what << ":\n" << shown;
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown) << c.what;
        }
    }
}

}  // namespace
}  // namespace cleavix

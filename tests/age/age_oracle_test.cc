// Against Debian's age: what this library writes, age opens; what age writes
// for a passphrase, this library opens. age asks for the passphrase on its
// terminal, so it runs on a pseudo-terminal.

#include <gtest/gtest.h>

#include <string>

#include "age/format.h"
#include "age/head.h"
#include "age/payload.h"
#include "tests/age/age_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal_program.h"

namespace cleavix::age {
namespace {

constexpr const char* kPassphrase = "tr0ub4dor & 3";

// Sizes that end on a chunk boundary, inside a chunk, and the empty stream.
const std::size_t kSizes[] = {0, 1, kChunkPlainSize, 2 * kChunkPlainSize + 4321};

int AgeDecrypt(const std::string& in, const std::string& out, const std::string& passphrase,
               std::string* screen) {
    TerminalProgram age({AGE_PROGRAM_PATH, "-d", "-o", out, in});
    if (!age.WaitFor("passphrase")) return -2;
    age.Type(passphrase + "\n");
    const int status = age.Finish();
    *screen = age.screen();
    return status;
}

TEST(AgeOracleTest, AgeOpensWhatWeWrite) {
    TempFolder folder;
    for (const std::size_t size : kSizes) {
        const std::string plain = PatternBytes(static_cast<std::int64_t>(size), 11);
        // age's own default work factor for one size, a quick one for the rest.
        const int workFactor = size == 1 ? kDefaultWorkFactor : 10;
        const std::string sealed = SealWhole(kPassphrase, plain, workFactor);
        ASSERT_FALSE(sealed.empty());
        const std::string in = folder / ("sealed" + std::to_string(size) + ".age");
        const std::string out = folder / ("opened" + std::to_string(size));
        WriteBytes(in, sealed);
        std::string screen;
        ASSERT_EQ(AgeDecrypt(in, out, kPassphrase, &screen), 0) << size << ": " << screen;
        EXPECT_EQ(ReadBytes(out), plain) << size;
    }
}

TEST(AgeOracleTest, AgeRefusesOurStreamWithAnotherPassphraseOrCut) {
    TempFolder folder;
    const std::string plain = PatternBytes(2 * kChunkPlainSize, 12);
    const std::string sealed = SealWhole(kPassphrase, plain, 10);
    WriteBytes(folder / "whole.age", sealed);
    WriteBytes(folder / "cut.age", sealed.substr(0, sealed.size() - kChunkSealedSize));
    std::string screen;
    EXPECT_NE(AgeDecrypt(folder / "whole.age", folder / "a", "not it", &screen), 0) << screen;
    EXPECT_NE(AgeDecrypt(folder / "cut.age", folder / "b", kPassphrase, &screen), 0) << screen;
}

TEST(AgeOracleTest, WeOpenWhatAgeWrites) {
    TempFolder folder;
    for (const std::size_t size : kSizes) {
        const std::string plain = PatternBytes(static_cast<std::int64_t>(size), 13);
        const std::string in = folder / ("plain" + std::to_string(size));
        const std::string out = folder / ("sealed" + std::to_string(size) + ".age");
        WriteBytes(in, plain);
        TerminalProgram age({AGE_PROGRAM_PATH, "-p", "-o", out, in});
        ASSERT_TRUE(age.WaitFor("passphrase")) << age.screen();
        age.Type(std::string(kPassphrase) + "\n");
        ASSERT_TRUE(age.WaitFor("Confirm")) << age.screen();
        age.Type(std::string(kPassphrase) + "\n");
        ASSERT_EQ(age.Finish(), 0) << age.screen();

        const std::string sealed = ReadBytes(out);
        const OpenedHead head = OpenHead(AsBytes(sealed), kPassphrase);
        ASSERT_EQ(head.status, HeadStatus::kOk) << size;
        EXPECT_EQ(head.workFactor, kDefaultWorkFactor);
        std::vector<std::uint8_t> opened;
        const PayloadResult result =
            OpenPayload(head.key, AsBytes(sealed).subspan(head.size), &opened);
        EXPECT_EQ(result.status, PayloadStatus::kOk) << size;
        EXPECT_EQ(AsText(opened), plain) << size;
        if (size == kSizes[0]) {
            EXPECT_EQ(OpenHead(AsBytes(sealed), "Tr0ub4dor & 3").status,
                      HeadStatus::kWrongPassphrase);
        }
    }
}

}  // namespace
}  // namespace cleavix::age

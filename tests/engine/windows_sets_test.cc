// Sets that travel between this system and copies of the program on
// Japanese Windows, which write the set file's names, key the keystream and
// walk the scrambler in code page 932. The Windows side is modelled here
// from those rules alone: CP932 bytes written down by hand, the keystream
// keyed with them, the scrambler stepped over them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/translation.h"
#include "engine/engine_context.h"
#include "engine/keystream_cipher.h"
#include "engine/messages.h"
#include "engine/name_encoding.h"
#include "engine/set_verify.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

const std::string kName = "テスト.txt";
const std::string kNameCp932 = "\x83\x65\x83\x58\x83\x67.txt";
const std::string kPassword = "パスワード";
const std::string kPasswordCp932 = "\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68";
const std::string kSeed = "テスト";
const std::string kSeedCp932 = "\x83\x65\x83\x58\x83\x67";

struct SetKind {
    const char* label;
    bool numbered;
    bool encrypted;
};

const SetKind kKinds[] = {
    {"numbered, plain", true, false},
    {"numbered, encrypted", true, true},
    {"scrambled, encrypted", false, true},
};

// The names a Windows copy gives three pieces, as they arrive here: the
// scrambler stepped over the seed's CP932 bytes, each name then in UTF-8.
std::vector<std::string> WindowsPieceNames(bool numbered) {
    std::vector<std::string> names;
    std::string walked = kSeedCp932;
    for (int n = 1; n <= 3; ++n, NextScrambledName(walked)) {
        names.push_back(numbered ? NumberedName(n) : *Utf8FromCp932(walked));
    }
    return names;
}

std::string WindowsSetText(bool numbered, bool encrypted) {
    return kNameCp932 + " " + (numbered ? "no 1 " : kSeedCp932 + " 0 ") + (encrypted ? "0" : "1") +
           " 1";
}

class WindowsSetsTest : public EngineFixture {
  public:
    const std::string data = PatternBytes(2500, 7);

    std::string Pieces(const std::vector<std::string>& names) {
        std::string joined;
        for (const std::string& name : names) joined += ReadBytes(dir / name);
        return joined;
    }
};

TEST_F(WindowsSetsTest, SetsMadeOnWindowsJoinWhole) {
    for (const SetKind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        TempFolder folder;
        std::string stored = data;
        if (kind.encrypted) {
            KeystreamCipher cipher(kPasswordCp932);
            cipher.Encrypt(stored.data(), static_cast<std::int64_t>(stored.size()));
        }
        const std::vector<std::string> names = WindowsPieceNames(kind.numbered);
        for (std::size_t i = 0; i < names.size(); ++i) {
            WriteBytes(folder / names[i], stored.substr(i * 1000, 1000));
        }
        WriteBytes(folder / "info.set", WindowsSetText(kind.numbered, kind.encrypted));
        JobRequest join = JoinJob(kPassword);
        join.workDir = folder.path();
        join.targetName = folder / "info.set";
        ASSERT_EQ(Join(join), 0) << testing::PrintToString(Errors());
        EXPECT_EQ(ReadBytes(folder / kName), data);
    }
}

TEST_F(WindowsSetsTest, SetsMadeHereAreWhatWindowsReads) {
    for (const SetKind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        WriteBytes(dir / kName, data);
        JobRequest split = SplitJob(kName, 1000);
        split.noPassword = !kind.encrypted;
        split.keyText = kPassword;
        split.numberedNames = kind.numbered;
        split.nameSeed = kind.numbered ? "nothing" : kSeed;
        notices.defaultAnswer = false;  // a set file, not the batch
        ASSERT_EQ(Split(split), 0) << testing::PrintToString(Errors());

        EXPECT_EQ(ReadBytes(dir / "info.set"), WindowsSetText(kind.numbered, kind.encrypted));
        std::string pieces = Pieces(WindowsPieceNames(kind.numbered));
        if (kind.encrypted) {
            KeystreamCipher cipher(kPasswordCp932);
            cipher.Decrypt(pieces.data(), static_cast<std::int64_t>(pieces.size()));
        }
        EXPECT_EQ(pieces, data);

        // And back here, the checksum file's password check with it.
        ASSERT_EQ(std::remove((dir / kName).c_str()), 0);
        notices.defaultAnswer = true;
        ASSERT_EQ(Join(JoinJob(kPassword)), 0) << testing::PrintToString(Errors());
        EXPECT_EQ(ReadBytes(dir / kName), data);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{kName});
        ASSERT_EQ(std::remove((dir / kName).c_str()), 0);
    }
}

// A name FAT, exFAT or Windows would refuse, or that CP932 cannot write,
// fails the split before its first piece, naming the first such name; one
// the split would not reach is no matter.
TEST_F(WindowsSetsTest, SeedsWhoseNamesCannotTravelAreRefused) {
    struct Case {
        std::string seed;
        std::int64_t size;
        std::optional<std::string> refused;
        std::int64_t allowed = 0;     // the names before it
        std::int64_t smallestKB = 0;  // the piece size that needs no more
    };
    const Case cases[] = {
        {"a&b", 2500, "e*f", 1, 3},  // '&' steps to '*'
        {"a&b", 999, std::nullopt},  // one piece: "e*f" is never made
        {"a:b", 1000, "a:b"},
        {"name.", 1000, "name."},
        {"😀", 1000, "😀"},
        {"ダ", 1000, "ダ"},  // its trail byte is '_', which the set file reads as a space
        {"あ", 2500, "\x86\xa4", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        TempFolder folder;
        WriteBytes(folder / "src.bin", PatternBytes(c.size));
        JobRequest split = SplitJob("src.bin", 1000);
        split.workDir = folder.path();
        split.numberedNames = false;
        split.nameSeed = c.seed;
        notices.Clear();
        if (!c.refused) {
            EXPECT_EQ(Split(split), 0) << testing::PrintToString(Errors());
            continue;
        }
        EXPECT_EQ(Split(split), 1);
        std::string said = UnfitPieceNameMessage(*c.refused) + "\n" +
                           FillNumbers(kMsgScrambledLimitPattern, {c.allowed});
        if (c.smallestKB > 0)
            said += "\n" + FillNumbers(kMsgScrambledPieceSizePattern, {c.smallestKB});
        EXPECT_EQ(Errors(), std::vector<std::string>{said});
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"src.bin"});
    }
}

// Versions that keyed the stream with the password's UTF-8 bytes made the
// password check over them too: that check still accepts the password.
TEST_F(WindowsSetsTest, EarlierSetsKeyedWithUtf8Bytes) {
    std::string stored = data;
    KeystreamCipher cipher(kPassword);
    cipher.Encrypt(stored.data(), static_cast<std::int64_t>(stored.size()));
    std::vector<std::string> names;
    for (int n = 1; n <= 3; ++n) {
        names.push_back(NumberedName(n));
        WriteBytes(dir / names.back(), stored.substr((n - 1) * 1000, 1000));
    }
    WriteBytes(dir / "info.set", "f.bin no 1 0 1");
    WriteChecksums(names, 1000, 2500, kPassword);

    struct Case {
        std::string typed;
        PasswordState verdict;
    };
    for (const Case& c :
         {Case{kPassword, PasswordState::kMatches}, Case{"パスワート", PasswordState::kWrong}}) {
        SCOPED_TRACE(c.typed);
        const JobRequest join = JoinJob(c.typed);
        EngineContext ctx{join, settings, notices, progress, files, fallbackKey, blockSize, {}};
        std::string key;
        ASSERT_TRUE(SettleKey(ctx, key).ok());
        EXPECT_EQ(VerifySet(files, dir / "info.set", key).password, c.verdict);
    }

    // The join takes the bytes that matched.
    const std::optional<PasswordCheck> earlier = MakePasswordCheck(kPassword);
    const std::optional<PasswordCheck> now = MakePasswordCheck(kPasswordCp932);
    ASSERT_TRUE(earlier && now);
    std::string key = kPasswordCp932;
    EXPECT_EQ(MatchSettledKey(key, *now), PasswordVerdict::kMatches);
    EXPECT_EQ(key, kPasswordCp932);
    EXPECT_EQ(MatchSettledKey(key, *earlier), PasswordVerdict::kMatches);
    EXPECT_EQ(key, kPassword);

    // And the join deciphers with them: the file comes back whole.
    ASSERT_EQ(Join(JoinJob(kPassword)), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "f.bin"), data);
}

}  // namespace
}  // namespace cleavix

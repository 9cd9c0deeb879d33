// An archived set joined by the join worker: the checks of the join stop a
// damaged set or a wrong password before the archive step, and the strict
// extraction stops what an older set without a checksum file lets through.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

#include "engine/checksum_file.h"
#include "engine/keystream_cipher.h"
#include "engine/messages.h"
#include "platform/posix_file_system.h"
#include "tests/engine/age_sets.h"
#include "tests/support/temp_folder.h"
#include "tests/workers/recording_owner.h"
#include "workers/archiver.h"
#include "workers/job_runner.h"
#include "workers/worker_texts.h"
#include "workers/workers.h"

namespace cleavix {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr const char* kKey = "opensesame";
const std::string kP = PatternBytes(30000, 1);
const std::string kQ = PatternBytes(12000, 2);

class ArchivedJoinTest : public ::testing::Test {
  public:
    void SetUp() override {
        fs::create_directories(temp / "a");
        job.progress = &progress;
        job.files = &posix;
        job.owner = &owner;
        job.archiverSearch = {{CLEAVIX_ARCHIVER_DIR}};
    }

    // p and q packed and split into pieces of 10000 bytes, with the
    // checksum file of those pieces; p and q are gone.
    void MakeSet(bool encrypted, const std::string& key = kKey) {
        WriteBytes(temp / "a/p", kP);
        WriteBytes(temp / "a/q", kQ);
        job.request.files = {temp / "a/p", temp / "a/q"};
        job.request.workDir = temp / "a/";
        job.request.targetName = "p";
        job.request.keyText = key;
        job.request.nameSeed = "nothing";
        job.request.noPassword = !encrypted;
        job.request.cipher = Cipher::kKeystream;  // its pieces deciphered one by one
        job.request.pieceSize = 10000;
        ASSERT_TRUE(StartSplitWorker(job));
        WaitForJob();
        ASSERT_EQ(owner.result, 0);
        fs::remove(temp / "a/p");
        fs::remove(temp / "a/q");
        ChecksumRecord r;
        r.pieceSize = 10000;
        for (int n = 1; fs::exists(temp / ("a/data" + std::to_string(n))); ++n) {
            const std::string name = "data" + std::to_string(n);
            const std::string bytes = ReadBytes(temp / ("a/" + name));
            r.pieces.push_back({name, Sha256Of(bytes)});
            r.joinedSize += static_cast<std::int64_t>(bytes.size());
        }
        if (encrypted) r.password = MakePasswordCheck(key);
        WriteBytes(temp / "a/info.sha256", BuildChecksumText(r));
        owner = RecordingOwner();
    }
    std::string LastPiece() const {
        int n = 1;
        while (fs::exists(temp / ("a/data" + std::to_string(n + 1)))) ++n;
        return "data" + std::to_string(n);
    }
    int Join(const std::string& key, bool deleting) {
        job.request.targetName = temp / "a/info.set";
        job.request.keyText = key;
        owner.notices.defaultAnswer = deleting;
        EXPECT_TRUE(StartJoinWorker(job));
        WaitForJob();
        return owner.result;
    }
    Files Snapshot() const {
        Files files;
        for (const std::string& name : NamesIn(temp / "a/")) {
            files[name] = ReadBytes(temp / ("a/" + name));
        }
        return files;
    }
    std::vector<std::string> Errors() const { return owner.notices.TextsOf(NoticeKind::kError); }

    TempFolder temp;
    PosixFileSystem posix;
    JobProgress progress;
    RecordingOwner owner;
    WorkerJob job;
};

struct ArchivedDamage {
    const char* what;
    std::function<void(ArchivedJoinTest&)> damage;
    std::string joinError;  // the engine's message before the worker's
    std::string key = kKey;
    bool onlyEncryptedFails = false;
};

void PrintTo(const ArchivedDamage& d, std::ostream* os) {
    *os << d.what;
}

const ArchivedDamage kArchivedDamages[] = {
    {"first piece missing", [](ArchivedJoinTest& t) { fs::remove(t.temp / "a/data1"); },
     kMsgCannotOpen},
    {"last piece missing", [](ArchivedJoinTest& t) { fs::remove(t.temp / ("a/" + t.LastPiece())); },
     kMsgCannotOpen},
    {"a flipped byte",
     [](ArchivedJoinTest& t) {
         std::string b = ReadBytes(t.temp / "a/data2");
         b[100] ^= 0x01;
         WriteBytes(t.temp / "a/data2", b);
     },
     DamagedPieceMessage("data2") + "\n" + kMsgPiecesKept},
    {"a truncated checksum file",
     [](ArchivedJoinTest& t) {
         std::string b = ReadBytes(t.temp / "a/info.sha256");
         WriteBytes(t.temp / "a/info.sha256", b.substr(0, b.size() - 10));
     },
     kMsgChecksumDamaged},
    {"a wrong password", [](ArchivedJoinTest&) {}, kMsgWrongPassword, "opensesamf", true},
    {"no password", [](ArchivedJoinTest&) {}, kMsgPasswordNeeded, "", true},
    {"intact", [](ArchivedJoinTest&) {}, ""},
};

class ArchivedDamageTest
    : public ArchivedJoinTest,
      public ::testing::WithParamInterface<std::tuple<ArchivedDamage, bool, bool>> {};

TEST_P(ArchivedDamageTest, NothingIsDeletedUnlessEveryFileCameBack) {
    const auto& [d, encrypted, deleting] = GetParam();
    MakeSet(encrypted);
    d.damage(*this);
    const Files before = Snapshot();
    const bool fails = !d.joinError.empty() && (encrypted || !d.onlyEncryptedFails);
    EXPECT_EQ(Join(d.key, deleting), fails ? 1 : 0);
    if (fails) {
        EXPECT_EQ(Errors(), (std::vector<std::string>{d.joinError, kJoinFailed}));
        EXPECT_EQ(Snapshot(), before);  // no archive, no files, nothing deleted
        return;
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    Files expected = deleting ? Files{} : before;
    expected["p"] = kP;
    expected["q"] = kQ;
    EXPECT_EQ(Snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ArchivedDamageTest,
                         ::testing::Combine(::testing::ValuesIn(kArchivedDamages),
                                            ::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).what;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + (std::get<1>(info.param) ? "_encrypted" : "_plain") +
                                    (std::get<2>(info.param) ? "_deleting" : "_keeping");
                         });

// A wrong password whose deciphered archive starts with a 0x00 byte, which
// was once read as an empty archive that extracted fine: the password
// check stops it before anything is written; without a checksum file the
// strict extraction refuses it and the joined archive stays.
TEST_F(ArchivedJoinTest, ZeroFirstByteFromAWrongPasswordIsCaught) {
    // The archive's first byte, whatever the key; then a split key and a
    // wrong key whose first stream values differ by just that much.
    MakeSet(true);
    char plainFirst = ReadBytes(temp / "a/data1")[0];
    KeystreamCipher(kKey).Decrypt(&plainFirst, 1);
    for (const std::string& name : NamesIn(temp / "a/")) fs::remove(temp / ("a/" + name));
    const auto firstValue = [](char keyByte) {
        char zero = 0;
        KeystreamCipher(std::string(1, keyByte) + "key").Encrypt(&zero, 1);
        return static_cast<unsigned char>(zero);
    };
    std::string right;
    std::string wrong;
    for (int i = 1; i < 256 && right.empty(); ++i) {
        for (int j = 1; j < 256 && right.empty(); ++j) {
            if (static_cast<unsigned char>(firstValue(static_cast<char>(i)) -
                                           firstValue(static_cast<char>(j))) ==
                static_cast<unsigned char>(-plainFirst)) {
                right = std::string(1, static_cast<char>(i)) + "key";
                wrong = std::string(1, static_cast<char>(j)) + "key";
            }
        }
    }
    ASSERT_FALSE(right.empty());
    MakeSet(true, right);
    char first = ReadBytes(temp / "a/data1")[0];
    KeystreamCipher(wrong).Decrypt(&first, 1);
    ASSERT_EQ(first, 0);

    const Files set = Snapshot();
    EXPECT_EQ(Join(wrong, true), 1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{kMsgWrongPassword, kJoinFailed}));
    EXPECT_EQ(Snapshot(), set);

    fs::remove(temp / "a/info.sha256");
    owner = RecordingOwner();
    EXPECT_EQ(Join(wrong, false), 1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind(kExtractFailed, 0), 0u) << Errors()[0];
    EXPECT_TRUE(fs::exists(temp / "a/data_lha.lzh"));
    EXPECT_FALSE(fs::exists(temp / "a/p"));
    EXPECT_FALSE(fs::exists(temp / "a/q"));
}

// Several files packed and split as an age file: the join deciphers
// data_lha.lzh.age into data_lha.lzh, which the archive step unpacks as
// ever.
TEST_F(ArchivedJoinTest, AnArchiveStoredAsAnAgeFileIsDecipheredThenUnpacked) {
    MakeSet(false);
    std::string archive;
    for (int n = 1; fs::exists(temp / ("a/data" + std::to_string(n))); ++n) {
        archive += ReadBytes(temp / ("a/data" + std::to_string(n)));
        fs::remove(temp / ("a/data" + std::to_string(n)));
    }
    fs::remove(temp / "a/info.sha256");
    const SealedStream sealed = SealStream(archive);
    const std::string folder = temp / "a/";
    const std::vector<std::string> names =
        LayOutPieces(folder, sealed.bytes, 10000, std::string(kArchiveName) + ".age");
    WriteAgeChecksums(folder, names, 10000, static_cast<std::int64_t>(sealed.bytes.size()), {},
                      std::string(kArchiveName) + ".age");
    ASSERT_EQ(Join(kAgePassword, false), 0) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_EQ(ReadBytes(temp / "a/p"), kP);
    EXPECT_EQ(ReadBytes(temp / "a/q"), kQ);
}

}  // namespace
}  // namespace cleavix

// A join proves the set before it deletes anything: each kind of damage,
// on a plain and an encrypted set, with and without the deletion, and what
// must be left on disk afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "engine/checksum_file.h"
#include "engine/messages.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

constexpr const char* kKey = "opensesame";
const std::string kSource = PatternBytes(2500, 7);
const std::vector<std::string> kPieces = {"data1", "data2", "data3"};

using Files = std::map<std::string, std::string>;

class JoinChecksTest : public EngineFixture {
  public:
    // src.bin split into data1..data3 and info.set, with the checksum file
    // of those pieces; the source is gone.
    void MakeSet(bool encrypted) {
        WriteBytes(dir / "src.bin", kSource);
        JobRequest job = SplitJob("src.bin", 1000);
        job.noPassword = !encrypted;
        job.keyText = kKey;
        ASSERT_EQ(Split(job), 0);
        ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
        WriteChecksums(kPieces, 1000, 2500,
                       encrypted ? std::optional<std::string>(kKey) : std::nullopt);
    }
    void Edit(const std::string& name, const std::function<void(std::string&)>& change) {
        std::string bytes = ReadBytes(dir / name);
        change(bytes);
        WriteBytes(dir / name, bytes);
    }
    void Remove(const std::string& name) { ASSERT_EQ(std::remove((dir / name).c_str()), 0); }
    Files Snapshot() const {
        Files files;
        for (const std::string& name : dir.Names()) files[name] = ReadBytes(dir / name);
        return files;
    }
};

struct Damage {
    const char* what;
    std::function<void(JoinChecksTest&)> damage;
    std::vector<std::string> errors;  // empty: the join succeeds
    std::string key = kKey;
    // A plain set ignores the password: it joins whatever was typed.
    bool onlyEncryptedFails = false;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.what;
}

const std::string kDamaged2 = DamagedPieceMessage("data2");
const std::string kDamaged2Removed = kDamaged2 + "\n" + kMsgPiecesKept;

const Damage kDamages[] = {
    {"first piece missing", [](JoinChecksTest& t) { t.Remove("data1"); }, {kMsgCannotOpen}},
    {"middle piece missing", [](JoinChecksTest& t) { t.Remove("data2"); }, {kMsgCannotOpen}},
    {"last piece missing", [](JoinChecksTest& t) { t.Remove("data3"); }, {kMsgCannotOpen}},
    {"a truncated piece",
     [](JoinChecksTest& t) { t.Edit("data2", [](std::string& b) { b.pop_back(); }); },
     {kDamaged2}},
    {"a flipped byte",
     [](JoinChecksTest& t) { t.Edit("data2", [](std::string& b) { b[500] ^= 0x01; }); },
     {kDamaged2Removed}},
    {"a stale extra piece", [](JoinChecksTest& t) { WriteBytes(t.dir / "data4", "old"); }, {}},
    {"a wrong password", [](JoinChecksTest&) {}, {kMsgWrongPassword}, "opensesamf", true},
    {"no password", [](JoinChecksTest&) {}, {kMsgPasswordNeeded}, "", true},
    // An older program's set: the size rule decides, and it is whole.
    {"checksum file missing", [](JoinChecksTest& t) { t.Remove(kChecksumFileName); }, {}},
    {"checksum file truncated",
     [](JoinChecksTest& t) {
         t.Edit(kChecksumFileName, [](std::string& b) { b.resize(b.size() / 2); });
     },
     {kMsgChecksumDamaged}},
    {"checksum file cut to nothing",
     [](JoinChecksTest& t) { WriteBytes(t.dir / kChecksumFileName, ""); },
     {kMsgChecksumDamaged}},
    // Still well formed, but data2's digest is not its piece's.
    {"checksum file edited",
     [](JoinChecksTest& t) {
         t.Edit(kChecksumFileName, [](std::string& b) {
             const std::size_t line = b.find("  data2\n") - 64;
             b[line] = b[line] == '0' ? '1' : '0';
         });
     },
     {kDamaged2Removed}},
};

class JoinDamageTest : public JoinChecksTest,
                       public ::testing::WithParamInterface<std::tuple<Damage, bool, bool>> {};

TEST_P(JoinDamageTest, DeletesOnlyAfterTheWholeFileProved) {
    const auto& [d, encrypted, deleting] = GetParam();
    MakeSet(encrypted);
    d.damage(*this);
    const Files before = Snapshot();
    notices.defaultAnswer = deleting;
    const bool fails = !d.errors.empty() && (encrypted || !d.onlyEncryptedFails);

    EXPECT_EQ(Join(JoinJob(d.key)), fails ? 1 : 0);
    EXPECT_EQ(outcome.status.code(), fails ? StatusCode::kFailed : StatusCode::kOk);
    Files expected = before;
    if (fails) {
        EXPECT_EQ(Errors(), d.errors);
        EXPECT_EQ(StatusTexts(), d.errors);
    } else {
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        EXPECT_EQ(StatusTexts(), std::vector<std::string>{});
        if (deleting) {
            for (const char* gone : {"data1", "data2", "data3", "info.set", kChecksumFileName}) {
                expected.erase(gone);
            }
        }
        expected["src.bin"] = kSource;
    }
    // Nothing changed but what a whole join adds and takes away; a failed
    // join leaves no joined file.
    EXPECT_EQ(Snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, JoinDamageTest,
                         ::testing::Combine(::testing::ValuesIn(kDamages), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return RowName(std::get<0>(info.param).what) +
                                    (std::get<1>(info.param) ? "_encrypted" : "_plain") +
                                    (std::get<2>(info.param) ? "_deleting" : "_keeping");
                         });

// The digests run beside the copy: many blocks per piece, pieces of every
// size a split makes (an empty last one too), on a plain and an encrypted
// set; each comes back whole.
TEST_F(JoinChecksTest, CheckedJoinRestoresEveryShapeOfSet) {
    for (const std::int64_t size : {0, 1, 999, 1000, 3000, 4321}) {
        for (const bool encrypted : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (encrypted ? " encrypted" : " plain"));
            const std::string source = PatternBytes(size, 3);
            WriteBytes(dir / "src.bin", source);
            JobRequest split = SplitJob("src.bin", 1000);
            split.noPassword = !encrypted;
            split.keyText = kKey;
            notices.defaultAnswer = false;  // a set file, not the batch
            ASSERT_EQ(Split(split), 0);
            ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
            std::vector<std::string> names;
            for (std::int64_t n = 1; n <= PieceLayout(1000, size).count(); ++n) {
                names.push_back(NumberedName(n));
            }
            WriteChecksums(names, 1000, size,
                           encrypted ? std::optional<std::string>(kKey) : std::nullopt);
            blockSize = 128;
            notices.defaultAnswer = true;
            ASSERT_EQ(Join(JoinJob(kKey)), 0) << testing::PrintToString(Errors());
            EXPECT_EQ(ReadBytes(dir / "src.bin"), source);
            EXPECT_EQ(outcome.bytes, size);
            EXPECT_EQ(dir.Names(), std::vector<std::string>{"src.bin"});
            ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
            blockSize = kEngineBlockSize;
        }
    }
}

// A set without a checksum file, judged by its sizes alone.
struct SizeRuleCase {
    const char* what;
    std::vector<std::pair<std::string, std::int64_t>> pieces;  // name, size
    std::vector<std::string> errors;                           // empty: joins
    std::int64_t joined;                                       // bytes, when it joins
};

void PrintTo(const SizeRuleCase& c, std::ostream* os) {
    *os << c.what;
}

class SizeRuleJoinTest : public JoinChecksTest,
                         public ::testing::WithParamInterface<SizeRuleCase> {};

TEST_P(SizeRuleJoinTest, JoinsWhatTheSizesProve) {
    const SizeRuleCase& c = GetParam();
    for (const auto& [name, size] : c.pieces) WriteBytes(dir / name, PatternBytes(size, 5));
    WriteBytes(dir / "info.set", "out no 1 1 1");
    const Files before = Snapshot();
    notices.defaultAnswer = true;
    EXPECT_EQ(Join(JoinJob()), c.errors.empty() ? 0 : 1);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(StatusTexts(), c.errors);
    if (c.errors.empty()) {
        EXPECT_EQ(outcome.bytes, c.joined);
        EXPECT_EQ(ReadBytes(dir / "out").size(), static_cast<std::size_t>(c.joined));
    } else {
        EXPECT_EQ(Snapshot(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SizeRuleJoinTest,
    ::testing::Values(
        SizeRuleCase{"ends short", {{"data1", 100}, {"data2", 100}, {"data3", 40}}, {}, 240},
        SizeRuleCase{"ends with an empty piece", {{"data1", 100}, {"data2", 0}}, {}, 100},
        SizeRuleCase{"a single piece", {{"data1", 100}}, {}, 100},
        // The last piece found is full: the next one is missing.
        SizeRuleCase{"ends full", {{"data1", 100}, {"data2", 100}}, {kMsgCannotOpen}, 0},
        SizeRuleCase{"a stale piece past the short last one",
                     {{"data1", 100}, {"data2", 100}, {"data3", 40}, {"data7", 100}},
                     {},
                     240},
        SizeRuleCase{"a single piece and a later one past a gap",
                     {{"data1", 100}, {"data3", 100}},
                     {kMsgCannotOpen},
                     0},
        SizeRuleCase{"a middle piece cut short",
                     {{"data1", 100}, {"data2", 60}, {"data3", 40}},
                     {DamagedPieceMessage("data2")},
                     0},
        SizeRuleCase{"a last piece longer than the first",
                     {{"data1", 100}, {"data2", 140}},
                     {DamagedPieceMessage("data2")},
                     0}),
    [](const auto& info) { return RowName(info.param.what); });

// The file we write is what sha256sum -c reads, before a join and after it
// (a join that keeps the pieces leaves them as they were).
TEST_F(JoinChecksTest, Sha256sumChecksTheSetBeforeAndAfterAJoin) {
    MakeSet(true);
    const std::string check = "cd '" + dir.path() +
                              "' && sha256sum --quiet --strict -c --ignore-missing " +
                              kChecksumFileName + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);
    notices.defaultAnswer = false;
    ASSERT_EQ(Join(JoinJob(kKey)), 0);
    EXPECT_EQ(ReadBytes(dir / "src.bin"), kSource);
    EXPECT_EQ(std::system(check.c_str()), 0);
    // It does catch a damaged piece, so the two passes above mean something.
    Edit("data3", [](std::string& b) { b[0] ^= 0x01; });
    EXPECT_NE(std::system(check.c_str()), 0);
}

}  // namespace
}  // namespace cleavix

// The join of a plain set whose stored stream is an age file: deciphered on
// every route, wherever the pieces end, refused whole when the password or
// the stream is wrong.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "age/format.h"
#include "engine/messages.h"
#include "engine/set_verify.h"
#include "tests/engine/age_sets.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

class StringSink : public WritableFile {
  public:
    std::string bytes;
    IoStatus Write(const char* data, std::int64_t size) override {
        bytes.append(data, static_cast<std::size_t>(size));
        return {};
    }
    IoStatus Flush() override { return {}; }
    IoStatus Sync() override { return {}; }
    IoStatus Close() override { return {}; }
};

enum class Route { kFile, kStream, kMedia };

class AgeJoinTest : public JoinTest {
  public:
    StringSink sink;
    TempFolder out;

    int JoinVia(Route route, JobRequest job) {
        if (route == Route::kMedia) {
            job.piecesOnMedia = true;
            job.outputDir = out.path();
        }
        EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
        if (route == Route::kStream) ctx.joinedSink = &sink;
        return Told(RunJoin(ctx));
    }
    std::string Joined(Route route, const std::string& name = "doc.bin") {
        if (route == Route::kStream) return sink.bytes;
        return ReadBytes((route == Route::kMedia ? out : dir) / name);
    }
    void Empty(const TempFolder& folder) {
        for (const std::string& name : folder.Names()) ASSERT_TRUE(real.Delete(folder / name).ok());
    }
    // The stored stream laid out in pieces, with the checksum file when asked.
    Names Lay(const SealedStream& sealed, std::int64_t pieceSize, bool sums) {
        const Names names = LayOutPieces(dir.path(), sealed.bytes, pieceSize);
        if (sums) {
            WriteAgeChecksums(dir.path(), names, pieceSize,
                              static_cast<std::int64_t>(sealed.bytes.size()));
        }
        return names;
    }
};

TEST_F(AgeJoinTest, DeciphersOnEveryRouteWhereverThePiecesEnd) {
    const std::int64_t sizes[] = {0, 1000, age::kChunkPlainSize, 3 * age::kChunkPlainSize + 777};
    for (const std::int64_t size : sizes) {
        const std::string plain = PatternBytes(size, 5);
        const SealedStream sealed = SealStream(plain);
        ASSERT_FALSE(sealed.bytes.empty());
        const auto head = static_cast<std::int64_t>(sealed.headSize);
        // Smaller than the head, inside a chunk, on the first chunk's end,
        // and the whole stream in one piece.
        const std::int64_t pieceSizes[] = {100, 70000,
                                           head + static_cast<std::int64_t>(age::kChunkSealedSize),
                                           static_cast<std::int64_t>(sealed.bytes.size())};
        for (const std::int64_t pieceSize : pieceSizes) {
            for (const bool sums : {true, false}) {
                for (const Route route : {Route::kFile, Route::kStream, Route::kMedia}) {
                    // One thread's buffer a chunk, or several.
                    blockSize = route == Route::kFile && !sums ? 4096 : kEngineBlockSize;
                    Empty(dir);
                    Empty(out);
                    sink.bytes.clear();
                    notices.Clear();
                    const Names names = Lay(sealed, pieceSize, sums);
                    // Without a checksum file a piece shorter than the first
                    // ends a set on media; one piece alone never does.
                    if (route == Route::kMedia && !sums && names.size() == 1) continue;
                    const std::string where =
                        std::to_string(size) + "/" + std::to_string(pieceSize) + "/" +
                        std::to_string(sums) + "/" + std::to_string(static_cast<int>(route));
                    ASSERT_EQ(JoinVia(route, JoinJob(kAgePassword)), 0) << where << Errors()[0];
                    EXPECT_EQ(Joined(route), plain) << where;
                    EXPECT_EQ(outcome.joinedName, "doc.bin") << where;
                    EXPECT_EQ(ReadBytes(dir / names.front()),
                              sealed.bytes.substr(0, static_cast<std::size_t>(pieceSize)))
                        << where;
                }
            }
        }
    }
}

// What an encrypted split writes, the pieces of an age stream with its
// checksum file, joins back into the file split, into a file or a stream.
TEST_F(AgeJoinTest, AnEncryptedSplitsSetJoinsBack) {
    for (const std::int64_t size : {std::int64_t{0}, std::int64_t{150000}}) {
        for (const Route route : {Route::kFile, Route::kStream}) {
            Empty(dir);
            sink.bytes.clear();
            const std::string plain = PatternBytes(size, 12);
            WriteBytes(dir / "src.bin", plain);
            JobRequest split = SplitJob("src.bin", 40000);
            split.noPassword = false;
            split.keyText = kAgePassword;
            split.cipher = Cipher::kAge;
            split.ageWorkFactor = kQuickWorkFactor;
            notices.defaultAnswer = false;
            ASSERT_EQ(Split(split), 0) << Errors()[0];
            ASSERT_TRUE(real.Delete(dir / "src.bin").ok());
            notices.Clear();
            ASSERT_EQ(JoinVia(route, JoinJob(kAgePassword)), 0) << size << " " << Errors()[0];
            EXPECT_EQ(Joined(route, "src.bin"), plain) << size;
            EXPECT_EQ(outcome.joinedName, "src.bin") << size;
        }
    }
}

TEST_F(AgeJoinTest, ThePasswordDecidesBeforeAnythingIsMade) {
    const std::string plain = PatternBytes(100000, 6);
    const SealedStream sealed = SealStream(plain);
    const Names names = Lay(sealed, 40000, true);
    const Names before = dir.Names();

    EXPECT_EQ(Join(JoinJob("not it")), 1);
    EXPECT_EQ(Errors(), (Names{kMsgWrongPassword}));
    EXPECT_EQ(dir.Names(), before);

    notices.Clear();
    EXPECT_EQ(Join(JoinJob("")), 1);
    EXPECT_EQ(Errors(), (Names{kMsgAgePasswordNeeded}));
    EXPECT_EQ(dir.Names(), before);

    // Asked to keep it encrypted: the age file as it is, under its own name.
    notices.Clear();
    JobRequest keep = JoinJob("");
    keep.keepEncrypted = true;
    ASSERT_EQ(Join(keep), 0);
    EXPECT_EQ(ReadBytes(dir / "doc.bin.age"), sealed.bytes);
    EXPECT_EQ(outcome.joinedName, "doc.bin.age");

    // A stanza damaged since the split reads as another password would;
    // the checksum file tells the damage apart.
    ASSERT_TRUE(real.Delete(dir / "doc.bin.age").ok());
    std::string first = ReadBytes(dir / "data1");
    first[40] ^= 0x01;
    WriteBytes(dir / "data1", first);
    notices.Clear();
    EXPECT_EQ(Join(JoinJob(kAgePassword)), 1);
    EXPECT_EQ(Errors(), (Names{DamagedPieceMessage("data1")}));
    EXPECT_EQ(dir.Names(), before);
}

TEST_F(AgeJoinTest, TheDecipheredNameIsTheChecksumFilesAndNeverReplacesAFile) {
    const std::string plain = PatternBytes(5000, 7);
    const SealedStream sealed = SealStream(plain);
    const Names names = LayOutPieces(dir.path(), sealed.bytes, 1000);
    WriteAgeChecksums(dir.path(), names, 1000, static_cast<std::int64_t>(sealed.bytes.size()),
                      "report.pdf");
    ASSERT_EQ(Join(JoinJob(kAgePassword)), 0) << Errors()[0];
    EXPECT_EQ(ReadBytes(dir / "report.pdf"), plain);
    EXPECT_EQ(outcome.joinedName, "report.pdf");

    // A file of that name stays as it is, and the join fails.
    WriteBytes(dir / "report.pdf", "mine");
    notices.Clear();
    EXPECT_EQ(Join(JoinJob(kAgePassword)), 1);
    EXPECT_EQ(ReadBytes(dir / "report.pdf"), "mine");
    EXPECT_EQ(Errors(), (Names{kMsgCannotCreate}));
}

// What a set made by age itself and cut by another tool brings: a set file
// whose target has no ".age" end; the deciphered file then takes that name.
TEST_F(AgeJoinTest, ATargetWithoutTheAgeEndIsTheDecipheredName) {
    const std::string plain = PatternBytes(3000, 8);
    const SealedStream sealed = SealStream(plain);
    LayOutPieces(dir.path(), sealed.bytes, 1000, "notes.txt");
    ASSERT_EQ(Join(JoinJob(kAgePassword)), 0) << Errors()[0];
    EXPECT_EQ(ReadBytes(dir / "notes.txt"), plain);
}

// The pieces of a plain split of an age file, with scrambled names and
// recovery volumes: a piece damaged since (the head's, or one whose chunk
// runs on into the next) is rebuilt from the volumes as stored, and only
// then deciphered; the whole set goes afterwards when the user asked.
TEST_F(AgeJoinTest, ADamagedPieceIsRebuiltBeforeTheStreamIsDeciphered) {
    const std::string plain = PatternBytes(300000, 10);
    const SealedStream sealed = SealStream(plain);
    for (const std::size_t damaged : {std::size_t{0}, std::size_t{2}}) {
        Empty(dir);
        notices.Clear();
        WriteBytes(dir / "doc.bin.age", sealed.bytes);
        JobRequest split = SplitJob("doc.bin.age", 50000);
        split.numberedNames = false;
        split.recovery = {2, false};
        ASSERT_EQ(Split(split), 0) << Errors()[0];
        ASSERT_TRUE(real.Delete(dir / "doc.bin.age").ok());
        const ChecksumParse sums = ParseChecksumText(ReadBytes(dir / kChecksumFileName));
        ASSERT_TRUE(sums.ok());
        const std::string piece = dir / sums.record.pieces[damaged].name;
        std::string bytes = ReadBytes(piece);
        bytes[40] ^= 0x01;
        WriteBytes(piece, bytes);

        notices.Clear();
        notices.defaultAnswer = true;  // the set goes once the file is whole
        ASSERT_EQ(Join(JoinJob(kAgePassword)), 0) << damaged << " " << Errors()[0];
        EXPECT_EQ(ReadBytes(dir / "doc.bin"), plain) << damaged;
        EXPECT_EQ(dir.Names(), (Names{"doc.bin"})) << damaged;
    }
}

// verify: the pieces as ever, and given the password the header (a wrong
// password said as such) and every chunk, with nothing written.
TEST_F(AgeJoinTest, VerifyOpensTheHeaderAndEveryChunkWithThePassword) {
    const SealedStream sealed = SealStream(PatternBytes(200000, 11));
    for (const bool sums : {true, false}) {
        Empty(dir);
        Names names = Lay(sealed, 70000, sums);
        const Names before = dir.Names();
        VerifyReport report = VerifySet(files, dir / "info.set", std::nullopt);
        EXPECT_TRUE(report.ageStream) << sums;
        EXPECT_EQ(report.password, PasswordState::kNotGiven) << sums;
        EXPECT_TRUE(report.JoinsWhole()) << sums;

        report = VerifySet(files, dir / "info.set", std::nullopt, std::string(kAgePassword));
        EXPECT_EQ(report.password, PasswordState::kMatches) << sums;
        EXPECT_TRUE(report.problems.empty()) << sums;

        report = VerifySet(files, dir / "info.set", std::nullopt, std::string("not it"));
        EXPECT_EQ(report.password, PasswordState::kWrong) << sums;
        EXPECT_FALSE(report.JoinsWhole()) << sums;

        // A chunk that starts in data2 altered, with a checksum file that
        // agrees: only the chunks tell.
        std::string bytes = sealed.bytes;
        bytes[sealed.chunkStarts[2] + 3] ^= 0x10;
        names = LayOutPieces(dir.path(), bytes, 70000);
        if (sums)
            WriteAgeChecksums(dir.path(), names, 70000, static_cast<std::int64_t>(bytes.size()));
        report = VerifySet(files, dir / "info.set", std::nullopt, std::string(kAgePassword));
        ASSERT_EQ(report.problems.size(), 1u) << sums;
        EXPECT_EQ(report.problems[0].name, "data2") << sums;
        EXPECT_EQ(report.problems[0].fault, PieceFault::kAgeDamaged) << sums;
        EXPECT_FALSE(report.JoinsWhole()) << sums;
        EXPECT_EQ(dir.Names(), before) << sums;
    }
}

// A stream of 4 chunks and a bit, in pieces of 100000: chunks 0 and 1
// start in data1, 2 and 3 in data2, the last in data3.
struct Hostile {
    const char* what;
    // The stream made hostile.
    std::string (*make)(const SealedStream& s);
    const char* named;  // the piece the failure names
};

std::string Chunk(const SealedStream& s, std::size_t i) {
    return s.bytes.substr(s.chunkStarts[i], s.chunkStarts[i + 1] - s.chunkStarts[i]);
}

std::string ReplacedStanzaWork(const SealedStream& s) {
    std::string bytes = s.bytes;
    // The stanza line: "-> scrypt SALT 10"; the most age allows is 22.
    const std::size_t at = bytes.find(" 10\n");
    return bytes.replace(at, 4, " 23\n");
}

const Hostile kHostile[] = {
    {"a truncated header", [](const SealedStream& s) { return s.bytes.substr(0, 60); }, "data1"},
    {"a work factor over age's own limit", ReplacedStanzaWork, "data1"},
    {"a header whose MAC fails",
     [](const SealedStream& s) {
         std::string bytes = s.bytes;
         const std::size_t mac = bytes.find("--- ") + 4;
         bytes[mac] = bytes[mac] == 'A' ? 'B' : 'A';
         return bytes;
     },
     "data1"},
    {"two chunks swapped",
     [](const SealedStream& s) {
         return s.bytes.substr(0, s.chunkStarts[1]) + Chunk(s, 2) + Chunk(s, 1) +
                s.bytes.substr(s.chunkStarts[3]);
     },
     "data1"},
    {"a chunk duplicated",
     [](const SealedStream& s) {
         return s.bytes.substr(0, s.chunkStarts[2]) + Chunk(s, 1) +
                s.bytes.substr(s.chunkStarts[2]);
     },
     "data2"},
    {"a byte flipped",
     [](const SealedStream& s) {
         std::string bytes = s.bytes;
         bytes[s.chunkStarts[2] + 5] ^= 0x40;
         return bytes;
     },
     "data2"},
    {"the stream cut inside its last chunk",
     [](const SealedStream& s) { return s.bytes.substr(0, s.bytes.size() - 100); }, "data3"},
    {"the stream cut inside a tag",
     [](const SealedStream& s) { return s.bytes.substr(0, s.chunkStarts[4] + 10); }, "data3"},
    {"the last chunk missing",
     [](const SealedStream& s) { return s.bytes.substr(0, s.chunkStarts[4]); }, "data2"},
};

class AgeHostileTest : public AgeJoinTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(AgeHostileTest, FailsNamingThePieceAndLeavesTheSetAsItWas) {
    const SealedStream sealed = SealStream(PatternBytes(4 * age::kChunkPlainSize + 1000, 9));
    ASSERT_EQ(sealed.chunkStarts.size(), 6u);
    const std::string hostile = GetParam().make(sealed);
    const std::string failure = DamagedPieceMessage(GetParam().named);
    // The checksum file agrees with the hostile pieces, as one that came
    // with them would; the spread route takes the set with it, the route in
    // order without, and the stream cannot take back what went out.
    for (const bool sums : {true, false}) {
        for (const Route route : {Route::kFile, Route::kStream}) {
            Empty(dir);
            sink.bytes.clear();
            notices.Clear();
            const Names names = LayOutPieces(dir.path(), hostile, 100000);
            if (sums)
                WriteAgeChecksums(dir.path(), names, 100000,
                                  static_cast<std::int64_t>(hostile.size()));
            const Names before = dir.Names();
            // The pieces would go once the file is whole.
            notices.defaultAnswer = true;
            EXPECT_EQ(JoinVia(route, JoinJob(kAgePassword)), 1) << sums;
            ASSERT_EQ(Errors().size(), 1u) << sums;
            EXPECT_EQ(Errors()[0].rfind(failure, 0), 0u) << sums << " " << Errors()[0];
            EXPECT_EQ(dir.Names(), before) << sums;
            for (const std::string& name : names) {
                EXPECT_EQ(
                    Sha256Of(ReadBytes(dir / name)),
                    Sha256Of(hostile.substr((std::stoul(name.substr(4)) - 1) * 100000, 100000)))
                    << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, AgeHostileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return RowName(info.param.what); });

}  // namespace
}  // namespace cleavix

#include "set_survey.h"

#include <algorithm>
#include <utility>

#include "block_pool.h"
#include "digest_file.h"
#include "engine/engine_context.h"
#include "engine/recovery.h"
#include "engine/size_rule.h"
#include "piece_digester.h"

namespace cleavix {
namespace {

// Blocks in flight between the reading and the digest threads: enough
// that the reading keeps ahead of the hashing (eight were no faster), few
// enough that the memory stays small.
constexpr std::size_t kPoolBlocks = 4;

}  // namespace

SetSurvey SurveySet(FileSystem& files, const std::string& folder, const ChecksumRecord& sums,
                    const std::vector<Sha256Digest>* known) {
    SetSurvey survey;
    BlockPool pool(kPoolBlocks, static_cast<std::size_t>(kEngineBlockSize));
    PieceDigester digester;
    const auto count = static_cast<std::int64_t>(sums.pieces.size());
    std::vector<std::pair<std::int64_t, std::int64_t>> hashed;  // piece number, digester index
    for (std::int64_t n = 1; n <= count; ++n) {
        const PieceDigest& piece = sums.pieces[static_cast<std::size_t>(n - 1)];
        const FileInfo info = files.Stat(folder + piece.name);
        if (known != nullptr) {
            if ((*known)[static_cast<std::size_t>(n - 1)] != piece.digest)
                survey.problems.push_back({n, piece.name, PieceFault::kDigestMismatch});
        } else if (!info.exists()) {
            survey.problems.push_back({n, piece.name, PieceFault::kMissing});
        } else if (!info.isRegular) {
            survey.problems.push_back({n, piece.name, PieceFault::kUnreadable});
        } else if (info.size != LayoutOf(sums).SizeOf(n)) {
            survey.problems.push_back({n, piece.name, PieceFault::kWrongSize});
        } else if (!DigestFile(files, folder + piece.name, pool, digester)) {
            digester.EndPiece();
            survey.problems.push_back({n, piece.name, PieceFault::kUnreadable});
        } else {
            hashed.emplace_back(n, digester.EndPiece());
        }
    }
    // The volumes and the index, hashed with the pieces; any volume holds
    // what the index does.
    std::vector<std::pair<std::size_t, std::int64_t>> volumes;  // entry, digester index
    for (std::size_t i = 0; i < sums.recovery.size(); ++i) {
        const std::string& name = sums.recovery[i].name;
        if (name != kRecoveryIndexName) ++survey.volumes;
        if (!files.Stat(folder + name).isRegular) continue;
        if (DigestFile(files, folder + name, pool, digester)) {
            volumes.emplace_back(i, digester.EndPiece());
        } else {
            digester.EndPiece();
        }
    }
    const std::vector<Sha256Digest> digests = digester.Results();
    for (const auto& [i, index] : volumes) {
        if (digester.Failed(index) ||
            digests[static_cast<std::size_t>(index)] != sums.recovery[i].digest)
            continue;
        survey.intactRecovery.push_back(sums.recovery[i].name);
        if (sums.recovery[i].name != kRecoveryIndexName) ++survey.intactVolumes;
    }
    for (const auto& [n, index] : hashed) {
        const PieceDigest& expected = sums.pieces[static_cast<std::size_t>(n - 1)];
        // A digest that could not be computed proves nothing of the bytes.
        if (digester.Failed(index))
            survey.problems.push_back({n, expected.name, PieceFault::kUnreadable});
        else if (digests[static_cast<std::size_t>(index)] != expected.digest)
            survey.problems.push_back({n, expected.name, PieceFault::kDigestMismatch});
    }
    std::stable_sort(
        survey.problems.begin(), survey.problems.end(),
        [](const PieceProblem& a, const PieceProblem& b) { return a.number < b.number; });
    return survey;
}

}  // namespace cleavix

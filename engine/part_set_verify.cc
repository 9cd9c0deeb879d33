#include "part_set_verify.h"

#include <memory>

#include "block_pool.h"
#include "common/path_helpers.h"
#include "digest_file.h"
#include "engine/engine_context.h"
#include "engine/part_set.h"
#include "piece_digester.h"

namespace cleavix {
namespace {

constexpr std::size_t kPoolBlocks = 8;

PieceFault FaultOf(PartSetFault fault) {
    switch (fault) {
        case PartSetFault::kMissing:
            return PieceFault::kMissing;
        case PartSetFault::kWrongSize:
            return PieceFault::kWrongSize;
        default:
            return PieceFault::kUnreadable;
    }
}

}  // namespace

VerifyReport VerifyPartSet(FileSystem& files, const std::string& piece) {
    VerifyReport report;
    const std::string folder = DirectoryPart(piece);
    const PartSetScan scan = ScanPartSet(files, folder, BaseName(piece));
    report.setFileRead = true;
    report.pieces = static_cast<std::int64_t>(scan.names.size());
    report.checksum = scan.checksumName.empty() ? ChecksumState::kAbsent : ChecksumState::kChecked;
    if (!scan.checksumName.empty()) report.checksumFile = scan.checksumName;
    if (scan.fault == PartSetFault::kChecksumDiffer) {
        report.checksum = ChecksumState::kOtherSet;
        return report;
    }
    if (!scan.ok()) {
        std::int64_t number = 1;
        while (number <= report.pieces &&
               scan.names[static_cast<std::size_t>(number - 1)] != scan.faultName) {
            ++number;
        }
        report.problems.push_back({number, scan.faultName, FaultOf(scan.fault)});
        return report;
    }
    report.mayGoOn = scan.mayGoOn;
    report.nextPiece = scan.nextName;
    if (scan.checksumName.empty()) return report;

    // Each piece hashed on its own, or the whole stream as one piece when
    // the checksum file has the joined file's digest.
    BlockPool pool(kPoolBlocks, static_cast<std::size_t>(kEngineBlockSize));
    PieceDigester digester;
    for (std::size_t i = 0; i < scan.names.size(); ++i) {
        const auto number = static_cast<std::int64_t>(i) + 1;
        if (!DigestFile(files, folder + scan.names[i], pool, digester)) {
            report.problems.push_back({number, scan.names[i], PieceFault::kUnreadable});
            return report;
        }
        if (!scan.joinedDigest) digester.EndPiece();
    }
    if (scan.joinedDigest) {
        const std::int64_t whole = digester.EndPiece();
        // A digest that could not be computed proves nothing of the bytes.
        if (digester.Wait(whole) != *scan.joinedDigest || digester.Failed(whole)) {
            report.problems.push_back(
                {0, scan.joinedName,
                 digester.Failed(whole) ? PieceFault::kUnreadable : PieceFault::kDigestMismatch});
        }
        return report;
    }
    const std::vector<Sha256Digest> digests = digester.Results();
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const auto number = static_cast<std::int64_t>(i) + 1;
        if (digester.Failed(number - 1)) {
            report.problems.push_back({number, scan.names[i], PieceFault::kUnreadable});
        } else if (digests[i] != scan.pieceDigests[i].digest) {
            report.problems.push_back({number, scan.names[i], PieceFault::kDigestMismatch});
        }
    }
    return report;
}

}  // namespace cleavix

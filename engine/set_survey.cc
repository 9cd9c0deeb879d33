#include "set_survey.h"

#include <algorithm>
#include <optional>

#include "engine/recovery.h"
#include "engine/sha256.h"
#include "piece_crew.h"

namespace cleavix {
namespace {

// What opening, reading and closing a file costs a thread beside its bytes,
// counted as bytes so that a batch of tiny files is no larger a share of
// the work than one of large ones.
constexpr std::int64_t kFileWeight = 8 * 1024;

// The SHA-256 of all of the file at `path`, read through `buffer`; none when
// it cannot be opened, read or closed, or its digest cannot be computed.
std::optional<Sha256Digest> HashWholeFile(FileSystem& files, const std::string& path, char* buffer,
                                          std::size_t bufferSize) {
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.ok()) return std::nullopt;
    ReadableFile& in = *opened.file;
    // Straight from the system into the buffer where the file allows it.
    const bool readsAt = in.CanReadAt();
    const auto size = static_cast<std::int64_t>(bufferSize);
    Sha256 sha;
    for (std::int64_t done = 0;;) {
        const ReadResult read = readsAt ? in.ReadAt(done, buffer, size) : in.Read(buffer, size);
        if (!read.ok()) return std::nullopt;
        if (read.count == 0) break;
        sha.Update(buffer, static_cast<std::size_t>(read.count));
        done += read.count;
    }
    if (!in.Close().ok()) return std::nullopt;
    const Sha256Digest digest = sha.Final();
    // A digest that could not be computed proves nothing of the bytes.
    if (!sha.ok()) return std::nullopt;
    return digest;
}

// What is wrong with a piece that should be `size` bytes and hash to
// `digest`; none when nothing is.
std::optional<PieceFault> LookAtPiece(FileSystem& files, const std::string& path, std::int64_t size,
                                      const Sha256Digest& digest, char* buffer,
                                      std::size_t bufferSize) {
    const FileInfo info = files.Stat(path);
    if (!info.exists()) return PieceFault::kMissing;
    if (!info.isRegular) return PieceFault::kUnreadable;
    if (info.size != size) return PieceFault::kWrongSize;
    const std::optional<Sha256Digest> found = HashWholeFile(files, path, buffer, bufferSize);
    if (!found) return PieceFault::kUnreadable;
    if (*found != digest) return PieceFault::kDigestMismatch;
    return std::nullopt;
}

}  // namespace

SetSurvey SurveySet(FileSystem& files, const std::string& folder, const ChecksumRecord& sums,
                    const std::vector<Sha256Digest>* known) {
    SetSurvey survey;
    const std::size_t count = sums.pieces.size();
    const std::size_t volumes = sums.recovery.size();
    // Each file is read whole by one thread of the crew, side by side with
    // the others: a large piece is then one thread's SHA-256 stream among
    // several, and small pieces go over to the threads in batches.
    std::vector<std::optional<PieceFault>> faults(count);
    std::vector<char> intact(volumes, 0);
    {
        const std::size_t reads = (known != nullptr ? 0 : count) + volumes;
        PieceCrew crew(EngineThreadCount(static_cast<int>(std::min<std::size_t>(reads, 1 << 16))),
                       kCrewBufferSize);
        if (known != nullptr) {
            for (std::size_t i = 0; i < count; ++i) {
                if ((*known)[i] != sums.pieces[i].digest) faults[i] = PieceFault::kDigestMismatch;
            }
        } else {
            const PieceLayout layout = LayoutOf(sums);
            for (std::size_t i = 0; i < count; ++i) {
                const std::int64_t size = layout.SizeOf(static_cast<std::int64_t>(i) + 1);
                // Every look succeeds as work: a fault is a verdict, and
                // the pieces after it are looked at all the same.
                (void)crew.Add(
                    [&, i, size](char* buffer, std::size_t bufferSize) {
                        const PieceDigest& piece = sums.pieces[i];
                        faults[i] = LookAtPiece(files, folder + piece.name, size, piece.digest,
                                                buffer, bufferSize);
                        return true;
                    },
                    size + kFileWeight);
            }
        }
        // The volumes and the index, read with the pieces; any volume holds
        // what the index does.
        for (std::size_t i = 0; i < volumes; ++i) {
            const std::string path = folder + sums.recovery[i].name;
            const FileInfo info = files.Stat(path);
            if (!info.isRegular) continue;
            (void)crew.Add(
                [&, i, path](char* buffer, std::size_t bufferSize) {
                    const std::optional<Sha256Digest> found =
                        HashWholeFile(files, path, buffer, bufferSize);
                    intact[i] = found && *found == sums.recovery[i].digest;
                    return true;
                },
                info.size + kFileWeight);
        }
        (void)crew.Finish();  // no look fails as work
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (faults[i]) {
            survey.problems.push_back(
                {static_cast<std::int64_t>(i) + 1, sums.pieces[i].name, *faults[i]});
        }
    }
    for (std::size_t i = 0; i < volumes; ++i) {
        const bool isVolume = sums.recovery[i].name != kRecoveryIndexName;
        if (isVolume) ++survey.volumes;
        if (!intact[i]) continue;
        survey.intactRecovery.push_back(sums.recovery[i].name);
        if (isVolume) ++survey.intactVolumes;
    }
    return survey;
}

}  // namespace cleavix

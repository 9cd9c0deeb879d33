#include "recovery_volumes.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include "engine/messages.h"
#include "gf16.h"
#include "par2_packets.h"
#include "par2_reader.h"

namespace cleavix {
namespace {

// The pieces as the volumes describe them, checked against the set.
bool FitsTheSet(const ChecksumRecord& sums, std::uint64_t sliceSize,
                const std::vector<Md5Digest>& ids,
                const std::map<std::string, Par2Described>& described,
                std::vector<std::uint32_t>* constants) {
    // An empty last piece holds nothing to describe.
    const auto count = static_cast<std::size_t>(LayoutOf(sums).WithData());
    if (sliceSize == 0 || ids.size() != count || described.size() != count) return false;
    std::vector<Md5Digest> pieceIds;
    for (std::size_t i = 0; i < count; ++i) {
        const auto found = described.find(sums.pieces[i].name);
        if (found == described.end()) return false;
        const Par2Described& file = found->second;
        const auto length =
            static_cast<std::uint64_t>(LayoutOf(sums).SizeOf(static_cast<std::int64_t>(i) + 1));
        if (file.length != length || length > sliceSize) return false;
        if (file.id != Par2FileId(file.headMd5, file.length, file.name)) return false;
        pieceIds.push_back(file.id);
    }
    // The Main packet lists the same IDs; the constants go by their order.
    std::vector<Md5Digest> sorted = ids;
    std::sort(sorted.begin(), sorted.end(), Par2IdLess);
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return Par2IdLess(pieceIds[a], pieceIds[b]); });
    const std::vector<std::uint32_t> byRank = InputConstantExponents(count);
    if (byRank.size() != count) return false;
    constants->assign(count, 0);
    for (std::size_t rank = 0; rank < count; ++rank) {
        if (pieceIds[order[rank]] != sorted[rank]) return false;
        (*constants)[order[rank]] = byRank[rank];
    }
    return true;
}

}  // namespace

Status ReadRecoveryVolumes(FileSystem& files, const std::string& folder, const ChecksumRecord& sums,
                           const std::vector<std::string>& names, RecoveryVolumes* volumes) {
    const Status damaged = Status::Failed(kMsgChecksumDamaged);
    std::set<std::string> pieces;
    for (const PieceDigest& piece : sums.pieces) pieces.insert(piece.name);
    std::optional<Md5Digest> setId;
    std::uint64_t sliceSize = 0;
    std::vector<Md5Digest> ids;
    std::map<std::string, Par2Described> described;
    std::set<std::uint32_t> exponents;
    volumes->slices.clear();
    for (const std::string& name : names) {
        const Par2Description description = ReadPar2Description(files, folder + name);
        if (!description.valid) return damaged;
        // Packets of another set would be of other files.
        if (setId && *setId != description.setId) return damaged;
        setId = description.setId;
        if (description.sliceSize != 0) {
            sliceSize = description.sliceSize;
            ids = description.fileIds;
        }
        for (const Par2Described& file : description.files) {
            // Never a name beyond the set's own.
            if (pieces.count(file.name) == 0) return damaged;
            const auto [at, added] = described.emplace(file.name, file);
            if (!added && (at->second.id != file.id || at->second.length != file.length))
                return damaged;
        }
        for (const Par2SliceAt& slice : description.slices) {
            if (exponents.insert(slice.exponent).second)
                volumes->slices.push_back({name, slice.dataOffset, slice.exponent});
        }
    }
    if (!FitsTheSet(sums, sliceSize, ids, described, &volumes->constants)) return damaged;
    volumes->sliceSize = static_cast<std::int64_t>(sliceSize);
    return {};
}

}  // namespace cleavix

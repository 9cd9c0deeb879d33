#include "engine/part_set.h"

#include <algorithm>
#include <map>

#include "common/path_helpers.h"
#include "engine/messages.h"
#include "engine/piece_names.h"
#include "engine/set_scan.h"
#include "engine/sha256sum_text.h"
#include "part_naming.h"
#include "small_file.h"

namespace cleavix {
namespace {

// A coreutils checksum file of a handful of pieces is a few hundred bytes;
// this holds the lines of a million.
constexpr std::int64_t kSha256sumTextLimit = 1 << 27;
constexpr std::size_t kShortestSuffix = 2;
constexpr std::size_t kLongestDigits = 18;

bool AllOf(std::string_view text, char low, char high) {
    return std::all_of(text.begin(), text.end(), [=](char c) { return c >= low && c <= high; });
}

// NAME and the suffix after its last dot, when the name has the form of a
// piece; the suffix's form is then digits or small letters.
std::optional<std::pair<std::string, std::string_view>> SplitPieceName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view stem = name.substr(0, dot);
    const std::string_view suffix = name.substr(dot + 1);
    if (!IsAcceptableName(stem) || suffix.size() < kShortestSuffix) return std::nullopt;
    const bool digits = AllOf(suffix, '0', '9') && suffix.size() <= kLongestDigits;
    const bool letters = AllOf(suffix, 'a', 'z') && suffix.size() <= kLongestPartSuffix &&
                         suffix != "set" && suffix != "bat";
    if (!digits && !letters) return std::nullopt;
    return std::make_pair(std::string(stem), suffix);
}

// A width of 2 widens unless its first name past the widening point is
// there, which only split's -a 2 writes.
PartNaming Settled(FileSystem& files, const std::string& folder, PartNaming naming) {
    if (naming.width() != 2 || naming.suffix() == PartSuffix::kFromOne) return naming;
    const bool letters = naming.suffix() == PartSuffix::kLetters;
    const std::string fixedName = naming.stem() + (letters ? ".za" : ".90");
    const bool widening = !files.Lstat(folder + fixedName).exists();
    return PartNaming(naming.stem(), naming.suffix(), 2, widening);
}

// The numbering of the set that `pieceName` belongs to: the first one whose
// first piece is there and that gives that name, NAME.000 before NAME.001.
// With no first piece there, the one whose first piece is most likely meant.
PartNaming NamingOf(FileSystem& files, const std::string& folder, const std::string& stem,
                    std::string_view suffix, const std::string& pieceName) {
    const std::size_t width = suffix.size();
    const PartSuffix kind = suffix[0] >= 'a' ? PartSuffix::kLetters : PartSuffix::kDigits;
    std::vector<PartNaming> candidates;
    candidates.push_back(Settled(files, folder, PartNaming(stem, kind, width)));
    if (width >= 4 && width % 2 == 0) {
        candidates.push_back(Settled(files, folder, PartNaming(stem, kind, 2)));
    }
    if (kind == PartSuffix::kDigits && width >= 3) {
        candidates.emplace_back(stem, PartSuffix::kFromOne, 3);
    }
    for (const PartNaming& naming : candidates) {
        if (naming.IndexOf(pieceName) >= 0 && files.Lstat(folder + *naming.Name(0)).exists()) {
            return naming;
        }
    }
    if (kind == PartSuffix::kDigits && width == 3) return candidates.back();
    return PartNaming(stem, kind, width);
}

// Whether a piece after the one at `missing` lies in the folder: its names
// are listed, or, when it cannot be listed, the next few names tried.
bool PartBeyond(FileSystem& files, const std::string& folder, const PartNaming& naming,
                std::int64_t missing) {
    std::vector<std::string> listed;
    if (files.ListFolder(folder, &listed).ok()) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](const std::string& name) { return naming.IndexOf(name) > missing; });
    }
    for (std::int64_t n = missing + 1; n <= missing + kPieceLookAhead; ++n) {
        const std::optional<std::string> name = naming.Name(n);
        if (name && files.Lstat(folder + *name).exists()) return true;
    }
    return false;
}

void Fault(PartSetScan& scan, PartSetFault fault, std::string name) {
    if (!scan.ok()) return;
    scan.fault = fault;
    scan.faultName = std::move(name);
}

// Every piece as large as the first but the last, which is no larger.
void JudgeSizes(PartSetScan& scan) {
    if (scan.sizes.empty()) return;
    const std::int64_t first = scan.sizes.front();
    for (std::size_t i = 1; i < scan.sizes.size(); ++i) {
        const bool last = i + 1 == scan.sizes.size();
        if (scan.sizes[i] > first || (!last && scan.sizes[i] != first)) {
            Fault(scan, PartSetFault::kWrongSize, scan.names[i]);
            return;
        }
    }
}

// NAME.sha256, else NAME.sha256sum: what it says of this set. A file that
// names none of the set's files is someone else's and is passed over.
void ReadChecksums(FileSystem& files, const std::string& folder, const PartNaming& naming,
                   PartSetScan& scan) {
    const std::string& stem = naming.stem();
    for (const char* suffix : {".sha256", ".sha256sum"}) {
        const std::string name = stem + suffix;
        if (!files.Lstat(folder + name).exists()) continue;
        const std::optional<std::string> text =
            ReadSmallFile(files, folder + name, kSha256sumTextLimit);
        if (!text) {
            scan.checksumName = name;
            Fault(scan, PartSetFault::kChecksumDiffer, name);
            return;
        }
        std::map<std::string, Sha256Digest> byName;
        for (PieceDigest& line : ParseSha256sumLines(*text)) {
            // Made in another folder, say with "sha256sum parts/NAME.*".
            std::string base = BaseName(line.name);
            if (base == stem) {
                scan.joinedDigest = line.digest;
            } else if (naming.IndexOf(base) >= 0) {
                byName.emplace(std::move(base), line.digest);
            }
        }
        if (!scan.joinedDigest && byName.empty()) continue;
        scan.checksumName = name;
        if (scan.joinedDigest) return;
        // Lines for the pieces: exactly the pieces found, or they disagree.
        for (const std::string& piece : scan.names) {
            const auto found = byName.find(piece);
            if (found == byName.end()) {
                Fault(scan, PartSetFault::kChecksumDiffer, name);
                return;
            }
            scan.pieceDigests.push_back({piece, found->second});
        }
        if (byName.size() != scan.names.size()) {
            // Lines for pieces that are not here.
            const std::string missing =
                naming.Name(static_cast<std::int64_t>(scan.names.size())).value_or(name);
            Fault(scan,
                  byName.count(missing) ? PartSetFault::kMissing : PartSetFault::kChecksumDiffer,
                  byName.count(missing) ? missing : name);
            scan.pieceDigests.clear();
        }
        return;
    }
}

}  // namespace

bool IsFirstPartName(std::string_view name) {
    return SplitPieceName(name).has_value();
}

std::string PartName(const std::string& stem, std::int64_t number) {
    return *PartNaming(stem, PartSuffix::kFromOne, 3).Name(number - 1);
}

PartSetScan ScanPartSet(FileSystem& files, const std::string& folder,
                        const std::string& pieceName) {
    PartSetScan scan;
    const auto parts = SplitPieceName(pieceName);
    if (!parts) {
        Fault(scan, PartSetFault::kMissing, pieceName);
        return scan;
    }
    const PartNaming naming = NamingOf(files, folder, parts->first, parts->second, pieceName);
    scan.joinedName = naming.stem();
    std::int64_t index = 0;
    std::optional<std::string> name = naming.Name(index);
    for (; name; name = naming.Name(++index)) {
        const FileInfo info = files.Stat(folder + *name);
        if (!info.exists()) break;
        if (!info.isRegular) Fault(scan, PartSetFault::kNotRegular, *name);
        scan.names.push_back(*name);
        scan.sizes.push_back(info.size);
        scan.bytes += info.size;
    }
    // `name` is now the first name with no piece, if the form has one.
    if (name && (scan.names.empty() || PartBeyond(files, folder, naming, index))) {
        Fault(scan, PartSetFault::kMissing, *name);
    }
    JudgeSizes(scan);
    if (!scan.ok()) return scan;
    ReadChecksums(files, folder, naming, scan);
    if (!scan.ok()) return scan;
    const bool proven = scan.joinedDigest.has_value() || !scan.pieceDigests.empty();
    // A form whose names ran out cannot go on.
    scan.mayGoOn = !proven && name && scan.sizes.back() == scan.sizes.front();
    if (scan.mayGoOn) scan.nextName = *name;
    return scan;
}

std::string PartSetFaultMessage(const PartSetScan& scan) {
    std::string message;
    switch (scan.fault) {
        case PartSetFault::kNone:
            return message;
        case PartSetFault::kMissing:
            message = kMsgPieceMissing;
            break;
        case PartSetFault::kWrongSize:
            message = kMsgPieceSizeWrong;
            break;
        case PartSetFault::kNotRegular:
            message = kMsgCannotOpen;
            break;
        case PartSetFault::kChecksumDiffer:
            message = kMsgChecksumDiffers;
            break;
    }
    message += '\n';
    message += scan.faultName;
    return message;
}

}  // namespace cleavix
